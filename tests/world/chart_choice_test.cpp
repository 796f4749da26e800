// The choice on the sea chart: the places' click regions, the confirmation with
// the sailing time or the question about going back, Nay returning to the
// choice, presses on no place, and a break at the chart.
#include <gtest/gtest.h>

#include <string>

#include "dialog/regions.h"
#include "tests/world/travel_fixture.h"
#include "world/chart.h"

namespace {

using namespace traveltest;

class ChartTest : public traveltest::Fixture {};

struct PointCase {
  int16_t x, y, place;
};

TEST_F(ChartTest, RegionsPickThePlaceUnderThePointerEdgesIncluded) {
  const PointCase cases[] = {
      {33, 30, 5},  {33, 54, 5},  {33, 78, 5},                // Tangier's strip, top to bottom
      {33, 28, -1}, {33, 80, -1},                             // just above and below it
      {34, 50, -1}, {32, 50, -1},                             // the columns beside it
      {30, 50, 4},  {27, 36, 4},  {30, 96, 4}, {31, 50, -1},  // Casablanca is 4 columns wide
      {36, 72, 6},  {39, 66, 7},  {45, 90, 8}, {51, 96, 9},  {54, 48, 10},  {54, 86, -1}, {3, 6, 0},
      {21, 24, 0},  {6, 36, 1},   {3, 84, 2},  {18, 138, 3}, {18, 140, -1}, {0, 0, -1},   {75, 188, -1},
  };
  for (const PointCase& c : cases) {
    pointer.pointerX = c.x;
    pointer.pointerY = c.y;
    EXPECT_EQ(hitRegion(kChartRegions, kChartRegionCount), c.place) << c.x << "," << c.y;
  }
}

TEST_F(ChartTest, PickConfirmedWithItsSailingTimeIsCharged) {
  pointer.pointerX = 33;  // Tangier, one day from Casablanca
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kSettle + "capture\n" + kPress + kPress + kCapture + kAye);
  chooseDestination();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(contains(screens[0], "Ye must now select thy")) << screens[0];
  EXPECT_TRUE(contains(screens[0], "Day:  1  Port: Casablanca")) << screens[0];  // the panel is up first
  EXPECT_TRUE(contains(screens[1], "There be a 1 day sail to this")) << screens[1];
  EXPECT_EQ(voyage.destination, 5);
  EXPECT_EQ(voyage.port, 4);  // moving is the voyage step's business
  EXPECT_EQ(voyage.day, 2);
  EXPECT_EQ(voyage.food, 224 - 32);
  EXPECT_EQ(quitFlag, 0);
  EXPECT_EQ(pointer.pointerVisible, 0);
}

TEST_F(ChartTest, NayToTheSailingTimeReturnsToTheChoiceWithNothingSpent) {
  pointer.pointerX = 33;
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kSettle + kPress + kPress + kNay + kNote + "capture\n" + kPress + kAye);
  voyageStep();
  ASSERT_EQ(notes.size(), 1u);
  // Back on the chart with the pointer where the press was, no day gone.
  EXPECT_EQ(notes[0].pointerX, 33);
  EXPECT_EQ(notes[0].pointerY, 30);
  EXPECT_EQ(notes[0].day, 1);
  EXPECT_EQ(notes[0].food, 224);
  EXPECT_FALSE(contains(screens[0], "There be a")) << screens[0];
  EXPECT_TRUE(contains(screens[0], "Port: Casablanca")) << screens[0];
  // The second press sailed, and paid once.
  EXPECT_EQ(voyage.day, 2);
  EXPECT_EQ(voyage.food, 224 - 32);
  EXPECT_EQ(voyage.port, 5);
  EXPECT_EQ(standIn.passages.size(), 1u);
}

TEST_F(ChartTest, GoingBackIntoThePortCostsNothingAndBringsNoBattle) {
  pointer.pointerX = 30;  // Casablanca, where the ship lies
  pointer.pointerY = 50;
  uint32_t random = randomState();
  int16_t news = voyage.newsPrice;
  platform::headless::loadScriptText(kSettle + kPress + kPress + kCapture + kNay + kPress + kCapture + kAye);
  voyageStep();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(contains(screens[0], "Do ye wish to go BACK into this")) << screens[0];
  EXPECT_FALSE(contains(screens[0], "day sail")) << screens[0];
  EXPECT_TRUE(contains(screens[1], "Do ye wish to go BACK into this")) << screens[1];  // asked again after Nay
  EXPECT_EQ(voyage.destination, 4);
  EXPECT_EQ(voyage.port, 4);
  EXPECT_EQ(voyage.day, 1);
  EXPECT_EQ(voyage.food, 224);
  EXPECT_EQ(voyage.newsPrice, news);
  EXPECT_EQ(randomState(), random);  // no days, no draw for an encounter
  EXPECT_TRUE(standIn.passages.empty());
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(quitFlag, 0);
}

TEST_F(ChartTest, PressOnNoPlaceKeepsTheChartWaiting) {
  // From the top left corner, on no place, one diagonal step reaches the Azores.
  platform::headless::loadScriptText(kSettle + kNote + kPress + kPress + kNote + kCapture + "key kp3\n" + kPress +
                                     kNote + kCapture + kAye);
  voyageStep();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_FALSE(notes[0].buzzed);
  EXPECT_TRUE(notes[1].buzzed);
  EXPECT_FALSE(notes[2].buzzed);       // the pick only clicks
  EXPECT_EQ(notes[1].destination, 0);  // the last voyage's value, untouched
  EXPECT_EQ(notes[1].day, 1);
  EXPECT_FALSE(contains(screens[0], "Captain")) << screens[0];  // no dialog: still choosing
  EXPECT_TRUE(contains(screens[1], "There be a 2 day sail")) << screens[1];
  EXPECT_EQ(voyage.port, 0);
  EXPECT_EQ(voyage.day, 3);
}

TEST_F(ChartTest, PointerComesInOnAMultipleOfThree) {
  pointer.pointerX = 35;  // lowered to 33: Tangier
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kSettle + kPress + kPress + kNote + kNay + "key kp6\nkey kp2\nkey kp2\n" + kNote);
  chooseDestination();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].destination, 5);
  EXPECT_EQ(notes[0].pointerX, 33);
  EXPECT_EQ(notes[1].pointerX, 36);  // and on from there in steps of 3 columns and 6 lines
  EXPECT_EQ(notes[1].pointerY, 42);
}

TEST_F(ChartTest, ChartClipKeepsThePointerWithinColumn75AndLine188) {
  pointer.pointerX = 78;
  pointer.pointerY = 199;
  platform::headless::loadScriptText(kSettle + kPress + kNote + "key kp6\nkey kp2\n" + kNote);
  chooseDestination();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].pointerX, 75);
  EXPECT_EQ(notes[0].pointerY, 188);
  EXPECT_EQ(notes[1].pointerX, 75);
  EXPECT_EQ(notes[1].pointerY, 188);
}

// A break while the chart waits for a pick charges the passage to the
// destination held from an earlier choice (the question comes and is answered
// at once); the step then ends with the ship where it lies.
TEST_F(ChartTest, BreakAtTheChartChargesTheHeldDestinationAndEndsTheStepWhereTheShipLies) {
  struct Case {
    int16_t held, day, food;
  } cases[] = {
      {10, 7, 32},  // Tobruk, 6 days from Casablanca: 224 - 6 x 32
      {0, 3, 160},  // the Azores, 2 days: 224 - 2 x 32
      {4, 1, 224},  // Casablanca itself: 0 days
  };
  for (const Case& c : cases) {
    newVoyage();
    quitFlag = 0;
    voyage.destination = c.held;
    platform::headless::loadScriptText(kSettle + kPress + kSettle + "ctrlbreak\n");
    voyageStep();
    EXPECT_EQ(quitFlag, 1) << "held " << c.held;
    EXPECT_EQ(voyage.port, 4) << "held " << c.held;
    EXPECT_EQ(voyage.destination, c.held);
    EXPECT_EQ(voyage.gameStatus, underWay);
    EXPECT_EQ(voyage.day, c.day) << "held " << c.held;
    EXPECT_EQ(voyage.food, c.food) << "held " << c.held;
    EXPECT_TRUE(standIn.passages.empty());
  }
}

// A break at the sailing question answers it: the passage is charged, and the
// step ends before the ship sails.
TEST_F(ChartTest, BreakDuringTheSailingQuestionChargesThePassageAndSailsNowhere) {
  pointer.pointerX = 54;  // Tobruk
  pointer.pointerY = 60;
  platform::headless::loadScriptText(kSettle + kPress + kPress + "ctrlbreak\n");
  voyageStep();
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(voyage.destination, 10);
  EXPECT_EQ(voyage.port, 4);
  EXPECT_EQ(voyage.day, 7);    // 6 days from Casablanca
  EXPECT_EQ(voyage.food, 32);  // 224 - 6 x 32
  EXPECT_TRUE(standIn.passages.empty());
}

// Every place reached with the keypad from the top left corner, as a player
// would point at it.
struct PlaceCase {
  int16_t place, x, y;
  int16_t days;  // from Casablanca
};
class ChartPlaceTest : public traveltest::Fixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ChartPlaceTest, KeypadReachesAndPicksThePlace) {
  const PlaceCase& c = GetParam();
  platform::headless::loadScriptText(kSettle + kPress + moveBy(c.x, c.y) + kNote + kPress + kCapture +
                                     kAye);  // Aye to the sail or to going back
  voyageStep();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].pointerX, c.x);
  EXPECT_EQ(notes[0].pointerY, c.y);
  EXPECT_EQ(voyage.destination, c.place);
  EXPECT_EQ(voyage.port, c.place);
  ASSERT_EQ(screens.size(), 1u);
  if (c.place == 4) {
    EXPECT_TRUE(contains(screens[0], "go BACK")) << screens[0];
  } else {
    std::string sail = "There be a " + std::to_string(c.days) + " day sail";
    EXPECT_TRUE(contains(screens[0], sail)) << screens[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ChartPlaceTest,
                         ::testing::Values(PlaceCase{0, 12, 12, 2}, PlaceCase{1, 12, 42, 1}, PlaceCase{2, 9, 72, 3},
                                           PlaceCase{3, 12, 126, 3}, PlaceCase{4, 30, 60, 0}, PlaceCase{5, 33, 54, 1},
                                           PlaceCase{6, 36, 48, 2}, PlaceCase{7, 39, 48, 3}, PlaceCase{8, 45, 66, 4},
                                           PlaceCase{9, 51, 72, 5}, PlaceCase{10, 54, 66, 6}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           return "place" + std::to_string(info.param.place);
                         });

}  // namespace
