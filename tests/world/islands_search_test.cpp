// The island visit through its real screens, headless: the lagoon and its
// question, the treasure map and one press, the treasure and the five tales of
// a wrong spot, a day's passing with its market drift, and the empty islands.
#include <cstring>

#include "port/market.h"
#include "tests/world/islands_fixture.h"

namespace {

using namespace islandstest;
using flowtest::RandomModel;

class IslandSearchTest : public IslandsFixture {
 protected:
  // One visit of the island with the pointer resting at (x, y), answered by the
  // script. The script outlasts the visit a little: a script used up while the
  // game still waits would end the run as a quit, and the next visit with it.
  void visit(int16_t x, int16_t y, const std::string& script) {
    pointer.pointerX = x;
    pointer.pointerY = y;
    captures().clear();
    platform::headless::loadScriptText(script + kOutlast);
    islandVisit();
  }
};

// Enter the lagoon, press once on the map, acknowledge what the crew found.
const std::string kSearchScript = kNext + kPressRight + kNext + kPress + kNext + kPress;

// The failure tale of each dialog 19-23 by a phrase of its own.
const char* failurePhrase(int dialog) {
  switch (dialog) {
    case 19: return "local cannibals invite";
    case 20: return "area of quicksand";
    case 21: return "with greed in their eyes";
    case 22: return "we didn't find the treasure but we only lost";
    default: return "hiding also!";
  }
}

TEST_F(IslandSearchTest, TheTrueSpotFindsTheTreasureOnceAndTakesTheClueOutOfTheRumours) {
  voyage.port = voyage.treasureIsland;
  seedRandom(4242);
  RandomModel model(4242);

  visit(48, 110, kSearchScript);

  ASSERT_EQ(captures().size(), 3u);
  const Capture& question = captures()[0];
  EXPECT_TRUE(contains(messageOf(question.text), "This Island matches our treasure")) << question.text;
  EXPECT_EQ(question.pictureByte, kLagoonFill);
  const Capture& map = captures()[1];
  EXPECT_EQ(map.pictureByte, kMapFill);
  EXPECT_EQ(map.pointerVisible, 1);  // shown where it rested before the question
  EXPECT_EQ(map.pointerX, 48);
  EXPECT_EQ(map.pointerY, 110);
  EXPECT_EQ(map.day, 6);  // the day passed before the map came up

  int news = 800 + model.draw() % 400;
  int32_t amount = 10000 + model.draw() % 5000;
  const Capture& found = captures()[2];
  EXPECT_TRUE(contains(messageOf(found.text), "WE FOUND THE TREASURE, THERE IS " + std::to_string(amount) + " IN GOLD"))
      << amount << "\n"
      << found.text;
  EXPECT_EQ(found.pictureByte, kMapFill);
  EXPECT_EQ(voyage.newsPrice, news);
  EXPECT_EQ(voyage.gold, 5000 + amount);
  EXPECT_GE(voyage.gold - 5000, 10000);
  EXPECT_LE(voyage.gold - 5000, 14999);
  EXPECT_EQ(voyage.men, 28);
  EXPECT_EQ(voyage.day, 6);
  EXPECT_EQ(voyage.clueIndex, kTreasureTaken);
  EXPECT_EQ(randomState(), model.state);
  for (int i = 0; i < 60; ++i) {
    EXPECT_FALSE(contains(makeRumour(), clueLeadIn())) << "a clue among the rumours after the find";
  }

  // The same island greets the crew the same way, but nothing is left there.
  seedRandom(99);
  RandomModel again(99);
  visit(48, 110, kSearchScript);
  ASSERT_EQ(captures().size(), 3u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text), "This Island matches our treasure")) << captures()[0].text;
  again.draw();  // the news price
  int lost = 2 + again.draw() % 4;
  int dialog = 19 + again.draw() % 5;
  EXPECT_TRUE(contains(messageOf(captures()[2].text), failurePhrase(dialog))) << dialog << "\n" << captures()[2].text;
  EXPECT_TRUE(containsNumber(captures()[2].text, lost)) << captures()[2].text;
  EXPECT_EQ(voyage.men, 28 - lost);
  EXPECT_EQ(voyage.gold, 5000 + amount);
  EXPECT_EQ(voyage.day, 7);
}

// A seed whose draws, after the news price, give this failure dialog.
uint32_t seedForFailure(int dialog) {
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    RandomModel m(seed);
    m.draw();
    m.draw();
    if (19 + m.draw() % 5 == dialog) return seed;
  }
  ADD_FAILURE() << "no seed for dialog " << dialog;
  return 0;
}

struct WrongPress {
  const char* what;
  int16_t x, y;
  int dialog;  // the tale the draws pick
};

class WrongSpotTest : public IslandSearchTest, public ::testing::WithParamInterface<WrongPress> {};

TEST_P(WrongSpotTest, CostsTwoToFiveMenWithOneOfTheFiveTales) {
  const WrongPress& press = GetParam();
  voyage.port = voyage.treasureIsland;
  uint32_t seed = seedForFailure(press.dialog);
  seedRandom(seed);
  RandomModel model(seed);

  visit(press.x, press.y, kSearchScript);

  ASSERT_EQ(captures().size(), 3u);
  model.draw();
  int lost = 2 + model.draw() % 4;
  model.draw();
  const std::string tale = messageOf(captures()[2].text);
  EXPECT_TRUE(contains(tale, failurePhrase(press.dialog))) << tale;
  EXPECT_TRUE(containsNumber(tale, lost)) << tale;
  EXPECT_FALSE(contains(tale, "TREASURE, THERE IS")) << tale;
  EXPECT_GE(lost, 2);
  EXPECT_LE(lost, 5);
  EXPECT_EQ(voyage.men, 32 - lost);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(voyage.clueIndex, 2);  // still hidden
  EXPECT_EQ(voyage.day, 6);
  EXPECT_EQ(randomState(), model.state);
}

INSTANTIATE_TEST_SUITE_P(Presses, WrongSpotTest,
                         ::testing::Values(WrongPress{"GoatsSpot", 23, 92, 19}, WrongPress{"SunsetSpot", 20, 48, 20},
                                           WrongPress{"BesideEverySpot", 0, 0, 21},
                                           WrongPress{"JustLeftOfTheSpring", 46, 110, 22},
                                           WrongPress{"JustBelowTheSpring", 48, 116, 23}),
                         [](const ::testing::TestParamInfo<WrongPress>& info) { return std::string(info.param.what); });

TEST_F(IslandSearchTest, ASearchStartedOnDayTenRunsTheDriftAndEndsOnDayEleven) {
  voyage.port = voyage.treasureIsland;
  voyage.day = 10;
  seedRandom(777);
  RandomModel model(777);
  PriceRow prices[kPriceRows];
  uint8_t dicker[kPriceRows][kPortColumns];
  std::memcpy(prices, market.priceTable, sizeof prices);
  std::memcpy(dicker, market.dickerLimit, sizeof dicker);

  visit(48, 110, kSearchScript);

  ASSERT_EQ(captures().size(), 3u);
  EXPECT_EQ(captures()[1].day, 11);
  EXPECT_EQ(voyage.day, 11);
  flowtest::modelDrift(model, prices, dicker);
  EXPECT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0);
  EXPECT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0);
  EXPECT_EQ(voyage.newsPrice, 800 + model.draw() % 400);
  EXPECT_EQ(voyage.gold, 5000 + 10000 + model.draw() % 5000);
}

struct Island {
  const char* what;
  int16_t port;
};

class EmptyIslandTest : public IslandSearchTest, public ::testing::WithParamInterface<Island> {};

TEST_P(EmptyIslandTest, ShowsOnlyNothingHereAndNoDayPasses) {
  voyage.port = GetParam().port;
  seedRandom(5);
  uint32_t before = randomState();
  visit(30, 30, kNext + kPress + kNext + kPress);

  // The one dialog, then the visit is over: the second capture never came.
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text), "There be nothing here! Are ye ready to set sail."))
      << captures()[0].text;
  EXPECT_EQ(captures()[0].pictureByte, kLagoonFill);
  EXPECT_EQ(voyage.day, 5);
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(randomState(), before);
  EXPECT_EQ(voyage.gameStatus, underWay);
}

INSTANTIATE_TEST_SUITE_P(Islands, EmptyIslandTest, ::testing::Values(Island{"Azores", 0}, Island{"CanaryIslands", 2}),
                         [](const ::testing::TestParamInfo<Island>& info) { return std::string(info.param.what); });

TEST_F(IslandSearchTest, SailingOnFromTheTreasureIslandSearchesNothing) {
  voyage.port = voyage.treasureIsland;
  seedRandom(5);
  uint32_t before = randomState();
  setPointerClip(Region{168, 0, 198, 79});
  visit(30, 30, kNext + kPressLeft + kNext + kPress);
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_EQ(voyage.day, 5);
  EXPECT_EQ(voyage.clueIndex, 2);
  EXPECT_EQ(randomState(), before);
  // The island clip is the whole screen after clamping.
  EXPECT_EQ(pointer.pointerClip.top, 0);
  EXPECT_EQ(pointer.pointerClip.left, 0);
  EXPECT_EQ(pointer.pointerClip.bottom, 188);
  EXPECT_EQ(pointer.pointerClip.right, 77);
}

TEST_F(IslandSearchTest, EnteringTheKidnappersLagoonLeadsToTheRansomMeeting) {
  voyage.port = voyage.kidnapperIsland;
  voyage.gold = 100;
  fightStandIn().outcome = lost;
  visit(30, 30, kNext + kPressRight + kNext + kPressLeft + kNext + kPress);
  ASSERT_EQ(captures().size(), 3u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text), "There is someone else here!")) << captures()[0].text;
  EXPECT_EQ(captures()[0].pictureByte, kLagoonFill);
  EXPECT_TRUE(contains(messageOf(captures()[1].text), "Ye have found RADIRARODUD!")) << captures()[1].text;
  EXPECT_EQ(captures()[1].pictureByte, kRansomFill);
  EXPECT_TRUE(contains(messageOf(captures()[2].text), "Ye haven't enough money!")) << captures()[2].text;
  EXPECT_EQ(fightStandIn().calls, 1);
  EXPECT_EQ(voyage.gameStatus, lost);
}

TEST_F(IslandSearchTest, SailingOnFromTheKidnappersIslandLeavesHimWaiting) {
  voyage.port = voyage.kidnapperIsland;
  voyage.gold = 60000;
  visit(30, 30, kNext + kPressLeft + kNext + kPress);
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_EQ(fightStandIn().calls, 0);
  EXPECT_EQ(voyage.gold, 60000);
  EXPECT_EQ(voyage.gameStatus, underWay);
}

TEST_F(IslandSearchTest, AQuitRequestOnTheMapDigsNowhere) {
  voyage.port = voyage.treasureIsland;
  visit(48, 110, kNext + kPressRight + kNext + "ctrlbreak\n" + kNext + kPress);
  ASSERT_EQ(captures().size(), 2u);  // the question and the map, no tale
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(voyage.day, 6);
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(voyage.clueIndex, 2);
}

}  // namespace
