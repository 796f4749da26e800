// The input stream at the back-end boundary: every kind of input enters as one
// stream, taken at numbered pumps with the clock then; a recorded stream replays
// a run exactly; every read of a device runs the pump. Also the mouse driver's
// press latch and the interrupts a stalled host drops.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/internal.h"
#include "tests/support/dialog_fixture.h"

namespace {

using platform::InputEvent;

std::vector<InputEvent> observed;
void observe(const InputEvent& event) { observed.push_back(event); }

class InputStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    platform::pump();  // the back end's own start-up input
    observed.clear();
    platform::setInputObserver(observe);
  }
  void TearDown() override { platform::setInputObserver(nullptr); }
};

TEST_F(InputStreamTest, EveryKindOfInputIsTakenInOrderAtTheNextPumpWithItsNumberAndClock) {
  platform::headless::pressKey("a");
  platform::headless::pressKey("kp7");
  platform::headless::moveMouse(5, -3);
  platform::headless::setMouseButton(true);
  platform::headless::setStick(0.5f, -1);
  platform::requestBreak();
  platform::requestQuit();
  EXPECT_TRUE(observed.empty());  // nothing reaches the machine between pumps
  uint64_t clock = platform::elapsedClocks();
  uint64_t number = platform::inputWaitNumber();
  platform::pump();
  const InputEvent::Kind kinds[] = {InputEvent::key,         InputEvent::keypadKey, InputEvent::mouseMotion,
                                    InputEvent::mouseButton, InputEvent::stick,     InputEvent::ctrlBreak,
                                    InputEvent::quit};
  ASSERT_EQ(observed.size(), std::size(kinds));
  for (size_t i = 0; i < observed.size(); ++i) {
    EXPECT_EQ(observed[i].kind, kinds[i]) << i;
    EXPECT_EQ(observed[i].wait, number + 1) << i;
    EXPECT_EQ(observed[i].time, clock) << i;
  }
  EXPECT_EQ(observed[0].character, 'a');
  EXPECT_EQ(observed[2].dx, 5);
  EXPECT_EQ(observed[2].dy, -3);
  EXPECT_FLOAT_EQ(observed[4].x, 0.5f);
  // A signal handler only marks the request; the next pump puts it in the stream.
  observed.clear();
  platform::requestQuitFromSignal();
  EXPECT_TRUE(observed.empty());
  platform::pump();
  ASSERT_EQ(observed.size(), 1u);
  EXPECT_EQ(observed[0].kind, InputEvent::quit);
  EXPECT_EQ(observed[0].wait, number + 2);
}

// Each read of input lets the machine move on: a quit request waiting in the
// stream reaches the game's break handler through the read alone.
TEST_F(InputStreamTest, EveryReadOfInputRunsThePump) {
  static int breaks;
  struct Read {
    const char* name;
    std::function<void()> read;
  } reads[] = {
      {"biosKeyWaiting", [] { platform::biosKeyWaiting(); }},
      {"biosReadKey", [] { platform::biosReadKey(); }},
      {"dosKeyWaiting", [] { platform::dosKeyWaiting(); }},
      {"dosReadKey", [] { platform::dosReadKey(); }},
      {"quitRequested", [] { platform::quitRequested(); }},
      {"mouseDriverPresent", [] { platform::mouseDriverPresent(); }},
      {"mouseMotion",
       [] {
         int16_t dx, dy;
         platform::mouseMotion(&dx, &dy);
       }},
      {"mouseButtons", [] { platform::mouseButtons(); }},
      {"readGamePort", [] { platform::readGamePort(1); }},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    platform::headless::startForTests();
    breaks = 0;
    platform::setBreakHandler([] { ++breaks; });
    platform::headless::pressKey("x");  // so that the key reads return
    platform::requestQuit();
    uint64_t before = platform::elapsedClocks();
    r.read();
    EXPECT_GE(breaks, 1);
    EXPECT_GT(platform::elapsedClocks(), before);
  }
}

TEST_F(InputStreamTest, MousePressReleasedBeforeTheReadStillCountsOnceAndTheResetForgetsIt) {
  platform::headless::setMouseButton(true);
  platform::headless::setMouseButton(false);
  EXPECT_EQ(platform::mouseButtons(), 1);  // pressed since the last call
  EXPECT_EQ(platform::mouseButtons(), 0);  // and only once
  platform::headless::setMouseButton(true);
  EXPECT_EQ(platform::mouseButtons(), 1);
  EXPECT_EQ(platform::mouseButtons(), 1);  // held
  platform::headless::setMouseButton(false);
  EXPECT_EQ(platform::mouseButtons(), 0);
  platform::headless::setMouseButton(true);
  platform::headless::setMouseButton(false);
  platform::mouseDriverPresent();  // function 0 resets the driver
  EXPECT_EQ(platform::mouseButtons(), 0);
}

// ---------------------------------------------------------------------------
// A stalled host: the timer interrupts due meanwhile are dropped but four.

uint64_t stalledNow = 0;
int interrupts = 0;

TEST(StalledHostTest, AllButFourDueInterruptsAreDroppedAndTheClockOfDayKeepsTime) {
  platform::Backend b = platform::nullBackend();
  b.now = [] { return stalledNow; };
  stalledNow = 0;
  platform::setBackend(b);
  platform::resetMachine();
  interrupts = 0;
  platform::setTimerInterrupt(32768, [] { ++interrupts; });
  stalledNow = uint64_t(platform::kPitHz) * 10;  // ten seconds without a pump: 364 due
  platform::pump();
  EXPECT_EQ(interrupts, 4);
  platform::pump();
  EXPECT_EQ(interrupts, 4);  // no burst later: the next is one period on
  stalledNow += 32768;
  platform::pump();
  EXPECT_EQ(interrupts, 5);
  EXPECT_EQ(*platform::biosTickCount(), uint32_t(stalledNow / 65536));
  platform::setTimerInterrupt(0, nullptr);
  platform::headless::startForTests();
}

// ---------------------------------------------------------------------------
// Replay: a dialog answered with the mouse, recorded as a stream and fed again
// through a back end that only replays it, runs the same way to the clock.

std::vector<InputEvent> tape;
size_t tapeNext = 0;
uint64_t replayNow = 0;

platform::Backend replayBackend() {
  platform::Backend b = platform::nullBackend();
  b.now = [] { return replayNow; };
  b.pumpEvents = [](uint64_t, bool, bool) {
    // Events taken at pump n were posted during pump n - 1.
    while (tapeNext < tape.size() && tape[tapeNext].wait == platform::inputWaitNumber() + 1) {
      platform::postInput(tape[tapeNext++]);
    }
    // Past the tape the run must have ended: a quit ends a dialog still waiting.
    if (tapeNext == tape.size() && platform::inputWaitNumber() > tape.back().wait + 100000) platform::requestQuit();
    replayNow += platform::headless::kPumpStep;
  };
  return b;
}

class ReplayTest : public dialogtest::Fixture {};

struct RunResult {
  int16_t answer, x, y;
  uint32_t clock, fast;
  uint64_t elapsed;
  std::vector<uint8_t> screen;
};

RunResult runDialog() {
  RunResult r;
  r.answer = showDialog<Dialog::sailingTime>(5);
  r.x = pointer.pointerX;
  r.y = pointer.pointerY;
  r.clock = timer.clockTicks;
  r.fast = timer.fastTicks;
  r.elapsed = platform::elapsedClocks();
  r.screen.assign(platform::screen, platform::screen + platform::kScreenBytes);
  return r;
}

TEST_F(ReplayTest, ARecordedStreamReplaysTheRunExactly) {
  observed.clear();
  platform::setInputObserver(observe);
  useDevice(&pointer.useMouse);
  showPointer(0, 0);
  platform::headless::loadScriptText("mouse 60 3\nwait 3\nmouse 20 0\nwait 3\nmouse 100 0\nbutton down\nwait 500\n");
  RunResult recorded = runDialog();
  tape = observed;
  ASSERT_GE(tape.size(), 3u);

  // The same machine again, with nothing but the tape as its input.
  SetUp();
  replayNow = 0;
  tapeNext = 0;
  platform::setBackend(replayBackend());
  // The stream starts with the tape's start-up input instead of the headless one.
  platform::resetInput();
  while (tapeNext < tape.size() && tape[tapeNext].wait == 1) platform::postInput(tape[tapeNext++]);
  observed.clear();
  useDevice(&pointer.useMouse);
  showPointer(0, 0);
  RunResult replayed = runDialog();
  platform::setInputObserver(nullptr);

  EXPECT_EQ(recorded.answer, 1);
  EXPECT_EQ(replayed.answer, recorded.answer);
  EXPECT_EQ(replayed.x, recorded.x);
  EXPECT_EQ(replayed.y, recorded.y);
  EXPECT_EQ(replayed.clock, recorded.clock);
  EXPECT_EQ(replayed.fast, recorded.fast);
  EXPECT_EQ(replayed.elapsed, recorded.elapsed);
  EXPECT_TRUE(replayed.screen == recorded.screen);
  ASSERT_EQ(observed.size(), tape.size());
  for (size_t i = 0; i < tape.size(); ++i) {
    EXPECT_EQ(observed[i].kind, tape[i].kind) << i;
    EXPECT_EQ(observed[i].wait, tape[i].wait) << i;
    EXPECT_EQ(observed[i].time, tape[i].time) << i;
  }
  platform::headless::startForTests();
}

}  // namespace
