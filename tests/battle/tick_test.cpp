// The animation tick: the deck scroll and its reversal, the muzzle flame, the
// incoming whistle, and what each waits for.
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

// Lets a test call battleTick by hand, so that a duration is an exact count of calls and not a
// time measured on the timer.
class BattleTickTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setUpBattle(57);
    hidePointer();
  }
  // Posts a move as plain state, without a button press: dir is added to the gun's number, so 1
  // leads from gun 8 to gun 9 and -1 to gun 7.
  static void requestMove(int16_t dir) {
    battle.moveDir = dir;
    battle.moveRequested = 1;
  }
  // The limit of 1000 turns a move that never ends into a wrong count instead of a hang; with no
  // move pending the result is 0.
  static int ticksUntilDone() {
    int ticks = 0;
    while (movePending() && ticks < 1000) {
      battleTick();
      ++ticks;
    }
    return ticks;
  }
};

// A nonzero destroyedTarget wrecks the gun moved to, so that the deck scrolling in is the other
// picture.
struct ScrollCase {
  int16_t gun, dir;
  int destroyedTarget;
};

class BattleScrollTest : public BattleTickTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(BattleScrollTest, AMoveScrollsTheNextGunsDeckInWithinFortyTicks) {
  const ScrollCase& c = GetParam();
  voyage.selectedGun = c.gun;
  drawSprite(deckSpriteOf(c.gun), 0, 110);
  int16_t target = int16_t(c.gun + c.dir);
  if (c.destroyedTarget) voyage.gunState[target] = kGunDestroyed;
  requestMove(c.dir);
  // The band is 80 columns wide and scrolls two a tick, so 39 ticks leave it two columns short and
  // the fortieth completes it.
  for (int tick = 1; tick <= 39; ++tick) battleTick();
  EXPECT_EQ(battle.moveActive, 1);
  EXPECT_NE(bandNow(), bandOf(deckSpriteOf(target)));
  battleTick();
  EXPECT_EQ(battle.moveActive, 0);
  EXPECT_EQ(battle.moveDone, 1);
  EXPECT_EQ(bandNow(), bandOf(deckSpriteOf(target)));
  applyMove();
  EXPECT_EQ(voyage.selectedGun, target);
  EXPECT_EQ(battle.moveTarget, -17);
}

INSTANTIATE_TEST_SUITE_P(Cases, BattleScrollTest,
                         ::testing::Values(ScrollCase{8, 1, 0}, ScrollCase{8, -1, 0}, ScrollCase{8, 1, 1},
                                           ScrollCase{2, -1, 1}, ScrollCase{14, 1, 0}));

TEST_F(BattleTickTest, HalfwayTheBandShowsBothDecksSideBySide) {
  voyage.gunState[9] = kGunDestroyed;
  requestMove(1);
  for (int tick = 0; tick < 15; ++tick) battleTick();
  // Good deck from its column 30, then the bad deck from its column 0.
  for (int line = 110; line < 166; ++line) {
    int k = (line - 110) % 2 == 0 ? (line - 110) / 2 : 28 + (line - 111) / 2;
    for (int column = 0; column < 80; ++column) {
      // Fifteen ticks have moved the band 30 columns, so column 49 shows the good deck's last
      // column, 79, and column 50 the bad deck's column 0.
      uint8_t expected = column < 50 ? sprites.goodDeckSprite->image[k * 80 + column + 30]
                                     : sprites.badDeckSprite->image[k * 80 + column - 50];
      ASSERT_EQ(platform::screen[screenOffset(line, column)], expected) << line << "," << column;
    }
  }
}

TEST_F(BattleTickTest, AReversalScrollsBackAndEndsOnTheStartGun) {
  // With gun 7 wrecked the two decks differ, so a band equal to the start proves that the scroll
  // really came back.
  voyage.gunState[7] = kGunDestroyed;
  Bytes start = bandNow();
  requestMove(-1);
  for (int tick = 0; tick < 12; ++tick) battleTick();
  battle.reverseRequested = 1;
  // The way back is as long as the way out: 12 ticks, or 24 columns, each way.
  EXPECT_EQ(ticksUntilDone(), 12);
  EXPECT_EQ(battle.moveTarget, 8);
  EXPECT_EQ(bandNow(), start);
  applyMove();
  EXPECT_EQ(voyage.selectedGun, 8);
}

TEST_F(BattleTickTest, AReversalRequestedBeforeTheFirstTickIsDropped) {
  requestMove(1);
  // No scroll has begun that could be turned, so the move runs its full 40 ticks to gun 9; a
  // reversal honoured here would end on gun 8.
  battle.reverseRequested = 1;
  EXPECT_EQ(ticksUntilDone(), 40);
  applyMove();
  EXPECT_EQ(voyage.selectedGun, 9);
}

TEST_F(BattleTickTest, TheMoveButtonsTurnTheScrollThroughTheTick) {
  // From here the timer drives the scroll, and the test makes no tick calls of its own.
  timer.battleTickHook = battleTick;
  showPointer(40, 176);
  moveToGun(+1);
  moveToGun(-1);  // while it scrolls: turns it round
  finishMove();
  EXPECT_EQ(voyage.selectedGun, 8);
  // A second, plain move shows that the reversal left nothing behind to turn this one as well.
  moveToGun(+1);
  finishMove();
  EXPECT_EQ(voyage.selectedGun, 9);
  EXPECT_EQ(bandNow(), bandOf(sprites.goodDeckSprite));
}

TEST_F(BattleTickTest, TheFlameBurnsSeventyThreeTicksInFourPlacesThenAsksForTheLaunch) {
  voyage.gunState[8] = kGunLoaded;
  fireGun();
  std::vector<std::pair<int, int>> drawnAt;
  int ticks = 0;
  bool shownInPhaseZero = false;
  while (!battle.launchRequest && ticks < 500) {
    // Phase and drawn state are taken before the tick, which may change both.
    int phase = battle.flamePhase;
    int wasDrawn = sprites.flameSprite->drawn;
    battleTick();
    ++ticks;
    if (phase == 0 && sprites.flameSprite->drawn) shownInPhaseZero = true;
    // Counts a drawing when the sprite goes from erased to drawn, so a flame that stays up over
    // several ticks is entered once.
    if (sprites.flameSprite->drawn && !wasDrawn)
      drawnAt.emplace_back(sprites.flameSprite->lastX, sprites.flameSprite->lastY);
  }
  EXPECT_EQ(ticks, 73);
  EXPECT_FALSE(shownInPhaseZero);
  std::vector<std::pair<int, int>> expected;
  // Four flickers at each of four places make 16 drawings, the flame sinking two lines from place
  // to place.
  for (auto place : {std::pair{38, 126}, std::pair{36, 128}, std::pair{36, 130}, std::pair{36, 132}})
    for (int i = 0; i < 4; ++i) expected.push_back(place);
  EXPECT_EQ(drawnAt, expected);
  EXPECT_EQ(sprites.flameSprite->drawn, 0);
  EXPECT_EQ(battle.flameActive, 0);
}

TEST_F(BattleTickTest, TheWhistleRunsOneHundredAndEightTicksAndEndsInAHit) {
  cues.whistle = 1;
  int ticks = 0;
  while (!battle.ownHitRequest && ticks < 500) {
    battleTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 108);
  EXPECT_EQ(cues.whistle, 0);
  EXPECT_EQ(platform::readPort61() & 3, 0) << "the speaker falls silent";
}

TEST_F(BattleTickTest, AWhistleWaitsForTheFlameThenRunsInFull) {
  voyage.gunState[8] = kGunLoaded;
  fireGun();
  cues.whistle = 1;
  for (int tick = 0; tick < 73; ++tick) battleTick();
  // The cue still stands after the flame's 73 ticks, and the 108 counted below show that none of
  // the whistle was used up meanwhile.
  EXPECT_EQ(cues.whistle, 1);
  int ticks = 0;
  while (!battle.ownHitRequest && ticks < 500) {
    battleTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 108);
}

TEST_F(BattleTickTest, TheDeckWaitsWhileTheFlameBurns) {
  voyage.gunState[8] = kGunLoaded;
  fireGun();
  requestMove(1);
  for (int tick = 0; tick < 73; ++tick) battleTick();
  // The request is kept but not begun, so the scroll still needs all its 40 ticks afterwards.
  EXPECT_EQ(battle.moveActive, 0);
  EXPECT_EQ(ticksUntilDone(), 40);
}

TEST_F(BattleTickTest, AMoveFromTheFirstGunLeftwardsIsAFaultTheNextMoveCheckStops) {
  // One to the left of gun 1 would be gun 0, outside the guns 1 to 15. The tick only records the
  // fault; finishMove is what ends the program.
  voyage.selectedGun = 1;
  requestMove(-1);
  battleTick();
  EXPECT_EQ(battle.moveFault, 1);
  // The exit happens in a child process, so the test run itself goes on.
  EXPECT_EXIT(finishMove(), ::testing::ExitedWithCode(1), "Assertion failed: file battle");
}

}  // namespace
}  // namespace battletest
