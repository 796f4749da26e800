// The manifest played through the keypad: haggling within and past the limits,
// the quantity, the checks of room, gold and honesty, and the bargain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/texts.h"
#include "port/market.h"
#include "port/trader.h"
#include "tests/port/port_fixture.h"

namespace {

using namespace porttest;

// Drives the manifest from a script: a Player is loaded with the dialogs to expect and the answers
// to give, then play runs the screen against it and the test checks voyage and trader. Nothing
// happens while the script is being built, so its steps must stand in the order the screen will
// ask for them. Each normal script ends with endTrading, because the manifest goes on offering
// goods until the player points at the floor and says Aye. Every good has a haggle state that
// outlasts a call of manifestScreen, which several tests rely on.
class ManifestTest : public porttest::Fixture {
 protected:
  // The player leaves the manifest by pointing at no good.
  static void endTrading(Player& player) {
    player.point(kManifestFloor, "nothing").press(kAye, "Wish ye to end trading?");
  }
  // Holds only for a test that keeps the starting figures: 5000 gold, 180 free and 4 + 2 + 1 + 1 +
  // 1 + 2 + 6 + 3 = 20 bundles on board. A test that sets its own gold, room or cargo must compare
  // those itself.
  void expectNothingTraded() {
    EXPECT_EQ(voyage.gold, 5000);
    EXPECT_EQ(voyage.holdRoom, 180);
    const int16_t cargo[kGoodsCount] = {4, 2, 1, 1, 1, 2, 6, 3};
    for (int g = 0; g < kGoodsCount; ++g) EXPECT_EQ(voyage.cargo[g], cargo[g]) << goodName(g);
  }
};

// Tea stands at 10 in Casablanca, so the offers are 5 x (10 + 4 - level) = 70, 65, 60. Ten bundles
// at 60 cost 600, which leaves 4400 gold and 180 - 10 = 170 free.
TEST_F(ManifestTest, PurchaseDickeredTwiceAtALimitOfTwo) {
  Player player;
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea, and ye have 4 of that on board.")
      .press(kDicker, "Be ye willing to pay 70 in gold for Tea?")
      .press(kDicker, "Be ye willing to pay 65 in gold for Tea?")
      .press(kAccept, "Be ye willing to pay 60 in gold for Tea?")
      .choose(10,
              "Ye have a 4 bundle supply of Tea in the hold with room for 170 more. After this transaction "
              "you'll have 4400 in gold. Care to buy more than 10?")
      .press(kAye, "The agreed price on Tea is 60, do we have a bargain?")
      .press(kContinue, "Very good sir! It seems ye have 4400 in gold still.");
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(voyage.gold, 4400);
  EXPECT_EQ(voyage.cargo[0], 14);
  EXPECT_EQ(voyage.holdRoom, 170);
  // An agreed good keeps the level it was agreed at, here the two times "Dicker" was pressed.
  EXPECT_EQ(trader.haggleState[0], 2);
  // Every step the player was shown must have had the manifest's picture with it, from the first
  // pointing to the end of trading.
  for (const Seen& s : player.seen) EXPECT_EQ(s.picture, kManifestFill);
}

// Each "Dicker" moves the offer by one multiplier; the one past the port's limit
// ends the haggling with a refusal, and the good is refused at once afterwards.
struct HaggleCase {
  const char* name;
  // In these cases port 4 is Casablanca and 6 is Algiers; sell is 0 to buy and 1 to sell, handed
  // on to manifestScreen; good counts from 0 for Tea to 7 for Rum.
  int16_t port, sell, good;
  std::vector<int> offers;  // every offer shown, the last one accepted unless refused
  bool refused;
  int16_t bundles;  // traded after an accepted offer
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const HaggleCase& c, std::ostream* out) { *out << c.name; }

class HaggleTest : public ManifestTest, public ::testing::WithParamInterface<HaggleCase> {};

// One body serves both outcomes. An accepted case presses "Dicker" on every offer but the last; a
// refused one presses it on the last too, and that press goes past the limit.
TEST_P(HaggleTest, OffersFollowTheLevelsUpToTheLimit) {
  const HaggleCase& c = GetParam();
  voyage.port = c.port;
  const char* name = goodName(c.good);
  // Indexed by good, so the order must match that of goodName and voyage.cargo.
  const Region shelves[kGoodsCount] = {kTeaShelf,   kSilkShelf, kMusketsShelf, kMedicineShelf,
                                       kCocoaShelf, kWoolShelf, kTobaccoShelf, kRumShelf};
  // Used as a printf format below, so it must hold exactly one %d. The good's name is added after
  // the formatting.
  std::string offerText =
      c.sell ? "Be ye willing to take %d in gold for your " : "Be ye willing to pay %d in gold for ";
  Player player;
  player.point(shelves[c.good], name).press(kAye, std::string("Ye have selected ") + name);
  for (size_t i = 0; i < c.offers.size(); ++i) {
    char text[120];
    std::snprintf(text, sizeof text, offerText.c_str(), c.offers[i]);
    bool last = i + 1 == c.offers.size();
    player.press(last && !c.refused ? kAccept : kDicker, std::string(text) + name + "?");
  }
  std::string refusal = std::string("I no longer wish to trade in ") + name + " with you today!";
  int32_t total = 0;
  if (c.refused) {
    player.press(kContinue, refusal);
    // Picked again in the same visit: refused at once, no offer.
    player.point(shelves[c.good], name).press(kAye, "Ye have selected").press(kContinue, refusal);
  } else {
    // The last offer is the agreed price: Wool at 102 for 2 bundles gives 204, so a sale ends at
    // 5204 gold.
    total = c.offers.back() * c.bundles;
    player.choose(c.bundles, c.sell ? "Care to sell" : "Care to buy")
        .press(kAye, "The agreed price on " + std::string(name) + " is " + std::to_string(c.offers.back()))
        .press(kContinue, "It seems ye have " + std::to_string(5000 + (c.sell ? total : -total)) + " in gold");
  }
  endTrading(player);
  // Read before play runs, since the bargain changes the cargo.
  int16_t cargoBefore = voyage.cargo[c.good];
  play(player, [&] { manifestScreen(c.sell); });
  if (c.refused) {
    EXPECT_EQ(trader.haggleState[c.good], kRefusedGood);
    expectNothingTraded();
  } else {
    // One offer is shown before the first "Dicker", so the level is one less than the number of
    // offers: {96, 99, 102} ends at level 2 and {160} at level 0.
    EXPECT_EQ(trader.haggleState[c.good], int8_t(c.offers.size() - 1));
    EXPECT_EQ(voyage.gold, 5000 + (c.sell ? total : -total));
    EXPECT_EQ(voyage.cargo[c.good], cargoBefore + (c.sell ? -c.bundles : c.bundles));
    // Room moves against the cargo: buying 3 leaves 177 free, selling 4 leaves 184.
    EXPECT_EQ(voyage.holdRoom, 180 + (c.sell ? c.bundles : -c.bundles));
  }
}

// The two Algiers Tea purchases show the same four offers and part only at 185: one accepts it at
// level 3, the other presses "Dicker" a fourth time and is refused. The lambda makes each case's
// name part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Limits, HaggleTest,
                         ::testing::Values(
                             // Casablanca: limit 2. Tea 5 x (10 + 4 - level) buying; Wool 3 x (36 + level - 4) selling.
                             HaggleCase{"BuyTeaTwiceAtLimit2", 4, 0, 0, {70, 65, 60}, false, 3},
                             HaggleCase{"SellWoolTwiceAtLimit2", 4, 1, 5, {96, 99, 102}, false, 2},
                             HaggleCase{"ThirdDickerRefusesAtLimit2", 4, 0, 2, {528, 516, 504}, true, 0},
                             // Algiers: limit 3. Silk 25 x (16 + level - 4) selling; Tea 5 x (36 + 4 - level) buying.
                             HaggleCase{"SellSilkThreeTimesAtLimit3", 6, 1, 1, {300, 325, 350, 375}, false, 2},
                             HaggleCase{"BuyTeaThreeTimesAtLimit3", 6, 0, 0, {200, 195, 190, 185}, false, 1},
                             HaggleCase{"FourthDickerRefusesAtLimit3", 6, 0, 0, {200, 195, 190, 185}, true, 0},
                             HaggleCase{"AcceptAtOnce", 6, 1, 0, {160}, false, 4}),
                         [](const ::testing::TestParamInfo<HaggleCase>& info) { return std::string(info.param.name); });

// Rum falls from 60 to 55 after one "Dicker". The offer of 60 at the second picking shows that
// passing threw that level away.
TEST_F(ManifestTest, PassLeavesTheGoodFreshAndTradesNothing) {
  Player player;
  player.point(kRumShelf, "Rum").press(kAye, "Ye have selected Rum").press(kDicker, "pay 60 in gold for Rum?");
  player.press(kPass, "pay 55 in gold for Rum?");
  // Fresh again: the haggling starts over at level 0.
  player.point(kRumShelf, "Rum").press(kAye, "Ye have selected Rum").press(kPass, "pay 60 in gold for Rum?");
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(trader.haggleState[7], kFreshGood);
  expectNothingTraded();
}

TEST_F(ManifestTest, NayToTheGoodAsksNothingMore) {
  Player player;
  player.point(kCocoaShelf, "Cocoa").press(kNay, "Ye have selected Cocoa, and ye have 1 of that on board.");
  // Nay here keeps the manifest open, so the script needs endTrading after it to leave.
  player.point(kManifestFloor, "nothing").press(kNay, "Wish ye to end trading?");
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(trader.haggleState[4], kFreshGood);
  expectNothingTraded();
}

// Played through traderScreen, not manifestScreen, because the refusals are cleared by a new visit
// to the trader and not by opening the manifest.
TEST_F(ManifestTest, ARefusedGoodIsFreshAgainAtTheNextVisit) {
  Player player;
  player.press(kBuyMenu, "I be the Master Trader Vantrell from Casablanca.")
      .point(kMusketsShelf, "Muskets")
      .press(kAye, "Ye have selected Muskets")
      .press(kDicker, "pay 528 in gold for Muskets?")
      .press(kDicker, "pay 516 in gold for Muskets?")
      .press(kDicker, "pay 504 in gold for Muskets?")
      .press(kContinue, "I no longer wish to trade in Muskets with you today!");
  endTrading(player);
  player.press(kShipMenu, "Will thou be trading goods with me today?");
  play(player, [] { traderScreen(); });
  // Leaving does not clear the refusal. The state is still refused between the visits, and the
  // next call of traderScreen makes the good fresh.
  EXPECT_EQ(trader.haggleState[2], kRefusedGood);

  Player nextVisit;
  nextVisit.press(kBuyMenu, "Master Trader Vantrell")
      .point(kMusketsShelf, "Muskets")
      .press(kAye, "Ye have selected Muskets")
      .press(kPass, "Be ye willing to pay 528 in gold for Muskets?");
  endTrading(nextVisit);
  nextVisit.press(kShipMenu, "Master Trader Vantrell");
  play(nextVisit, [] { traderScreen(); });
  EXPECT_EQ(trader.haggleState[2], kFreshGood);
  expectNothingTraded();
}

// Selling Tea starts at 5 x (10 - 4) = 30. Five bundles are asked for with four on board, and Nay
// to the question about cheating drops only this attempt. The second try sells all four for 4 x 30
// = 120.
TEST_F(ManifestTest, CaughtCheatingNayKeepsTheTraderFriendly) {
  Player player;
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea, and ye have 4")
      .press(kAccept, "Be ye willing to take 30 in gold for your Tea?")
      .choose(5, "Care to sell more than 5?")
      .press(kNay, "It seems ye don't have that many of that item! Be ye tying to cheat me?");
  // Nothing agreed: the haggling starts again, and all four may be sold.
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea")
      .press(kAccept, "take 30 in gold for your Tea?")
      .choose(4, "you'll have 5120 in gold")
      .press(kAye, "The agreed price on Tea is 30")
      .press(kContinue, "It seems ye have 5120 in gold still.");
  endTrading(player);
  play(player, [] { manifestScreen(1); });
  EXPECT_EQ(voyage.gold, 5120);
  EXPECT_EQ(voyage.cargo[0], 0);
  EXPECT_EQ(voyage.holdRoom, 184);
  // Level 0 is a bargain made at the first offer, which is not the same state as a fresh good.
  EXPECT_EQ(trader.haggleState[0], 0);
}

// Three bundles of Wool are offered with two on board. Aye to the question about cheating refuses
// all eight goods, and the manifest closes without asking whether to end trading, so the next step
// in the script is already the trader's menu.
TEST_F(ManifestTest, CaughtCheatingAyeRefusesEveryGoodForTheVisit) {
  Player player;
  player.press(kSellMenu, "Master Trader Vantrell")
      .point(kWoolShelf, "Wool")
      .press(kAye, "Ye have selected Wool, and ye have 2")
      .press(kAccept, "take 96 in gold for your Wool?")
      .choose(3)
      .press(kAye, "Be ye tying to cheat me?")
      .press(kContinue, "I no longer wish to trade in Wool with you today!")
      .press(kContinue, "Scoundrel! I bid you GOOD DAY!")
      // Thrown out: straight back to the trader, who deals in nothing now.
      .press(kBuyMenu, "Master Trader Vantrell")
      .point(kRumShelf, "Rum")
      .press(kAye, "Ye have selected Rum")
      .press(kContinue, "I no longer wish to trade in Rum with you today!");
  endTrading(player);
  player.press(kShipMenu, "Master Trader Vantrell");
  play(player, [] { traderScreen(); });
  for (int g = 0; g < kGoodsCount; ++g) EXPECT_EQ(trader.haggleState[g], kRefusedGood) << goodName(g);
  expectNothingTraded();
}

// The edge of the cheating check: six of six may be sold, 6 x 40 = 240.
TEST_F(ManifestTest, SellingExactlyTheCargoIsNoCheat) {
  Player player;
  player.point(kTobaccoShelf, "Tobacco")
      .press(kAye, "Ye have selected Tobacco, and ye have 6")
      .press(kAccept, "take 40 in gold for your Tobacco?")
      .choose(6)
      .press(kAye, "The agreed price on Tobacco is 40")
      .press(kContinue, "It seems ye have 5240 in gold");
  endTrading(player);
  play(player, [] { manifestScreen(1); });
  EXPECT_EQ(voyage.cargo[6], 0);
  EXPECT_EQ(voyage.holdRoom, 186);
  EXPECT_EQ(voyage.gold, 5240);
}

// The chooser lets the order run past the room and shows -1; the check comes only after it closes.
// The failed attempt does not keep the accepted price, so the offer of 70 is made again.
TEST_F(ManifestTest, NoRoomInTheHoldTradesNothing) {
  voyage.holdRoom = 5;
  Player player;
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea")
      .press(kAccept, "pay 70 in gold for Tea?")
      .choose(6, "with room for -1 more")
      .press(kContinue, "Ye best check thy ship, me thinks ye have no room!");
  // Exactly the room left fits.
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea")
      .press(kAccept, "pay 70 in gold for Tea?")
      .choose(5, "with room for 0 more")
      .press(kAye, "The agreed price on Tea is 70")
      .press(kContinue, "It seems ye have 4650 in gold");
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(voyage.holdRoom, 0);
  EXPECT_EQ(voyage.cargo[0], 9);
  EXPECT_EQ(voyage.gold, 4650);
}

// Closing the chooser at zero drops the agreed offer as well: the good ends fresh, not at level 0.
TEST_F(ManifestTest, QuantityZeroShowsNoBargain) {
  Player player;
  player.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea")
      .press(kAccept, "pay 70 in gold for Tea?")
      .press(kClose, "Care to buy more than 0?");
  endTrading(player);  // the next thing shown is the manifest, with no dialog on it
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(trader.haggleState[0], kFreshGood);
  expectNothingTraded();
}

// 200 bundles of Silk at Tripoli, where it costs most: 1100 each, 220,000 in
// all. Cut to 16 bits the cost would be 23,392, which 30,000 gold would pay.
struct SilkCase {
  const char* name;
  int32_t gold;
  bool bought;
};
void PrintTo(const SilkCase& c, std::ostream* out) { *out << c.name; }
class SilkTest : public ManifestTest, public ::testing::WithParamInterface<SilkCase> {};

TEST_P(SilkTest, TheWholeCostIsComparedWithTheGold) {
  const SilkCase& c = GetParam();
  voyage.port = 8;
  voyage.gold = c.gold;
  // The room is checked before the gold, so the hold must take all 200 bundles for the gold to
  // decide the case. The cargo is emptied to match.
  voyage.holdRoom = 200;
  for (int16_t& bundles : voyage.cargo) bundles = 0;
  Player player;
  player.point(kSilkShelf, "Silk")
      .press(kAye, "Ye have selected Silk")
      .press(kAccept, "Be ye willing to pay 1100 in gold for Silk?")
      .choose(200, "you'll have " + std::to_string(c.gold - 220000) + " in gold");
  if (c.bought) {
    player.press(kAye, "The agreed price on Silk is 1100").press(kContinue, "It seems ye have 0 in gold");
  } else {
    player.press(kContinue, "I cannot give ye credit! Ye have run low on gold!");
  }
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(voyage.gold, c.bought ? 0 : c.gold);
  EXPECT_EQ(voyage.cargo[1], c.bought ? 200 : 0);
  EXPECT_EQ(voyage.holdRoom, c.bought ? 0 : 200);
  // A purchase refused for want of gold leaves the good fresh; the one that goes through was
  // agreed at the first offer, level 0.
  EXPECT_EQ(trader.haggleState[1], c.bought ? 0 : kFreshGood);
}

// The last two cases pin the edge: 219999 is one short and is refused, while gold equal to the
// cost is enough and leaves 0.
INSTANTIATE_TEST_SUITE_P(Gold, SilkTest,
                         ::testing::Values(SilkCase{"MoreThanTheSixteenBitCost", 30000, false},
                                           SilkCase{"OneShort", 219999, false}, SilkCase{"Exactly", 220000, true}),
                         [](const ::testing::TestParamInfo<SilkCase>& info) { return std::string(info.param.name); });

// Once a bargain is made, its level stands for the rest of the visit in both directions. The
// scripts therefore go from "Ye have selected" straight to the chooser, with no offer to answer.
TEST_F(ManifestTest, ABargainAtLevelTwoIsOfferedAgainWithoutHaggling) {
  Player buying;
  buying.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea")
      .press(kDicker, "pay 70 in gold for Tea?")
      .press(kDicker, "pay 65 in gold for Tea?")
      .press(kAccept, "pay 60 in gold for Tea?")
      .choose(1)
      .press(kAye, "The agreed price on Tea is 60")
      .press(kContinue, "It seems ye have 4940 in gold");
  // Picked again: straight to the quantity at the level-2 price.
  buying.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea, and ye have 5")
      .choose(2, "you'll have 4820 in gold. Care to buy more than 2?")
      .press(kAye, "The agreed price on Tea is 60")
      .press(kContinue, "It seems ye have 4820 in gold");
  endTrading(buying);
  play(buying, [] { manifestScreen(0); });
  EXPECT_EQ(voyage.cargo[0], 7);

  // Selling in the same visit takes the level-2 selling price, 5 x (10 + 2 - 4).
  Player selling;
  selling.point(kTeaShelf, "Tea")
      .press(kAye, "Ye have selected Tea, and ye have 7")
      .choose(3, "you'll have 4940 in gold. Care to sell more than 3?")
      .press(kAye, "The agreed price on Tea is 40")
      .press(kContinue, "It seems ye have 4940 in gold");
  endTrading(selling);
  play(selling, [] { manifestScreen(1); });
  EXPECT_EQ(voyage.gold, 4940);
  EXPECT_EQ(voyage.cargo[0], 4);
  // Back at the start: 180 - 1 - 2 + 3. The gold is 60 short, three bundles bought at 60 and sold
  // at 40.
  EXPECT_EQ(voyage.holdRoom, 180);
  EXPECT_EQ(trader.haggleState[0], 2);
}

// Medicine goes from 500 to 475 with one "Dicker", but Nay to the bargain leaves the good fresh
// and not at level 1. Only a completed bargain stores a level.
TEST_F(ManifestTest, NayToTheBargainKeepsTheLevelOfTheGood) {
  Player player;
  player.point(kMedicineShelf, "Medicine")
      .press(kAye, "Ye have selected Medicine")
      .press(kDicker, "pay 500 in gold for Medicine?")
      .press(kAccept, "pay 475 in gold for Medicine?")
      .choose(1)
      .press(kNay, "The agreed price on Medicine is 475");
  endTrading(player);
  play(player, [] { manifestScreen(0); });
  EXPECT_EQ(trader.haggleState[3], kFreshGood);
  expectNothingTraded();
}

// The script stops after one "Dicker", with the second offer still open. The last argument of play
// tells it that this run ends in a quit.
TEST_F(ManifestTest, AQuitDuringTheOffersRestoresTheManifestAndTradesNothing) {
  Player player;
  player.point(kTeaShelf, "Tea").press(kAye, "Ye have selected Tea").press(kDicker, "pay 70 in gold for Tea?");
  // The next offer waits for an answer that never comes: the script's end asks to quit.
  play(
      player, [] { manifestScreen(0); }, true);
  EXPECT_EQ(dialog.dialogSavesScreen, 1);
  EXPECT_EQ(dialogText(), "") << "an offer was left on the screen";
  // One byte, at offset 8192 + 40 x 80 = 11392, stands for the picture: it must hold the
  // manifest's fill again once the offer is gone.
  EXPECT_EQ(platform::screen[8192 + 40 * 80], kManifestFill);
  // The single "Dicker" before the quit leaves no level behind.
  EXPECT_EQ(trader.haggleState[0], kFreshGood);
  expectNothingTraded();
}

}  // namespace
