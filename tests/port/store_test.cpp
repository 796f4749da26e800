// The general store played through the keypad: the purchases and their caps,
// the news, the window and the wrong click, and orders too large for 16 bits.
#include <gtest/gtest.h>

#include <string>

#include "dialog/texts.h"
#include "port/market.h"
#include "port/store.h"
#include "tests/port/port_fixture.h"

namespace {

using namespace porttest;

class StoreTest : public porttest::Fixture {
 protected:
  static Player& enter(Player& player) { return player.press(kContinue, "Ah a live customer, bless my soul!"); }
  static void leave(Player& player, const std::string& goldLeft) {
    player.press(kContinue, "Very good sir! It seems ye have " + goldLeft + " in gold still.").point(kDoor, "door");
  }
};

// With the initial prices in Casablanca a man costs 20, a unit of shot 36 and a
// man-day of food 4. An order that goes past the cap is paid whole.
struct CapCase {
  const char* name;
  int16_t men, shot, food;  // on board before
  Region thing;
  const char* priceText;
  Span buy;
  int ordered;            // men, units or days
  const char* orderText;  // the chooser's message at CLOSE
  const char* capText;    // the cap's dialog
  int16_t menAfter, shotAfter, foodAfter;
  int32_t paid;
};
void PrintTo(const CapCase& c, std::ostream* out) { *out << c.name; }

class StoreCapTest : public StoreTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(StoreCapTest, AnOrderPastTheCapFillsToItAndIsPaidWhole) {
  const CapCase& c = GetParam();
  voyage.men = c.men;
  voyage.shot = c.shot;
  voyage.food = c.food;
  Player player;
  enter(player).point(c.thing, c.name).press(c.buy, c.priceText).choose(c.ordered, c.orderText);
  player.press(kContinue, c.capText);
  leave(player, std::to_string(5000 - c.paid));
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.men, c.menAfter);
  EXPECT_EQ(voyage.shot, c.shotAfter);
  EXPECT_EQ(voyage.food, c.foodAfter);
  EXPECT_EQ(voyage.gold, 5000 - c.paid);
  for (const Seen& s : player.seen) EXPECT_EQ(s.picture, kStoreFill);
}

INSTANTIATE_TEST_SUITE_P(
    Caps, StoreCapTest,
    ::testing::Values(
        CapCase{"crew", 40, 45, 224, kCrewCorner, "They each ask 20 in gold.", kHire, 10,
                "Ye have 40 crewmen on board and have thus far ordered 10 more.", "We have as many men as we can use!",
                45, 45, 224, 200},
        CapCase{"shot", 32, 40, 224, kShotPile, "Cannonball and powder is 36 in gold.", kBuyShot, 10,
                "Ye have 40 units of cannonballs & powder on board and have ordered 10 more.",
                "We have too many cannon balls! The ship can not hold any more!", 32, 45, 224, 360},
        // 10 days for 40 men is 400 man-days; 500 fit.
        CapCase{"provisions", 40, 45, 200, kProvisions, "One days food for 1 man will cost ye 4 in gold.", kAye, 10,
                "You have 40 crewmen on board and enough food for 5 days. Your order thus far plus what you have "
                "be good for a 15 day sail.",
                "The cook says that this is the most food we can carry!", 40, 45, 500, 1600}),
    [](const ::testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, PurchasesUnderTheCapsAddWhatWasOrdered) {
  voyage.men = 20;
  voyage.shot = 30;
  Player player;
  enter(player).point(kCrewCorner, "crew").press(kHire, "They each ask 20").choose(5, "ordered 5 more");
  player.press(kContinue, "It seems ye have 4900 in gold still.");
  player.point(kShotPile, "shot").press(kBuyShot, "is 36 in gold").choose(2, "have ordered 2 more");
  player.press(kContinue, "It seems ye have 4828 in gold still.");
  // The food lasts 224 / 25 = 8 days; 2 more days for 25 men are 50 man-days.
  player.point(kProvisions, "provisions")
      .press(kAye, "will cost ye 4 in gold")
      .choose(2,
              "You have 25 crewmen on board and enough food for 8 days. Your order thus far plus what you have be "
              "good for a 10 day sail.");
  leave(player, "4628");
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.men, 25);
  EXPECT_EQ(voyage.shot, 32);
  EXPECT_EQ(voyage.food, 274);
  EXPECT_EQ(voyage.gold, 4628);
}

TEST_F(StoreTest, TheFoodQuestionCountsTheDaysTheFoodLasts) {
  Player player;
  enter(player)
      .point(kProvisions, "provisions")
      .press(kAye, "Thy crew looks mighty hungry!")
      .press(kPlus1,
             "You have 32 crewmen on board and enough food for 7 days. Your order thus far plus what you "
             "have be good for a 7 day sail.")
      .press(kClose, "enough food for 7 days. Your order thus far plus what you have be good for a 8 day sail.");
  leave(player, "4872");  // 32 man-days at 4
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.food, 256);
}

// Without men the food lasts no countable days; the question must not divide by
// zero, and days of food for nobody cost nothing.
TEST_F(StoreTest, TheFoodQuestionWithNoMenOnBoardCountsNoDays) {
  voyage.men = 0;
  voyage.food = 100;
  Player player;
  enter(player)
      .point(kProvisions, "provisions")
      .press(kAye, "will cost ye 4 in gold")
      .choose(5,
              "You have 0 crewmen on board and enough food for 0 days. Your order thus far plus what you have be "
              "good for a 5 day sail.");
  leave(player, "5000");
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.food, 100);
  EXPECT_EQ(voyage.gold, 5000);
}

TEST_F(StoreTest, PassingOrOrderingNothingCostsNothingAndStillTellsTheGold) {
  Player player;
  enter(player).point(kCrewCorner, "crew").press(kHirePass, "I have some men for hire.");
  player.press(kContinue, "It seems ye have 5000 in gold still.");
  player.point(kCrewCorner, "crew").press(kHire, "I have some men for hire.").press(kClose, "ordered 0 more");
  player.press(kContinue, "It seems ye have 5000 in gold still.");
  player.point(kShotPile, "shot").press(kShotPass, "Preparing for battle");
  player.press(kContinue, "It seems ye have 5000 in gold still.");
  player.point(kProvisions, "provisions").press(kNay, "Thy crew looks mighty hungry!");
  player.press(kContinue, "It seems ye have 5000 in gold still.");
  player.point(kShopkeeper, "shopkeeper").press(kNay, "I may have some news for ye.");
  leave(player, "5000");
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(voyage.shot, 45);
  EXPECT_EQ(voyage.food, 224);
  EXPECT_EQ(voyage.gold, 5000);
}

TEST_F(StoreTest, TheWindowJokesAndAClickOnNothingBuzzesAndBothTellTheGold) {
  Player player;
  enter(player).point(kWindow, "window");
  player.press(kContinue, "If thou wishes to get back to thy ship I recommend going out the DOOR and not the WINDOW!");
  player.press(kContinue, "It seems ye have 5000 in gold still.");
  player.point(kStoreFloor, "nothing");
  leave(player, "5000");
  play(player, [] { generalStore(); });
  ASSERT_EQ(player.seen.size(), 7u);
  EXPECT_EQ(player.seen[3].noiseBottom, 0) << "the window buzzed";
  EXPECT_EQ(player.seen[5].noiseBottom, 500) << "the click on nothing did not buzz before the gold";
}

TEST_F(StoreTest, NewsCostsTheNewsPriceAndTellsARumour) {
  voyage.newsPrice = 1042;
  seedRandom(4242);
  // The rumour the generator gives next, worked out apart from the game.
  flowtest::RandomModel random(4242);
  int choice = random.draw() % 9;
  ASSERT_NE(choice, 8) << "pick a seed whose first rumour is about a good";
  int column = 0;
  while (market.priceTable[choice].value[column] != 40) ++column;
  std::string rumour = std::string(goodName(choice)) + " " + rumourPhrase(random.draw() % 6) + " " +
                       placeName(kFirstPort + column) + "!";
  // The dialog's lines join with single spaces.
  for (size_t at; (at = rumour.find("  ")) != std::string::npos;) rumour.erase(at, 1);

  Player player;
  enter(player).point(kShopkeeper, "shopkeeper").press(kAye, "The price be 1042 in gold.");
  player.press(kContinue, "Well this is what I heard Captain: " + rumour);
  leave(player, "3958");
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.gold, 3958);
  EXPECT_EQ(market.lastRumour, choice);
}

TEST_F(StoreTest, TooLittleGoldBuysNothingAndPaysNothing) {
  voyage.gold = 999;
  voyage.newsPrice = 1000;
  Player player;
  enter(player).point(kShopkeeper, "shopkeeper").press(kAye, "The price be 1000 in gold.");
  player.press(kContinue, "I cannot give ye credit!");
  player.press(kContinue, "It seems ye have 999 in gold still.");
  // 50 men at 20 is 1000.
  player.point(kCrewCorner, "crew")
      .press(kHire, "They each ask 20")
      .choose(50)
      .press(kContinue, "I cannot give ye credit!");
  leave(player, "999");
  int16_t rumourBefore = market.lastRumour;
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.gold, 999);
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(market.lastRumour, rumourBefore) << "a rumour was told without being paid for";
}

// 1,000 days for 45 men are 45,000 man-days, which 16 bits would turn into
// -20,536: the order would pass the gold check, lower the food and raise the
// gold. In 32 bits it costs 180,000.
struct OverflowCase {
  const char* name;
  int32_t gold;
  bool bought;
};
void PrintTo(const OverflowCase& c, std::ostream* out) { *out << c.name; }
class FoodOverflowTest : public StoreTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(FoodOverflowTest, AHugeFoodOrderIsRefusedOrCappedNeverAGain) {
  const OverflowCase& c = GetParam();
  voyage.men = 45;
  voyage.food = 100;
  voyage.gold = c.gold;
  Player player;
  enter(player).point(kProvisions, "provisions").press(kAye, "will cost ye 4 in gold").choose(1000, "1002 day sail");
  if (c.bought)
    player.press(kContinue, "The cook says that this is the most food we can carry!");
  else
    player.press(kContinue, "I cannot give ye credit!");
  leave(player, std::to_string(c.bought ? c.gold - 180000 : c.gold));
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.food, c.bought ? 500 : 100);
  EXPECT_EQ(voyage.gold, c.bought ? c.gold - 180000 : c.gold);
}

INSTANTIATE_TEST_SUITE_P(Orders, FoodOverflowTest,
                         ::testing::Values(OverflowCase{"Refused", 5000, false},
                                           OverflowCase{"OneShort", 179999, false},
                                           OverflowCase{"CappedAndPaidWhole", 200000, true}),
                         [](const ::testing::TestParamInfo<OverflowCase>& info) {
                           return std::string(info.param.name);
                         });

// The chooser stops at 32,767; 45 + 32,767 would wrap to a negative count in 16
// bits and pass the cap. Pointing at the shot pile's left edge leaves the
// pointer where each chooser dialog puts it on "+10", so the order is a run of
// presses.
TEST_F(StoreTest, TheLargestShotOrderIsCappedAndPaidWhole) {
  voyage.shot = 45;
  voyage.gold = 2000000;
  Player player;
  enter(player).point({96, 66, 150, 67}, "shot").press(kBuyShot, "is 36 in gold");
  for (int i = 0; i < 3277; ++i) player.press(kPlus10, i == 0 ? "ordered 0 more" : "", "+10");
  player.press(kClose, "have ordered 32767 more.");
  player.press(kContinue, "We have too many cannon balls!");
  leave(player, std::to_string(2000000 - 36 * 32767));
  play(player, [] { generalStore(); });
  EXPECT_EQ(voyage.shot, 45);
  EXPECT_EQ(voyage.gold, 2000000 - 36 * 32767);
}

}  // namespace
