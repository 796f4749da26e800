// The cannonball's flight: the arc by elevation, the shrinking ball, and the
// over, short, hit and wide results against an enemy ship and against
// RADIRARODUD.
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

// The heights of an arc row in flight order, markers left out, as the ball is
// placed: on the even line at or above height + 14.
std::vector<int> arcHeights(int row) {
  std::vector<int> heights;
  for (int i = 0; arcTable[row][i] != kArcEnd; ++i) {
    if (arcTable[row][i] < kArcTop) heights.push_back((arcTable[row][i] + 14) / 2 * 2);
  }
  return heights;
}

struct ShotCase {
  const char* name;
  int16_t kind;
  int16_t elevation, distance;
  int16_t enemyX;  // -100: no enemy ship on the screen
  int16_t word;
  int16_t hit;
  int16_t arcRow;  // the row flown
  bool fullArc;    // the ball flies its arc to the end
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class BattleShotTest : public BattleTest, public ::testing::WithParamInterface<ShotCase> {
 protected:
  // A battle of the kind, the gun raised to the elevation at the distance, and
  // the loaded selected gun fired with the pointer hidden.
  void fireAt(int16_t kind, int16_t elevation, int16_t distance, int16_t enemyX = -100) {
    setUpBattle(kind);
    voyage.elevation = elevation;
    battle.distance = distance;
    if (enemyX != -100) placeEnemy(enemyX, distance);
    voyage.gunState[voyage.selectedGun] = kGunLoaded;
    hidePointer();
    fireGun();
  }
};

TEST_P(BattleShotTest, TheResultFollowsElevationDistanceAndTheShipAtTheEnd) {
  const ShotCase& c = GetParam();
  fireAt(c.kind, c.elevation, c.distance, c.enemyX);
  std::vector<int> drawnAt;
  int steps = 0;
  timer.battleTickHook = battleTick;
  while (battle.flameActive || battle.launchRequest || battle.ballInFlight) {
    if ((battle.ballInFlight && battleDue(battle.nextBallStep)) || battle.launchRequest) {
      if (battle.launchRequest) stopNoise();
      ballStep();
      ++steps;
      if (battle.ballInFlight) drawnAt.push_back(sprites.ballSprites[battle.ballSize]->lastY);
    }
    platform::pump();
  }
  EXPECT_EQ(battle.arcRow, c.arcRow);
  std::vector<int> heights = arcHeights(c.arcRow);
  if (c.fullArc) {
    EXPECT_EQ(drawnAt, heights);
  } else {
    EXPECT_LT(drawnAt.size(), heights.size());
    EXPECT_TRUE(std::equal(drawnAt.begin(), drawnAt.end(), heights.begin()));
  }
  EXPECT_EQ(resultWordNow(), resultWordOf(c.word));
  EXPECT_EQ(battle.enemyHit, c.hit);
  EXPECT_EQ(battle.kidnapperHits, c.kind == 40 ? c.hit : 0);
  EXPECT_FALSE(noiseTimerActive()) << "silence after the flight";
  EXPECT_EQ(pointer.pointerVisible, 1) << "the pointer comes back when the flight ends";
  EXPECT_EQ(sprites.ballSprites[battle.ballSize]->drawn, 0);
}

// A near ship 18 columns wide at column 25 spans the ball's column 34 to 38;
// at 35 or 19 it does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleShotTest,
    ::testing::Values(ShotCase{"HitOnTheShip", 57, 12, 14, 25, 110, 1, 2, true},
                      ShotCase{"HitAtTheShipsLeftEdge", 57, 12, 14, 34, 110, 1, 2, true},
                      ShotCase{"HitAtTheShipsRightEdge", 57, 12, 14, 20, 110, 1, 2, true},
                      ShotCase{"WideOfTheShip", 57, 12, 14, 35, 115, 0, 2, true},
                      ShotCase{"WideOnTheOtherSide", 57, 12, 14, 19, 115, 0, 2, true},
                      ShotCase{"WideWithNoShip", 57, 12, 14, -100, 115, 0, 2, true},
                      ShotCase{"ShortOfTheShip", 57, 7, 14, 25, 52, 0, 1, true},
                      // An over shot is lost behind the ship when the falling ball meets it.
                      ShotCase{"OverBehindTheShip", 57, 20, 14, 25, 46, 0, 4, false},
                      ShotCase{"OverWithNoShipFliesOn", 57, 20, 14, -100, 46, 0, 4, true},
                      ShotCase{"TopElevationAtTheFarthestRowIsTrue", 57, 49, 47, 25, 110, 1, 9, true},
                      ShotCase{"KidnapperTrueShotFliesTheMiddleArc", 40, 31, 33, -100, 110, 1, 5, true},
                      ShotCase{"KidnapperOverShotVanishesAfterTheTop", 40, 40, 9, -100, 46, 0, 9, false},
                      ShotCase{"KidnapperShortShotFliesTheLowArc", 40, 9, 45, -100, 52, 0, 0, true}),
    [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

TEST_F(BattleShotTest, AKidnapperOverShotEndsOneStepAfterTheTopOfItsArc) {
  fireAt(40, 45, 0);
  int steps = flyShot();
  // The ball is drawn up to the top of arc 9 (its 3 size markers cost no step);
  // the step after the top marker ends the flight.
  int drawnBeforeTop = 0;
  for (int i = 0; arcTable[9][i] != kArcTop; ++i) drawnBeforeTop += arcTable[9][i] < kArcTop;
  EXPECT_EQ(steps, drawnBeforeTop + 2);
}

TEST_F(BattleShotTest, TheBallShrinksAtEachMarkerAndKeepsItsColumn) {
  fireAt(20, 25, 25);
  std::vector<int> sizes;
  timer.battleTickHook = battleTick;
  while (battle.flameActive || battle.launchRequest || battle.ballInFlight) {
    if ((battle.ballInFlight && battleDue(battle.nextBallStep)) || battle.launchRequest) {
      if (battle.launchRequest) stopNoise();
      ballStep();
      if (battle.ballInFlight) {
        EXPECT_EQ(sprites.ballSprites[battle.ballSize]->lastX, 34);
        if (sizes.empty() || sizes.back() != battle.ballSize) sizes.push_back(battle.ballSize);
      }
    }
    platform::pump();
  }
  EXPECT_EQ(sizes, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(BattleShotTest, OneFlightTakesOneClockTickPerHeight) {
  setUpBattle(20);
  voyage.elevation = 0;
  voyage.gunState[voyage.selectedGun] = kGunLoaded;
  hidePointer();
  fireGun();
  timer.battleTickHook = battleTick;
  while (!battle.launchRequest) platform::pump();
  uint32_t launch = readClock();
  flyShot();
  EXPECT_EQ(readClock() - launch, arcHeights(0).size());
}

}  // namespace
}  // namespace battletest
