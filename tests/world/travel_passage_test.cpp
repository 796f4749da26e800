// The voyage step's passage: the sailing days, the chance of an enemy, the days
// and food a passage costs, the crew's limit, starvation, and what the battle's
// outcome makes of the step.
#include <gtest/gtest.h>

#include <string>

#include "tests/world/travel_fixture.h"

namespace {

using flowtest::RandomModel;
using namespace traveltest;

class PassageTest : public traveltest::Fixture {};

// Days of sail between the eleven places, as the charts give them.
constexpr int kDays[11][11] = {
    {0, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8}, {2, 0, 1, 2, 1, 2, 3, 4, 5, 6, 7}, {3, 1, 0, 1, 3, 4, 5, 6, 7, 8, 8},
    {4, 2, 1, 0, 3, 4, 5, 6, 7, 9, 9}, {2, 1, 3, 3, 0, 1, 2, 3, 4, 5, 6}, {3, 2, 4, 4, 1, 0, 1, 2, 3, 4, 5},
    {4, 3, 5, 5, 2, 1, 0, 1, 2, 3, 4}, {5, 4, 6, 6, 3, 2, 1, 0, 1, 2, 3}, {6, 5, 7, 7, 4, 3, 2, 1, 0, 1, 2},
    {7, 6, 8, 9, 5, 4, 3, 2, 1, 0, 1}, {8, 7, 8, 9, 6, 5, 4, 3, 2, 1, 0},
};

TEST_F(PassageTest, SailingDaysFollowTheTableBothWays) {
  for (int16_t from = 0; from < kPlaceCount; ++from) {
    for (int16_t to = 0; to < kPlaceCount; ++to) {
      voyage.port = from;
      voyage.destination = to;
      ASSERT_EQ(sailingDays(), kDays[from][to]) << from << " to " << to;
      // This checks the test's own table: a mistyped figure shows up as a pair that differs
      // between its two directions.
      ASSERT_EQ(kDays[from][to], kDays[to][from]);
    }
  }
}

TEST_F(PassageTest, SailingDaysOfAPlaceOffTheChartIsFatal) {
  // One past the last place and one below the first, each tried as port and as destination, so
  // both indexes have to be checked.
  const int16_t bad[][2] = {{11, 4}, {4, 11}, {-1, 4}, {4, -1}};
  for (const auto& pair : bad) {
    voyage.port = pair[0];
    voyage.destination = pair[1];
    // The call ends the process, so EXPECT_EXIT runs it in a child and the loop can go on to the
    // next pair.
    EXPECT_EXIT(sailingDays(), ::testing::ExitedWithCode(1), "Assertion failed: file travel, line");
  }
}

TEST_F(PassageTest, EncounterComesWhenTheDrawBelowSixIsUnderTheDays) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    voyage.port = 4;
    // Going through all destinations from port 4 covers both ends of the rule: 0 days to port 4
    // itself never brings an enemy, and 6 days to port 10 does so on every draw from 0 to 5.
    voyage.destination = int16_t(seed % kPlaceCount);
    seedRandom(seed);
    RandomModel model(seed);
    int draw = model.draw() % 6;
    ASSERT_EQ(encounterLikely(), draw < kDays[4][voyage.destination] ? 1 : 0) << "seed " << seed;
  }
  // A one-day passage only on draw 0; nine days always.
  int oneDay = 0, nineDays = 0;
  // One day means one draw in six, about 100 of the 600 seeds, and the bounds below leave room for
  // chance. The generator is seeded again before the second call so that both passages are judged
  // on the same draw.
  for (uint32_t seed = 0; seed < 600; ++seed) {
    seedRandom(seed);
    voyage.port = 4;
    voyage.destination = 5;
    oneDay += encounterLikely();
    seedRandom(seed);
    voyage.port = 9;
    voyage.destination = 3;
    nineDays += encounterLikely();
  }
  EXPECT_GT(oneDay, 60);
  EXPECT_LT(oneDay, 140);
  EXPECT_EQ(nineDays, 600);
}

// The food before the passage and the food after it. A negative foodLeft is a real expected value:
// the shortage stays in the record.
struct ChargeCase {
  const char* name;
  int16_t men, food, from, to;
  int16_t foodLeft;
  bool starved;
};

class ChargeTest : public traveltest::Fixture, public ::testing::WithParamInterface<ChargeCase> {};

// The price is men times days in food, and the days pass even when the crew starves. Starvation
// shows in quitFlag, while gameStatus stays underWay.
TEST_P(ChargeTest, DaysPassAndTheCrewEats) {
  const ChargeCase& c = GetParam();
  voyage.men = c.men;
  voyage.food = c.food;
  voyage.port = c.from;
  voyage.destination = c.to;
  int16_t dayBefore = voyage.day;
  int16_t news = voyage.newsPrice;
  uint32_t random = randomState();
  // Only a starving crew gets a dialog that waits for a key, so only those cases need a script. It
  // has to be loaded before the charge is made.
  if (c.starved) platform::headless::loadScriptText(kCapture + kPress);

  chargePassage();

  EXPECT_EQ(voyage.food, c.foodLeft);
  EXPECT_EQ(voyage.men, c.men);  // hunger takes no man
  EXPECT_EQ(voyage.day, dayBefore + kDays[c.from][c.to]);
  EXPECT_EQ(quitFlag, c.starved ? 1 : 0);
  if (c.starved) {
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(contains(screens[0], "Ye have run out of food and")) << screens[0];
  }
  if (c.from == c.to) {
    EXPECT_EQ(voyage.newsPrice, news);  // no day, no new news price
    EXPECT_EQ(randomState(), random);
  }
  EXPECT_EQ(voyage.gameStatus, underWay);
}

// The limit lies between 0 and -1: 32 men for 2 days eat 64, so 64 food sails on and 63 starves.
// In the great crew's case 1000 - 45000 is -44000, which is held at -32768; cut to 16 bits it
// would read as 21536 food.
INSTANTIATE_TEST_SUITE_P(Cases, ChargeTest,
                         ::testing::Values(ChargeCase{"CasablancaToTobruk", 32, 224, 4, 10, 32, false},
                                           ChargeCase{"SecondLongPassageStarves", 32, 32, 10, 4, 32 - 192, true},
                                           ChargeCase{"FoodExactlyZeroSailsOn", 32, 64, 4, 6, 0, false},
                                           ChargeCase{"OneManDayShortStarves", 32, 63, 4, 6, -1, true},
                                           ChargeCase{"NoDaysNoFood", 32, 5, 4, 4, 5, false},
                                           // 5000 men for 9 days would wrap 16 bits into plenty.
                                           ChargeCase{"GreatCrewStarvesWithoutWrapping", 5000, 1000, 9, 3, -32768,
                                                      true}),
                         [](const ::testing::TestParamInfo<ChargeCase>& info) { return std::string(info.param.name); });

// The pointer on a port's strip, and the keys that pick it and confirm.
const std::string kPickAndSail = kSettle + kPress + kPress + kAye;

struct CrewCase {
  int16_t men;
  bool sails;
};
class CrewTest : public traveltest::Fixture, public ::testing::WithParamInterface<CrewCase> {};

// Both outcomes run on the same script, whose first act is to capture the screen before any key.
// That picture tells whether the step opened with the chart's dialog or with the weak crew's
// message.
TEST_P(CrewTest, FifteenMenEndTheVoyageBeforeTheChartSixteenSail) {
  voyage.men = GetParam().men;
  pointer.pointerX = 33;  // Tangier
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kCapture + kPress + kPress + kAye);
  voyageStep();
  ASSERT_GE(screens.size(), 1u);
  if (GetParam().sails) {
    EXPECT_TRUE(contains(screens[0], "Ye must now select thy")) << screens[0];
    EXPECT_EQ(voyage.gameStatus, underWay);
    EXPECT_EQ(voyage.port, 5);
    EXPECT_EQ(voyage.day, 2);
  } else {
    EXPECT_TRUE(contains(screens[0], "All ye hands are too weak")) << screens[0];
    EXPECT_FALSE(contains(screens[0], "Port:")) << screens[0];  // no chart, no panel
    // The first screen byte shows which picture was drawn last, so this proves the chart never
    // came up.
    EXPECT_NE(platform::screen[0], flowtest::kChartFill);
    EXPECT_EQ(voyage.gameStatus, lost);
    EXPECT_EQ(voyage.port, 4);
    EXPECT_EQ(voyage.day, 1);
    EXPECT_EQ(voyage.food, 224);
    EXPECT_TRUE(standIn.passages.empty());
  }
  EXPECT_EQ(quitFlag, 0);
  EXPECT_EQ(voyage.men, GetParam().men);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrewTest,
                         ::testing::Values(CrewCase{15, false}, CrewCase{16, true}, CrewCase{0, false}),
                         [](const ::testing::TestParamInfo<CrewCase>& info) {
                           // The test framework accepts only letters, digits and underscores in
                           // these names, hence "15men" with no space.
                           return std::to_string(info.param.men) + "men";
                         });

TEST_F(PassageTest, CasablancaToTobrukAlwaysMeetsAnEnemyAndThenStarvesOnTheWayBack) {
  // Each clock value gives another seed. The passage takes 6 days and the draw is at most 5, so
  // the enemy must come whatever the seed.
  for (uint32_t clock : {0u, 17u, 4242u, 65000u}) {
    timer.clockTicks = clock;
    newVoyage();
    standIn = traveltest::BattleStandIn{};
    // The pointer is placed after newVoyage because that call puts it back to 0, 0.
    pointer.pointerX = 54;  // Tobruk
    pointer.pointerY = 60;
    platform::headless::loadScriptText(kPickAndSail);
    voyageStep();
    ASSERT_EQ(standIn.passages.size(), 1u) << "clock " << clock;
    EXPECT_EQ(standIn.passages[0].kind, kEncounterBattle);
    EXPECT_EQ(standIn.passages[0].port, 4);  // still at the start while at sea
    EXPECT_EQ(standIn.passages[0].screenFirstByte, flowtest::kChartFill);
    EXPECT_EQ(voyage.food, 32);
    EXPECT_EQ(voyage.day, 7);
    EXPECT_EQ(voyage.port, 10);
    EXPECT_EQ(voyage.gameStatus, underWay);
    EXPECT_EQ(quitFlag, 0);
  }
  // Back to Casablanca: 32 - 192 is negative. The ship stays at Tobruk.
  pointer.pointerX = 27;
  pointer.pointerY = 60;
  screens.clear();
  // No new voyage is started here: the return leg goes on with the 32 food and the port left by
  // the last round of the loop.
  platform::headless::loadScriptText(kPickAndSail + kCapture + kPress);
  voyageStep();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_TRUE(contains(screens[0], "All hands have perished!")) << screens[0];
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(voyage.port, 10);
  // The choice of port is already recorded when the crew starves, but the ship is moved only after
  // a passage is made, so port and destination differ.
  EXPECT_EQ(voyage.destination, 4);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(standIn.passages.size(), 1u);  // no second passage
}

// Two days for 32 men cost exactly 64. Only food below zero counts as starvation, so the ship
// arrives with an empty store.
TEST_F(PassageTest, FoodExactlyZeroStillSails) {
  voyage.food = 64;
  pointer.pointerX = 36;  // Algiers, two days
  pointer.pointerY = 48;
  platform::headless::loadScriptText(kPickAndSail);
  voyageStep();
  EXPECT_EQ(voyage.food, 0);
  EXPECT_EQ(quitFlag, 0);
  EXPECT_EQ(voyage.port, 6);
  EXPECT_EQ(standIn.passages.size(), 1u);
}

// Which battle each destination from Casablanca brings: the draw after the news
// price, below 6, against the days.
class EncounterTest : public traveltest::Fixture, public ::testing::WithParamInterface<int16_t> {};

TEST_P(EncounterTest, PassageIsAnEncounterExactlyWhenTheDrawIsUnderTheDays) {
  // Pointer positions indexed by port number. The entry for port 4 only keeps the others in place,
  // as no case sails there.
  const struct {
    int16_t x, y;
  } points[] = {{12, 12}, {12, 42}, {9, 72},  {12, 126}, {30, 60}, {33, 54},
                {36, 48}, {39, 48}, {45, 66}, {51, 72},  {54, 66}};
  int16_t to = GetParam();
  for (uint32_t clock = 0; clock < 40; clock += 3) {
    timer.clockTicks = clock;
    newVoyage();
    standIn = traveltest::BattleStandIn{};
    // The model takes over the generator's state after newVoyage, so the draws made in setting up
    // the voyage are already behind it.
    RandomModel model(randomState());
    // One draw is enough because no passage from day 1 gets beyond day 7. A passage that left a
    // tenth day behind would also draw for the market's drift, and the enemy's draw would come
    // later.
    model.draw();  // the news price of the days passed
    bool enemy = model.draw() % 6 < kDays[4][to];
    pointer.pointerX = points[to].x;
    pointer.pointerY = points[to].y;
    platform::headless::loadScriptText(kPickAndSail);
    voyageStep();
    ASSERT_EQ(standIn.passages.size(), 1u) << "clock " << clock;
    EXPECT_EQ(standIn.passages[0].kind, enemy ? kEncounterBattle : kQuietPassage) << "clock " << clock;
    EXPECT_EQ(voyage.port, to);
  }
}

// Port 4 is left out: a passage of no days draws no news price, which would put the model one draw
// ahead.
INSTANTIATE_TEST_SUITE_P(FromCasablanca, EncounterTest, ::testing::Values(0, 1, 2, 3, 5, 6, 7, 8, 9, 10),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                           return "to" + std::to_string(info.param);
                         });

// A lost ship is still moved to its destination. The loss is told by gameStatus alone, and the
// starting 5000 gold is untouched.
TEST_F(PassageTest, ShipLostAtSeaEndsTheVoyageAtTheDestination) {
  standIn.outcomes = {lost};
  pointer.pointerX = 54;
  pointer.pointerY = 60;
  platform::headless::loadScriptText(kPickAndSail);
  voyageStep();
  EXPECT_EQ(voyage.gameStatus, lost);
  EXPECT_EQ(voyage.port, 10);
  ASSERT_EQ(standIn.passages.size(), 1u);  // no booty, no quiet passage after
  EXPECT_NE(platform::screen[0], flowtest::kBootyFill);
  EXPECT_EQ(voyage.gold, 5000);
}

// The chart charges the passage to the destination it holds, and the step
// ends with the ship where it lies.
TEST_F(PassageTest, BreakBeforeTheStepShowsTheChartAndSailsNowhere) {
  // Set by hand, since newVoyage leaves the destination as it was and no key picks one in this
  // test.
  voyage.destination = 10;
  quitFlag = 1;  // a break during the title or the log
  voyageStep();
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(voyage.port, 4);
  EXPECT_EQ(voyage.day, 7);    // Casablanca to Tobruk: 6 days
  EXPECT_EQ(voyage.food, 32);  // 224 - 6 x 32
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_TRUE(standIn.passages.empty());
}

}  // namespace
