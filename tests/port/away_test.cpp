// The port's screens away from Casablanca, with the market drifted: the store,
// the manifest and the yard must take the prices and the haggling limits of the
// port the ship lies in, good by good. Every expected figure is worked out by
// hand from the port's column below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/market.h"
#include "port/shipyard.h"
#include "port/store.h"
#include "port/trader.h"
#include "tests/port/port_fixture.h"

namespace {

using namespace porttest;

// A port's column of the price table and its traders' limits as a drift may
// leave them (each value one of its row's, each limit a 2 or a 3); the other
// ports keep the starting table, so Casablanca's prices differ from these.
struct AwayMarket {
  const char* name;
  int16_t port;
  int8_t values[kPriceRows];    // Tea .. Rum, then crew, shot, food, repairs
  uint8_t dicker[kGoodsCount];  // Tea .. Rum
};

// Multipliers: Tea 5, Silk 25, Muskets 12, Medicine 25, Cocoa 2, Wool 3,
// Tobacco 2, Rum 5; crew 5, shot 3, food 1, repairs 25.
// Tunis: a man 5 x 12 = 60, a unit of shot 3 x 18 = 54, a man-day of food 10,
// the repair rate 25 x 18 = 450. Tea may be dickered three times, Silk twice.
constexpr AwayMarket kTunis{"Tunis", 7, {40, 10, 24, 8, 36, 16, 32, 24, 12, 18, 10, 18}, {3, 2, 2, 3, 2, 3, 2, 3}};
// Benghazi: a man 5 x 16 = 80, shot 3 x 8 = 24, food 5, repairs 25 x 8 = 200.
// Tea may be dickered twice, Silk three times.
constexpr AwayMarket kBenghazi{"Benghazi", 9, {16, 40, 8, 32, 24, 36, 8, 32, 16, 8, 5, 8}, {2, 3, 3, 2, 3, 2, 3, 2}};

class AwayPortTest : public porttest::Fixture {
 protected:
  // The ship lies in the market's port, with its column and limits in force.
  static void startIn(const AwayMarket& m) {
    voyage.port = m.port;
    for (int row = 0; row < kPriceRows; ++row) market.priceTable[row].value[m.port - kFirstPort] = m.values[row];
    for (int good = 0; good < kGoodsCount; ++good) market.dickerLimit[good][m.port - kFirstPort] = m.dicker[good];
  }
};

// ---------------------------------------------------------------------------
// The store: the port's price for each purchase; an order that fills a cap
// exactly brings no cap dialog, one past it does.
struct AwayPurchase {
  const char* name;
  const AwayMarket* market;
  int16_t men, shot, food;  // on board before
  Region thing;
  Span buy;
  std::string priceText;
  int ordered;            // men, units or days
  std::string orderText;  // the chooser's message at CLOSE
  std::string capText;    // "": the gold follows at once
  int16_t menAfter, shotAfter, foodAfter;
  int32_t paid;
};
void PrintTo(const AwayPurchase& c, std::ostream* out) { *out << c.name; }
class AwayStoreTest : public AwayPortTest, public ::testing::WithParamInterface<AwayPurchase> {};

TEST_P(AwayStoreTest, ThePortsPriceIsAskedAndPaid) {
  const AwayPurchase& c = GetParam();
  startIn(*c.market);
  voyage.men = c.men;
  voyage.shot = c.shot;
  voyage.food = c.food;
  Player player;
  player.press(kContinue, "Ah a live customer, bless my soul!");
  player.point(c.thing, c.name).press(c.buy, c.priceText).choose(c.ordered, c.orderText);
  if (!c.capText.empty()) player.press(kContinue, c.capText);
  player.press(kContinue, "Very good sir! It seems ye have " + std::to_string(5000 - c.paid) + " in gold still.");
  player.point(kDoor, "door");
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.men, c.menAfter);
  EXPECT_EQ(voyage.shot, c.shotAfter);
  EXPECT_EQ(voyage.food, c.foodAfter);
  EXPECT_EQ(voyage.gold, 5000 - c.paid);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, AwayStoreTest,
    ::testing::Values(
        // 40 + 5 = 45 men: the cap filled exactly; 5 x 60 = 300.
        AwayPurchase{"TunisCrewToTheCap", &kTunis, 40, 45, 224, kCrewCorner, kHire, "They each ask 60 in gold.", 5,
                     "Ye have 40 crewmen on board and have thus far ordered 5 more.", "", 45, 45, 224, 300},
        // 44 + 2 = 46: one past the cap, held to 45; both are paid, 2 x 80 = 160.
        AwayPurchase{"BenghaziCrewPastTheCap", &kBenghazi, 44, 45, 224, kCrewCorner, kHire, "They each ask 80 in gold.",
                     2, "Ye have 44 crewmen on board and have thus far ordered 2 more.",
                     "We have as many men as we can use!", 45, 45, 224, 160},
        // 42 + 3 = 45 units exactly; 3 x 54 = 162.
        AwayPurchase{
            "TunisShotToTheCap", &kTunis, 32, 42, 224, kShotPile, kBuyShot, "Cannonball and powder is 54 in gold.", 3,
            "Ye have 42 units of cannonballs & powder on board and have ordered 3 more.", "", 32, 45, 224, 162},
        // 30 + 5 = 35; 5 x 24 = 120.
        AwayPurchase{
            "BenghaziShot", &kBenghazi, 32, 30, 224, kShotPile, kBuyShot, "Cannonball and powder is 24 in gold.", 5,
            "Ye have 30 units of cannonballs & powder on board and have ordered 5 more.", "", 32, 35, 224, 120},
        // 224 / 32 = 7 days; 2 more days for 32 men = 64 man-days at 10 = 640.
        AwayPurchase{"TunisFood", &kTunis, 32, 45, 224, kProvisions, kAye,
                     "One days food for 1 man will cost ye 10 in gold.", 2,
                     "You have 32 crewmen on board and enough food for 7 days. Your order thus far plus what you have "
                     "be good for a 9 day sail.",
                     "", 32, 45, 288, 640},
        // 436 / 32 = 13 days; 2 days = 64 man-days makes 500 exactly; 64 x 5 = 320.
        AwayPurchase{"BenghaziFoodToTheCap", &kBenghazi, 32, 45, 436, kProvisions, kAye,
                     "One days food for 1 man will cost ye 5 in gold.", 2,
                     "You have 32 crewmen on board and enough food for 13 days. Your order thus far plus what you "
                     "have be good for a 15 day sail.",
                     "", 32, 45, 500, 320}),
    [](const ::testing::TestParamInfo<AwayPurchase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The manifest: the offers by the port's value and each good's own limit, the
// chooser's room and gold after the deal, and the checks of a deal in order.
struct AwayDeal {
  const char* name;
  const AwayMarket* market;
  int16_t sell, good;
  Region shelf;
  int32_t gold;
  int16_t holdRoom;
  std::vector<int> offers;  // every offer shown; the last is accepted unless refused
  bool refused;             // the last "Dicker" went past the good's limit
  int bundles;
  std::string atClose;  // the chooser's message at CLOSE
  std::string then;     // the dialog after the chooser
  int32_t goldAfter;
  int16_t roomAfter, cargoAfter;
};
void PrintTo(const AwayDeal& c, std::ostream* out) { *out << c.name; }
class AwayManifestTest : public AwayPortTest, public ::testing::WithParamInterface<AwayDeal> {};

TEST_P(AwayManifestTest, OffersLimitsAndChecksAreThoseOfTheGoodInThePort) {
  const AwayDeal& c = GetParam();
  startIn(*c.market);
  voyage.gold = c.gold;
  voyage.holdRoom = c.holdRoom;
  const char* name = goodName(c.good);
  Player player;
  player.point(c.shelf, name).press(kAye, std::string("Ye have selected ") + name);
  for (size_t i = 0; i < c.offers.size(); ++i) {
    std::string offer = (c.sell ? "Be ye willing to take " : "Be ye willing to pay ") + std::to_string(c.offers[i]) +
                        " in gold for " + (c.sell ? "your " : "") + name + "?";
    bool last = i + 1 == c.offers.size();
    player.press(last && !c.refused ? kAccept : kDicker, offer);
  }
  if (c.refused) {
    player.press(kContinue, std::string("I no longer wish to trade in ") + name + " with you today!");
  } else {
    player.choose(c.bundles, c.atClose).press(c.then.rfind("The agreed", 0) == 0 ? kAye : kContinue, c.then);
    if (c.then.rfind("The agreed", 0) == 0) {
      player.press(kContinue, "It seems ye have " + std::to_string(c.goldAfter) + " in gold still.");
    }
  }
  player.point(kManifestFloor, "nothing").press(kAye, "Wish ye to end trading?");
  play(player, [&] { manifestScreen(c.sell); });
  EXPECT_EQ(voyage.gold, c.goldAfter);
  EXPECT_EQ(voyage.holdRoom, c.roomAfter);
  EXPECT_EQ(voyage.cargo[c.good], c.cargoAfter);
  if (c.refused) {
    EXPECT_EQ(trader.haggleState[c.good], kRefusedGood);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, AwayManifestTest,
    ::testing::Values(
        // Tea at 40 in Tunis, limit 3: 5 x (40 + 4 - level) = 220, 215, 210, 205.
        // Two bundles at 205: 410.
        AwayDeal{"TunisTeaDickeredThreeTimes",
                 &kTunis,
                 0,
                 0,
                 kTeaShelf,
                 5000,
                 180,
                 {220, 215, 210, 205},
                 false,
                 2,
                 "Ye have a 4 bundle supply of Tea in the hold with room for 178 more. After this transaction you'll "
                 "have 4590 in gold. Care to buy more than 2?",
                 "The agreed price on Tea is 205",
                 4590,
                 178,
                 6},
        // Silk at 10 in Tunis, limit 2: 25 x (10 + 4 - level) = 350, 325, 300;
        // the third "Dicker" is refused although Tea's limit here is 3.
        AwayDeal{"TunisSilkRefusedAtTheThirdDicker",
                 &kTunis,
                 0,
                 1,
                 kSilkShelf,
                 5000,
                 180,
                 {350, 325, 300},
                 true,
                 0,
                 "",
                 "",
                 5000,
                 180,
                 2},
        // Silk at 40 in Benghazi, limit 3: 25 x (40 + level - 4) = 900, 925,
        // 950, 975, although Tea's limit here is 2. Sold with no gold on board:
        // a sale costs nothing. The hold then has 180 + 2 = 182 free; 2 x 975 = 1950.
        AwayDeal{"BenghaziSilkSoldWithNoGold",
                 &kBenghazi,
                 1,
                 1,
                 kSilkShelf,
                 0,
                 180,
                 {900, 925, 950, 975},
                 false,
                 2,
                 "Ye have a 2 bundle supply of Silk in the hold with room for 182 more. After this transaction you'll "
                 "have 1950 in gold. Care to sell more than 2?",
                 "The agreed price on Silk is 975",
                 1950,
                 182,
                 0},
        // Tea at 16 in Benghazi, limit 2: 5 x (16 + level - 4) = 60, 65, 70; refused.
        AwayDeal{"BenghaziTeaSaleRefusedAtTheThirdDicker",
                 &kBenghazi,
                 1,
                 0,
                 kTeaShelf,
                 5000,
                 180,
                 {60, 65, 70},
                 true,
                 0,
                 "",
                 "",
                 5000,
                 180,
                 4},
        // Muskets at 24 in Tunis: 12 x 28 = 336. Six bundles want more room
        // (5) and more gold (2016 > 1000): the room is checked first, and that
        // ends the attempt.
        AwayDeal{"TunisRoomIsCheckedBeforeGold",
                 &kTunis,
                 0,
                 2,
                 kMusketsShelf,
                 1000,
                 5,
                 {336},
                 false,
                 6,
                 "Ye have a 1 bundle supply of Muskets in the hold with room for -1 more. After this transaction "
                 "you'll have -1016 in gold. Care to buy more than 6?",
                 "Ye best check thy ship, me thinks ye have no room!",
                 1000,
                 5,
                 1}),
    [](const ::testing::TestParamInfo<AwayDeal>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The yard: the port's rate, and every destroyed gun from 1 to 15 given back.
struct AwayRepair {
  const char* name;
  const AwayMarket* market;
  std::vector<int16_t> destroyed;  // hullDamage is their count
  int32_t price;
};
void PrintTo(const AwayRepair& c, std::ostream* out) { *out << c.name; }
class AwayYardTest : public AwayPortTest, public ::testing::WithParamInterface<AwayRepair> {};

TEST_P(AwayYardTest, ThePortsRateIsAskedAndEveryGunComesBack) {
  const AwayRepair& c = GetParam();
  startIn(*c.market);
  for (int16_t gun : c.destroyed) voyage.gunState[gun] = 3;
  voyage.hullDamage = int16_t(c.destroyed.size());
  Player player;
  player.press(kAye, "The yard master asks " + std::to_string(c.price) + " in gold to fix the ship");
  play(player, [] { shipyard(); });
  EXPECT_EQ(voyage.hullDamage, 0);
  EXPECT_EQ(voyage.gold, 5000 - c.price);
  for (int gun = 1; gun <= 15; ++gun) EXPECT_EQ(voyage.gunState[gun], 0) << "gun " << gun;
}

INSTANTIATE_TEST_SUITE_P(
    Ports, AwayYardTest,
    ::testing::Values(AwayRepair{"TunisTheFirstAndTheLastGun", &kTunis, {1, 15}, 1200},  // 450 x 2 + 300
                      AwayRepair{"BenghaziThreeGuns", &kBenghazi, {1, 8, 15}, 900}),     // 200 x 3 + 300
    [](const ::testing::TestParamInfo<AwayRepair>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The first three drawings of the trader in a run pause 54 clock ticks before
// he speaks, whichever port; the fourth speaks at once (the time from the call
// to the greeting waiting for its answer).
std::vector<uint32_t> greetingStamps;
void stampGreeting(const std::string&) { greetingStamps.push_back(timer.clockTicks); }

TEST_F(AwayPortTest, TheFirstThreeGreetingsPauseFiftyFourTicksAndNoMore) {
  platform::headless::addScriptCommand("stamp", stampGreeting);
  greetingStamps.clear();
  const AwayMarket* visits[] = {&kTunis, &kBenghazi, &kTunis, &kBenghazi};
  const char* const greetings[] = {"Master Trader Saltmarsh from Tunis", "Master Trader Dravenko from Benghazi",
                                   "Master Trader Saltmarsh from Tunis", "Master Trader Dravenko from Benghazi"};
  std::vector<uint32_t> took;
  for (int visit = 0; visit < 4; ++visit) {
    startIn(*visits[visit]);
    pointer.pointerX = 64;  // on "Ship" already
    pointer.pointerY = 100;
    uint32_t start = timer.clockTicks;
    platform::headless::loadScriptText("settle\nstamp\n");
    Player player;
    player.press(kShipMenu, greetings[visit]);
    play(player, [] { traderScreen(); });
    ASSERT_EQ(greetingStamps.size(), size_t(visit + 1));
    took.push_back(greetingStamps.back() - start);
  }
  EXPECT_EQ(trader.greetingWaits, 0);
  EXPECT_EQ(took, (std::vector<uint32_t>{54, 54, 54, 0}));
}

}  // namespace
