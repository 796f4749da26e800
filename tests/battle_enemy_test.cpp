// The enemy ship's passes, its damage and sinking, the hits on the player's
// ship and the screen shake.
#include "battle_fixture.h"

namespace battletest {
namespace {

// Where the balls of each arc row land: the height before its end mark.
constexpr int16_t kLandingHeights[kArcRows] = {60, 57, 54, 51, 48, 46, 43, 40, 37, 34};

// Calls enemyStep, ownShipHit and shakeStep directly, outside the battle's loop, so that each
// call's effect can be read at once; a few tests run the real loop through play instead.
class BattleEnemyTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setUpBattle(57);
    hidePointer();
  }
  // Steps the ship until it has left the screen; returns the steps taken.
  static int sailAcross() {
    // Also stops when the battle ends, since a sinking cuts the crossing short. The steps follow
    // one another without waiting for nextEnemyStep: keeping to that time is left to the caller.
    int steps = 0;
    while (battle.enemyPresent && !battle.battleOver) {
      enemyStep();
      ++steps;
    }
    return steps;
  }
};

// The draws differ from seed to seed, so the test checks ranges, and values worked out from what
// was drawn, where chance decides.
class BattlePassSeedTest : public BattleEnemyTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BattlePassSeedTest, TheFirstPassIsAFarShipFromTheRightTheSecondAMiddleOrNearOneFromTheLeft) {
  seedRandom(GetParam());
  enemyStep();
  EXPECT_EQ(battle.passCount, 1);
  EXPECT_EQ(battle.rangeClass, 0);
  EXPECT_EQ(battle.heading, 1);
  EXPECT_EQ(battle.enemyX, 79) << "enters at the right edge and moves left";
  EXPECT_EQ(battle.enemySprite, sprites.shipSprites[0][0][0]);
  EXPECT_GE(battle.distance, 32);
  EXPECT_LE(battle.distance, 47);
  // The distance picks the arc row, five to a row: 32 gives row 6 and height 43, 47 gives row 9
  // and height 34. The ship's place follows from where a ball of that row lands.
  EXPECT_EQ(battle.enemyY, kLandingHeights[battle.distance / 5] - battle.enemySprite->height + 22);
  int width = battle.enemySprite->width;
  // At one column a step the ship goes from column 79 to minus its width, where nothing of it is
  // left on the screen; a ship 10 wide would take 89 steps.
  EXPECT_EQ(sailAcross(), 79 + width);

  enemyStep();
  EXPECT_EQ(battle.passCount, 2);
  EXPECT_GE(battle.rangeClass, 1);
  EXPECT_EQ(battle.heading, -1);
  EXPECT_EQ(battle.enemySprite, sprites.shipSprites[battle.rangeClass][1][0]) << "mirrored, sailing rightwards";
  // One column of the ship shows at the left edge, just as one shows at column 79 when it enters
  // from the right.
  EXPECT_EQ(battle.enemyX, 1 - battle.enemySprite->width);
  // Each range class spans 16 distances, the nearest last: class 1 runs from 16 to 31 and class 2
  // from 0 to 15.
  int16_t far = int16_t((2 - battle.rangeClass) * 16);
  EXPECT_GE(battle.distance, far);
  EXPECT_LE(battle.distance, far + 15);
  EXPECT_EQ(battle.enemyY, kLandingHeights[battle.distance / 5] - battle.enemySprite->height + 22);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BattlePassSeedTest, ::testing::Values(1u, 2u, 77u, 4242u, 31337u, 65535u));

TEST_F(BattleEnemyTest, TheShipStepsEveryTenClockTicksAndComesBackNinetyAfterLeaving) {
  enemyStep();
  // A direct call only records when the next step is due, so the time can be compared with the
  // clock straight away.
  EXPECT_EQ(battle.nextEnemyStep, battleNow() + 10);
  sailAcross();
  EXPECT_EQ(battle.nextEnemyArrival, battleNow() + 90);
  EXPECT_EQ(battle.enemySprite->drawn, 0) << "erased when it leaves";
}

TEST_F(BattleEnemyTest, AShipHitThreeTimesAcrossPassesSinksAtItsNextStep) {
  enemyStep();
  // The flag stands for a ball that struck; the ship takes it up at its next step, which raises
  // the damage and changes the picture, the last index of shipSprites.
  battle.enemyHit = 1;
  enemyStep();
  EXPECT_EQ(battle.enemyDamage, 1);
  EXPECT_EQ(battle.enemySprite, sprites.shipSprites[0][0][1]);
  sailAcross();
  enemyStep();  // the second pass keeps the damage
  EXPECT_EQ(battle.enemyDamage, 1);
  battle.enemyHit = 1;
  enemyStep();
  EXPECT_EQ(battle.enemyDamage, 2);
  EXPECT_EQ(battle.enemySprite, sprites.shipSprites[battle.rangeClass][1][2]);
  sailAcross();
  enemyStep();
  // Kept before the fatal step, so that the check below looks at this very sprite whatever
  // enemySprite holds by then.
  Sprite* ship = battle.enemySprite;
  // A step without a new hit must not sink a ship that carries two.
  enemyStep();
  EXPECT_EQ(battle.battleOver, 0);
  battle.enemyHit = 1;
  enemyStep();
  EXPECT_EQ(battle.battleOver, 1);
  EXPECT_EQ(voyage.gameStatus, won);
  EXPECT_EQ(ship->drawn, 0) << "the sunk ship is erased";
}

TEST_F(BattleEnemyTest, TheShipFiresOnlyOncePastTheMiddle) {
  // Leftwards from column 80: past the middle below column 30.
  enemyStep();
  // A value no column of the crossing can equal, so it marks that no shot has come yet.
  int firstShotAt = -1000;
  while (battle.enemyPresent) {
    enemyStep();
    if (cues.whistle && firstShotAt == -1000) {
      // Read after the step, so this is the column the ship had reached when the whistle was first
      // seen.
      firstShotAt = battle.enemyX;
      cues.whistle = 0;
    }
  }
  ASSERT_NE(firstShotAt, -1000) << "a ship this long on the screen fires at some point";
  EXPECT_LT(firstShotAt, 30);
}

TEST_F(BattleEnemyTest, AnEncounterEndsWonAfterThreeHitsInTheRealLoop) {
  // The hits stand for balls that struck: the loop must hand them to the ship.
  probes()["hit"] = [] {
    // The first ship comes 54 clock ticks in, so the early probes find none and must leave no hit
    // waiting for it.
    if (battle.enemyPresent) battle.enemyHit = 1;
  };
  probes()["calm"] = [] { cues.whistle = 0; };
  std::string script;
  // The ship steps every 10 clock ticks, so hits 20 apart are taken one by one; a closer pair
  // could merge in the single flag. Three fit well within the first pass.
  for (int i = 0; i < 30; ++i) script += "wait 20\nprobe calm\nprobe hit\n";
  script += answerFirst();
  int16_t result = play(57, script);
  EXPECT_EQ(result, won);
  EXPECT_EQ(battle.enemyDamage, 3);
  EXPECT_EQ(battle.passCount, 1);
}

TEST_F(BattleTest, AnIncomingBallInTheLoopDestroysAGunAndShakesTheScreenForHalfASecond) {
  std::vector<int> writes;
  uint32_t shakeFrom = 0, shakeTo = 0;
  probes()["fire-at-us"] = [] { cues.whistle = 1; };
  probes()["watch"] = [&] {
    int value = platform::crtRegister(2);
    // Notes a value only when it differs from the last one seen, so the list holds the changes and
    // its last entry is where the register came to rest.
    if (writes.empty() || writes.back() != value) writes.push_back(value);
    if (battle.shakeCount > 0 && shakeFrom == 0) shakeFrom = readClock();
    if (shakeFrom && !shakeTo && battle.shakeCount == 0) shakeTo = readClock();
  };
  std::string script = "wait 10\nprobe fire-at-us\n";
  // The whistle's 108 timer callbacks, two to a clock tick, last about 54 ticks and the shake
  // about 9 more, so 100 looks cover both.
  for (int i = 0; i < 100; ++i) script += "wait 1\nprobe watch\n";
  play(57, script);
  EXPECT_EQ(voyage.hullDamage, 1);
  EXPECT_EQ(voyage.men, 31);
  int destroyed = 0;
  for (int g = 1; g <= 15; ++g) destroyed += voyage.gunState[g] == kGunDestroyed;
  EXPECT_EQ(destroyed, 1);
  // The screen moves to both sides and comes back.
  EXPECT_NE(std::find(writes.begin(), writes.end(), 43), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), 46), writes.end());
  EXPECT_EQ(writes.back(), 45);
  // 500 loop cycles of about a millisecond: about 9 clock ticks.
  EXPECT_GE(shakeTo - shakeFrom, 8u);
  EXPECT_LE(shakeTo - shakeFrom, 11u);
}

// A gunner who aims true and fires when the ship will be over the ball's
// column as the ball comes down, with a loaded gun always at hand.
void gunnerTurn() {
  cues.whistle = 0;  // the enemy's fire is not what this test is about
  // No shot is tried while the pointer is hidden, a shot is still under way or there is no ship to
  // aim at.
  if (!pointer.pointerVisible || battle.ballInFlight || battle.flameActive || !battle.enemyPresent) return;
  voyage.gunState[voyage.selectedGun] = kGunLoaded;
  voyage.elevation = battle.distance;
  // About seven steps of the ship pass between the press and the landing.
  int16_t landingX = int16_t(battle.enemyX + (battle.heading == 1 ? -7 : 7));
  // Within these bounds the ship covers columns 33 to 38 whole. Sailing left from column 40 it is
  // expected at 33 and the gun fires; from 41 it waits.
  if (landingX < 39 - battle.enemySprite->width || landingX > 33) return;
  movePointer(int16_t(54 - pointer.pointerX), int16_t(172 - pointer.pointerY));
  platform::headless::setMouseButton(true);
  platform::headless::setMouseButton(false);
}

TEST_F(BattleTest, AimedShotsSinkTheEnemyWithTheThirdHitAcrossItsPasses) {
  std::vector<int> hitOnPass;
  probes()["gunner"] = [&] {
    static int16_t lastDamage = 0;
    // The static outlives the test, so a repeated run in the same process would start from the
    // last run's 3 and note a false hit.
    if (battle.passCount == 1 && battle.enemyDamage == 0) lastDamage = 0;
    // Looked at before the gunner acts, and filed under the pass in which the damage changed.
    if (battle.enemyDamage != lastDamage) hitOnPass.push_back(battle.passCount);
    lastDamage = battle.enemyDamage;
    gunnerTurn();
  };
  std::string script;
  // Room for 6000 clock ticks, about five and a half minutes of battle, as the gunner must wait
  // for the ship to cross his line.
  for (int i = 0; i < 6000; ++i) script += "wait 1\nprobe gunner\n";
  int16_t result = play(57, script + answerFirst());
  EXPECT_EQ(result, won);
  EXPECT_EQ(battle.enemyDamage, 3);
  ASSERT_EQ(hitOnPass.size(), 3u);
  EXPECT_NE(hitOnPass.front(), hitOnPass.back()) << "the hits fell on more than one pass";
}

TEST_F(BattleEnemyTest, AHitNeverDestroysTheGunStoodAtNorTheOneMovedTo) {
  voyage.selectedGun = 5;
  // The target alone is set, with no move under way, which is enough to spare gun 6.
  battle.moveTarget = 6;
  platform::headless::loadScriptText("wait 2\n" + answerFirst());  // the warning at the eighth hit
  // Eleven is the most hits the ship survives. Thirteen guns may be struck, so the choice narrows
  // to three by the last hit, and the two spared guns are checked after each one.
  for (int hit = 1; hit <= 11; ++hit) {
    ownShipHit();
    EXPECT_EQ(voyage.gunState[5], kGunEmpty);
    EXPECT_EQ(voyage.gunState[6], kGunEmpty);
  }
  int destroyed = 0;
  for (int g = 1; g <= 15; ++g) destroyed += voyage.gunState[g] == kGunDestroyed;
  EXPECT_EQ(destroyed, 11);
  EXPECT_EQ(voyage.hullDamage, 11);
  // One man is lost with each hit, from 32 down to 21.
  EXPECT_EQ(voyage.men, 21);
  EXPECT_EQ(battle.battleOver, 0);
}

TEST_F(BattleEnemyTest, TheEighthHitWarnsOnceAndTheTwelfthSinksTheShip) {
  std::vector<int> warnedAt;
  std::string script;
  // Three answers wait although one warning is expected, so a second would be closed too and show
  // up in warnedAt instead of leaving the test stuck.
  for (int i = 0; i < 3; ++i) script += "wait 1\n" + answerFirst();
  platform::headless::loadScriptText(script);
  for (int hit = 1; hit <= 12; ++hit) {
    uint32_t clock = readClock();
    ownShipHit();
    if (readClock() - clock >= 9) warnedAt.push_back(hit);  // a dialog takes its closing pause
    EXPECT_EQ(battle.battleOver, hit == 12 ? 1 : 0) << "hit " << hit;
  }
  EXPECT_EQ(warnedAt, std::vector<int>{8});
  EXPECT_EQ(voyage.gameStatus, lost);
  // The sound must not be left paused once the dialog and the hits are over.
  EXPECT_EQ(cues.speakerPaused, 0);
}

// The men are counted before the hit, which takes one of them.
struct CrewCase {
  int16_t men;
  bool lostBattle;
};

class BattleCrewTest : public BattleEnemyTest, public ::testing::WithParamInterface<CrewCase> {};

TEST_P(BattleCrewTest, AHitWithFifteenMenOrFewerEndsTheBattleLost) {
  voyage.men = GetParam().men;
  bool dialogShown = false;
  // The script moves on only while something waits, so the probe is reached when the hit holds a
  // dialog open and not when it returns at once.
  probes()["in-dialog"] = [&] { dialogShown = true; };
  platform::headless::loadScriptText("wait 2\nprobe in-dialog\n" + answerFirst());
  ownShipHit();
  EXPECT_EQ(voyage.men, GetParam().men - 1);
  EXPECT_EQ(battle.battleOver, GetParam().lostBattle ? 1 : 0);
  EXPECT_EQ(voyage.gameStatus, GetParam().lostBattle ? lost : underWay);
  EXPECT_EQ(dialogShown, GetParam().lostBattle);
}

// The limit lies between 16 men, who become 15 and fight on, and 15, who become 14 and lose.
INSTANTIATE_TEST_SUITE_P(Crews, BattleCrewTest,
                         ::testing::Values(CrewCase{17, false}, CrewCase{16, false}, CrewCase{15, true},
                                           CrewCase{1, true}));

TEST_F(BattleEnemyTest, AHitMarksTheGunAndStartsTheShake) {
  showPointer(40, 176);
  ownShipHit();
  EXPECT_EQ(battle.shakeCount, 500);
  // The pointer was shown before the hit and must be showing again after it.
  EXPECT_EQ(pointer.pointerVisible, 1);
  int gun = 0;
  // Which gun is struck is left to chance, so it is looked up; 0 means that none was.
  for (int g = 1; g <= 15; ++g) gun = voyage.gunState[g] == kGunDestroyed ? g : gun;
  ASSERT_NE(gun, 0);
  // Takes the arrow off the screen so that it cannot spoil the comparison of the gun's cell.
  hidePointer();
  // A gun's cell is four columns wide and starts at 4 * (gun + 2): gun 1 has columns 12 to 15, gun
  // 15 columns 68 to 71.
  EXPECT_EQ(screenArea(192, 4 * (gun + 2), 200, 4 * (gun + 3)),
            drawnArea([&] { drawGunCell(int16_t(gun), kCellDestroyed); }, 192, 4 * (gun + 2), 200, 4 * (gun + 3)));
}

// The sync values a shake writes, read after each loop cycle's step.
std::vector<int> shakeWrites(int cycles) {
  std::vector<int> writes;
  for (int i = 0; i < cycles; ++i) {
    // Zero is none of the shake's values, so anything else found after the step was written by it,
    // even a repeat of the value before. The register may be left at 0 when the function returns.
    platform::writeCrtRegister(2, 0);
    shakeStep();
    if (platform::crtRegister(2) != 0) writes.push_back(platform::crtRegister(2));
  }
  return writes;
}

TEST_F(BattleEnemyTest, TheShakeAlternatesAndTheNextShakeCarriesOn) {
  battle.shakeCount = 500;
  // Nine writes follow the round 45, 43, 45, 46, and the tenth is the closing 45 that puts the
  // picture back in place.
  EXPECT_EQ(shakeWrites(500), (std::vector<int>{45, 43, 45, 46, 45, 43, 45, 46, 45, 45}));
  EXPECT_EQ(battle.shakeCount, 0);
  EXPECT_TRUE(shakeWrites(10).empty()) << "no shake, no writes";
  battle.shakeCount = 500;
  // The round goes on with the 43 that was next when the first shake closed, so the closing 45 did
  // not use up a turn.
  EXPECT_EQ(shakeWrites(500), (std::vector<int>{43, 45, 46, 45, 43, 45, 46, 45, 43, 45}));
}

TEST_F(BattleEnemyTest, AMoveStopsTheShakeAtOnce) {
  battle.shakeCount = 500;
  // Brings the shake to its middle, with 380 cycles still to go.
  shakeWrites(120);
  // Stands the register off centre, whatever shakeWrites left there, so that the 45 below can only
  // come from the step.
  platform::writeCrtRegister(2, 43);
  battle.moveRequested = 1;
  shakeStep();
  EXPECT_EQ(battle.shakeCount, 0);
  EXPECT_EQ(platform::crtRegister(2), 45);
}

// A move to the right pushes the ship left on the screen and a move to the left pushes it right.
// The size depends on the course too: 6 columns over three points is two a point, 3 columns is
// one.
TEST_F(BattleEnemyTest, AMoveAlongTheDeckShiftsTheShipAndMakesItsStepDue) {
  struct Case {
    int16_t heading, dir, shift;
  };
  // Walking with the ship's course or against it, each move meets two (right)
  // or three (left) parallax points.
  for (Case c : {Case{1, 1, -2}, Case{1, -1, 6}, Case{-1, 1, -6}, Case{-1, -1, 3}}) {
    // The cases share one battle, so each puts back the gun, the ship and its column before it
    // moves.
    voyage.selectedGun = 8;
    battle.enemyPresent = 1;
    battle.heading = c.heading;
    battle.enemyX = 30;
    // Set far ahead, so that finding the step due now shows that the move brought it forward.
    battle.nextEnemyStep = battleNow() + 100;
    battle.moveDir = c.dir;
    battle.moveRequested = 1;
    while (movePending()) battleTick();
    EXPECT_EQ(battle.enemyX, 30 + c.shift) << c.heading << " " << c.dir;
    EXPECT_EQ(battle.nextEnemyStep, battleNow());
    // Completes the move, so that the next case does not begin with one still waiting to be
    // applied.
    applyMove();
  }
}

}  // namespace
}  // namespace battletest
