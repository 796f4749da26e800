// The battle's pace by the numbers: the loop's cycle every 1,193 clocks of the
// timer chip (1,193,182 a second: a thousand cycles a second), the first enemy
// and RADIRARODUD's first chance to fire 54 clock ticks after the set-up, and
// the end of a battle putting the picture back in place in the middle of a
// shake.
#include "machine/host.h"
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

using BattlePaceTest = BattleTest;

TEST_F(BattlePaceTest, TheLoopRunsOneCycleEvery1193TimerClocks) {
  uint64_t cyclesFrom = 0, clocksFrom = 0, cyclesTo = 0, clocksTo = 0;
  probes()["from"] = [&] {
    cyclesFrom = battleCycles;
    clocksFrom = platform::elapsedClocks();
  };
  probes()["to"] = [&] {
    cyclesTo = battleCycles;
    clocksTo = platform::elapsedClocks();
  };
  play(20, "wait 2\nprobe from\nwait 182\nprobe to\n");  // ten seconds between the probes
  uint64_t clocks = clocksTo - clocksFrom;
  // 182 ticks of 65,536 clocks: 11,927,552 clocks, 9,998 cycles of 1,193.
  EXPECT_NEAR(double(clocks), 11927552.0, 1193.0);
  EXPECT_NEAR(double(cyclesTo - cyclesFrom), 9998.0, 1.0) << "in " << clocks << " clocks";
}

// The clock ticks from the start of the battle until the first enemy ship is on
// the screen (kind 57), or until the first draw of RADIRARODUD's chance to fire
// (kind 40, where nothing else draws).
struct FirstWaitCase {
  int16_t kind;
  const char* what;
};
class BattleFirstWaitTest : public BattleTest, public ::testing::WithParamInterface<FirstWaitCase> {};

TEST_P(BattleFirstWaitTest, TheFirstWaitIsFiftyFourClockTicks) {
  uint32_t start = 0, first = 0, randomAtStart = 0;
  probes()["start"] = [&] {
    start = readClock();
    randomAtStart = randomState();
  };
  probes()["watch"] = [&] {
    if (first != 0) return;
    bool came = GetParam().kind == 57 ? battle.enemyPresent != 0 : randomState() != randomAtStart;
    if (came) first = readClock();
  };
  std::string script = "probe start\n";
  for (int i = 0; i < 70; ++i) script += "wait 1\nprobe watch\n";
  play(GetParam().kind, script);
  ASSERT_NE(first, 0u) << GetParam().what << " never came";
  EXPECT_EQ(first - start, 54u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BattleFirstWaitTest,
                         ::testing::Values(FirstWaitCase{57, "the first ship"},
                                           FirstWaitCase{40, "RADIRARODUD's first chance"}),
                         [](const ::testing::TestParamInfo<FirstWaitCase>& info) {
                           return "Kind" + std::to_string(info.param.kind);
                         });

// A hit shakes the screen: CRT register 2 leaves 45 for 43 and 46 in turn. A
// battle that ends while it stands elsewhere (the player flees within half a
// second of the hit, or a break comes) puts it back to 45, or every screen after
// it would be drawn shifted.
enum class Ending { flee, ctrlBreak };
class BattleEndSyncTest : public BattleTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(BattleEndSyncTest, TheEndPutsTheSyncRegisterBackDuringAShake) {
  const Ending ending = GetParam();
  int shiftedAtTheEnd = 45;  // the register when the battle was made to end
  enum { waitingForTheShake, waitingForTheDialog, done } stage = waitingForTheShake;
  probes()["fire-at-us"] = [] { cues.whistle = 1; };
  probes()["watch"] = [&] {
    int now = platform::crtRegister(2);
    if (stage == waitingForTheShake && battle.shakeCount > 0 && now != 45) {
      if (ending == Ending::ctrlBreak) {
        shiftedAtTheEnd = now;
        platform::requestBreak();
        stage = done;
      } else {
        // The exit button, then dialog 6.
        movePointer(int16_t(8 - pointer.pointerX), int16_t(178 - pointer.pointerY));
        platform::headless::setMouseButton(true);
        platform::headless::setMouseButton(false);
        stage = waitingForTheDialog;
      }
    } else if (stage == waitingForTheDialog && pointer.pointerVisible && pointer.pointerClip.top != 168) {
      // The dialog holds the pointer on its buttons, off the panel.
      shiftedAtTheEnd = now;
      movePointer(int16_t(-pointer.pointerX), int16_t(-pointer.pointerY));  // Aye, the first button
      platform::headless::setMouseButton(true);
      platform::headless::setMouseButton(false);
      stage = done;
    }
  };
  std::string script = "wait 10\nprobe fire-at-us\n";
  for (int i = 0; i < 200; ++i) script += "wait 1\nprobe watch\n";
  int16_t result = play(ending == Ending::flee ? 57 : 20, script);
  ASSERT_EQ(stage, done);
  ASSERT_NE(shiftedAtTheEnd, 45) << "the battle did not end during the shake";
  EXPECT_EQ(result, underWay);
  EXPECT_EQ(voyage.hullDamage, 1);
  EXPECT_EQ(platform::crtRegister(2), 45);
}

INSTANTIATE_TEST_SUITE_P(Endings, BattleEndSyncTest, ::testing::Values(Ending::flee, Ending::ctrlBreak),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return std::string(info.param == Ending::flee ? "Flee" : "CtrlBreak");
                         });

}  // namespace
}  // namespace battletest
