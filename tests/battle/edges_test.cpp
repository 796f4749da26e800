// The battle's edges by the numbers: where a passing ship starts to fire, in
// both directions, and where an over shot meets the ship's rectangle (edges
// touching count).
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

// A seed whose first draw, masked to 15 bits, is exactly `value`.
uint32_t seedDrawing(int value) {
  for (uint32_t seed = 1;; ++seed) {
    seedRandom(seed);
    if ((randomDraw() & 32767) == value) return seed;
  }
}

// The ship fires only past the middle: sailing rightwards once its column is
// above 40, leftwards once it is below 30 (after the step's move), and then
// with a draw of 30,000 or more. Out of the zone no draw is made.
struct ZoneCase {
  int16_t heading;  // +1 sails leftwards, -1 rightwards
  int16_t xAfterStep;
  bool inZone;
};
void PrintTo(const ZoneCase& c, std::ostream* out) {
  *out << (c.heading == 1 ? "leftwards to " : "rightwards to ") << c.xAfterStep;
}
class BattleFireZoneTest : public BattleTest, public ::testing::WithParamInterface<ZoneCase> {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setUpBattle(57);
    hidePointer();
  }
  // One step of a near ship that ends at the case's column; true when it fired.
  bool stepWithDraw(const ZoneCase& c, int draw, bool* drew) {
    uint32_t seed = seedDrawing(draw);
    battle.enemyPresent = 1;
    battle.rangeClass = 2;
    battle.enemyDamage = 0;
    battle.heading = c.heading;
    battle.enemySprite = sprites.shipSprites[2][c.heading == 1 ? 0 : 1][0];
    battle.enemyX = int16_t(c.xAfterStep + c.heading);  // the step moves against the heading's sign
    battle.enemyY = 40;
    cues.whistle = 0;
    seedRandom(seed);
    enemyStep();
    EXPECT_EQ(battle.enemyX, c.xAfterStep);
    *drew = randomState() != seed;
    return cues.whistle == 1;
  }
};

TEST_P(BattleFireZoneTest, FiresOnlyPastTheMiddleAndWithADrawOfThirtyThousandOrMore) {
  const ZoneCase& c = GetParam();
  bool drew = false;
  EXPECT_EQ(stepWithDraw(c, 30000, &drew), c.inZone);
  EXPECT_EQ(drew, c.inZone);
  EXPECT_FALSE(stepWithDraw(c, 29999, &drew));
  EXPECT_EQ(drew, c.inZone);
}

INSTANTIATE_TEST_SUITE_P(Columns, BattleFireZoneTest,
                         ::testing::Values(ZoneCase{-1, 40, false}, ZoneCase{-1, 41, true}, ZoneCase{-1, 79, true},
                                           ZoneCase{-1, 29, false}, ZoneCase{1, 30, false}, ZoneCase{1, 29, true},
                                           ZoneCase{1, -3, true}, ZoneCase{1, 41, false}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                           int16_t x = info.param.xAfterStep;
                           return std::string(info.param.heading == 1 ? "Leftwards" : "Rightwards") + "To" +
                                  (x < 0 ? "Minus" + std::to_string(-x) : std::to_string(x));
                         });

// An over shot of arc row 4 (elevation 20 at distance 14) draws the falling
// ball with its top at lines 44, 48, 50, 52, 56, 58 and 62 (heights 31, 34,
// 36, 39, 42, 45 and 48, plus 14, on the even line at or above); from the step
// after the one drawn at 44, the ball as last drawn is tested against the ship
// and is lost behind it once the two rectangles meet. The ship is placed by the
// sizes of the ball and ship sprites, whatever the data files make them.
enum class Side { below, above, right, left };
struct BehindCase {
  const char* name;
  Side side;      // where the ship lies beside the falling ball
  int16_t apart;  // 0: the edges touch; 1: one line or column between them
  int16_t lastDrawnTop;
};
void PrintTo(const BehindCase& c, std::ostream* out) { *out << c.name; }
class BattleBehindTest : public BattleTest, public ::testing::WithParamInterface<BehindCase> {};

TEST_P(BattleBehindTest, AnOverShotIsLostWhereItsRectangleMeetsTheShips) {
  const BehindCase& c = GetParam();
  setUpBattle(57);
  voyage.elevation = 20;
  placeEnemy(25, 14);  // spans the ball's column 34
  hideSprite(battle.enemySprite);
  const Sprite* ball = sprites.ballSprites[0];  // the size of the falling ball
  const Sprite* ship = battle.enemySprite;
  // Level with the ball drawn at 44, for the sideways cases.
  int16_t level = int16_t(44 - ship->height / 2);
  switch (c.side) {
    case Side::below:  // its top under the bottom of the ball drawn at 50
      battle.enemyY = int16_t(50 + ball->height + c.apart);
      break;
    case Side::above:  // its bottom over the top of the ball drawn at 44
      battle.enemyY = int16_t(44 - ship->height - c.apart);
      break;
    case Side::right:  // its left edge beyond the ball's right edge
      battle.enemyX = int16_t(34 + ball->width + c.apart);
      battle.enemyY = level;
      break;
    case Side::left:  // its right edge before the ball's left edge
      battle.enemyX = int16_t(34 - ship->width - c.apart);
      battle.enemyY = level;
      break;
  }
  voyage.gunState[voyage.selectedGun] = kGunLoaded;
  hidePointer();
  fireGun();
  std::vector<int> drawnAt;
  timer.battleTickHook = battleTick;
  while (battle.flameActive || battle.launchRequest || battle.ballInFlight) {
    if ((battle.ballInFlight && battleDue(battle.nextBallStep)) || battle.launchRequest) {
      if (battle.launchRequest) stopNoise();
      ballStep();
      if (battle.ballInFlight) drawnAt.push_back(sprites.ballSprites[battle.ballSize]->lastY);
    }
    platform::pump();
  }
  ASSERT_FALSE(drawnAt.empty());
  EXPECT_EQ(drawnAt.back(), c.lastDrawnTop);
  EXPECT_EQ(resultWordNow(), resultWordOf(46)) << "an over shot stays over";
}

INSTANTIATE_TEST_SUITE_P(Placements, BattleBehindTest,
                         ::testing::Values(
                             // Below: touching the ball drawn at 50, lost at the next test; one line
                             // lower, it meets the ball drawn at 52.
                             BehindCase{"ShipTopTouchesTheBallsBottom", Side::below, 0, 50},
                             BehindCase{"ShipTopOneLineBelow", Side::below, 1, 52},
                             // Above, or level at a side: lost at the first test, after the ball was
                             // drawn at 44, when touching; apart, the ball falls away or passes by
                             // and flies on to 62.
                             BehindCase{"ShipBottomTouchesTheBallsTop", Side::above, 0, 44},
                             BehindCase{"ShipBottomOneLineAbove", Side::above, 1, 62},
                             BehindCase{"ShipLeftEdgeTouchesTheBallsRightEdge", Side::right, 0, 44},
                             BehindCase{"ShipLeftEdgeOneColumnApart", Side::right, 1, 62},
                             BehindCase{"ShipRightEdgeTouchesTheBallsLeftEdge", Side::left, 0, 44},
                             BehindCase{"ShipRightEdgeOneColumnApart", Side::left, 1, 62}),
                         [](const ::testing::TestParamInfo<BehindCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battletest
