// The browser's clock for the game, driven by a page of our own: virtual real
// time, a sleep that overshoots as the browser's timers do, and a game loop
// paced like the battle's (a cycle every millisecond, a read of the keyboard in
// each, the timer's tick every 65,536 clocks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/web/wake_clock.h"

namespace {

using platform::kPitHz;
using namespace platform::web;

constexpr uint64_t kCycle = kPitHz / 1000;
constexpr uint64_t kTick = 65536;
constexpr uint64_t kOvershoot = kPitHz / 400;  // the browser's timers wake late

struct Page {
  uint64_t real = 0;
  WakeClock wake;
  int sleeps = 0;
  bool aheadOfReal = false;
  bool sleptBehind = false;

  uint64_t timerDue() const { return (wake.clock / kTick + 1) * kTick; }

  // One pump of the back end, as the browser's does it.
  void pump(uint64_t nextDue, bool mayWait) {
    if (wakeClockLooks(wake, nextDue, mayWait)) wake.lastReal = real;
    bool caughtUp = wakeClockPump(wake, nextDue, mayWait);
    aheadOfReal = aheadOfReal || wake.clock > real;
    if (!caughtUp || !mayWait) return;
    uint64_t wakeAt = wakeClockWakeAt(wake, nextDue);
    if (wakeAt <= real) return;
    sleptBehind = sleptBehind || wake.clock != real;
    real = wakeAt + kOvershoot;
    wakeClockSlept(wake, real);
    ++sleeps;
  }

  // The game's pacing: pumps until the clock reaches due.
  void pumpUntil(uint64_t due) {
    while (wake.clock < due) pump(std::min(timerDue(), due), true);
  }

  // A read of input: a pump that never sleeps; the game's work takes real time.
  void read(uint64_t workClocks) {
    pump(timerDue(), false);
    real += workClocks;
  }
};

// The battle's loop: the clock each cycle began at (its sounds' time). Now and
// then a pump knows no moment ahead of the clock (as one inside the timer's
// handler); and like the battle, the loop drops the cycles of a long stop.
int resyncs = 0;
std::vector<uint64_t> playCycles(Page& page, int cycles, uint64_t workClocks) {
  std::vector<uint64_t> began;
  uint64_t due = page.wake.clock;
  for (int i = 0; i < cycles; ++i) {
    began.push_back(page.wake.clock);
    page.read(workClocks);
    if (i % 27 == 26) page.pump(page.wake.clock, true);
    due += kCycle;
    page.pumpUntil(due);
    if (page.wake.clock > due + 50 * kCycle) {
      due = page.wake.clock;
      ++resyncs;
    }
  }
  return began;
}

TEST(WakeClock, EachCycleRunsAtItsOwnTimeThoughTheGameIsWokenAboutOnceAFrame) {
  Page page;
  page.real = page.wake.lastReal = 5 * kPitHz;
  page.wake.clock = page.real;
  resyncs = 0;
  std::vector<uint64_t> began = playCycles(page, 1000, 20);
  for (size_t i = 0; i < began.size(); ++i) {
    ASSERT_EQ(began[i], 5 * kPitHz + i * kCycle) << "cycle " << i << " began off its time";
  }
  EXPECT_EQ(resyncs, 0);
  // A thousand cycles, but a wake a frame (the last second's worth, give or take one).
  EXPECT_GE(page.sleeps, 50);
  EXPECT_LE(page.sleeps, 61);
  EXPECT_FALSE(page.aheadOfReal) << "the game's clock ran ahead of real time";
  EXPECT_FALSE(page.sleptBehind) << "the game slept while behind real time";
}

TEST(WakeClock, WhileTheScreenStandsStillTheGameIsWokenHalfAsOften) {
  Page page;
  page.real = page.wake.lastReal = 5 * kPitHz;
  page.wake.clock = page.real;
  page.wake.screenStill = true;
  std::vector<uint64_t> began = playCycles(page, 1000, 20);
  for (size_t i = 0; i < began.size(); ++i) ASSERT_EQ(began[i], 5 * kPitHz + i * kCycle) << "cycle " << i;
  EXPECT_GE(page.sleeps, 25);
  EXPECT_LE(page.sleeps, 31);
  EXPECT_FALSE(page.aheadOfReal);
  // A gamepad is read only at a wake: with one there, every frame.
  page.wake.padConnected = true;
  page.sleeps = 0;
  playCycles(page, 1000, 20);
  EXPECT_GE(page.sleeps, 50);
}

TEST(WakeClock, AWaitWithNothingDueSoonIsPlainRealTime) {
  Page page;
  page.real = page.wake.lastReal = kPitHz;
  page.wake.clock = page.real;
  page.wake.lastYield = page.real - kPitHz;
  uint64_t due = page.timerDue();
  page.pump(due, true);
  EXPECT_EQ(page.sleeps, 1);
  EXPECT_EQ(page.real, due + kOvershoot) << "a wait for the tick sleeps until the tick";
  // Woken late, the pump steps to the tick first (its handler runs at its own
  // time); the next, with the next tick far off, is at real time again.
  page.pump(page.timerDue(), true);
  EXPECT_EQ(page.wake.clock, due);
  EXPECT_EQ(page.sleeps, 1) << "a pump behind real time slept";
  ASSERT_TRUE(wakeClockLooks(page.wake, page.timerDue(), true));
  EXPECT_TRUE(wakeClockPump(page.wake, page.timerDue(), true));
  EXPECT_EQ(page.wake.clock, page.real);
}

TEST(WakeClock, ReadsBehindRealTimeStillMoveTheClockOnAndStayBehindIt) {
  Page page;
  page.real = page.wake.lastReal = kPitHz;
  page.wake.clock = page.real;
  page.wake.lastYield = page.real;
  // A cycle due now sleeps a frame; the wake finds the game 16 ms behind.
  page.pumpUntil(page.wake.clock + kCycle);
  ASSERT_GT(page.wake.behind, 10 * kCycle);
  // A loop of reads alone (as the joystick's calibration): the clock goes on
  // with real time, never past it, and the loop ends.
  uint64_t until = page.wake.clock + 50 * kCycle;
  int reads = 0;
  while (page.wake.clock < until && reads < 100000) {
    page.read(kCycle / 10);
    ++reads;
  }
  EXPECT_LT(reads, 100000) << "a loop of reads behind real time never moved the clock";
  EXPECT_FALSE(page.aheadOfReal);
  EXPECT_GT(page.wake.behind, 0u) << "reads made up the time the steps are for";
}

TEST(WakeClock, AGameSlowerThanRealTimeGoesOnBehindItNeverAhead) {
  Page page;
  page.real = page.wake.lastReal = kPitHz;
  page.wake.clock = page.real;
  // Each cycle's work takes two milliseconds: it never catches up, and it never
  // sleeps; each cycle begins no sooner than it is due.
  std::vector<uint64_t> began = playCycles(page, 200, 2 * kCycle);
  for (size_t i = 0; i < began.size(); ++i) ASSERT_GE(began[i], kPitHz + i * kCycle) << "cycle " << i;
  EXPECT_FALSE(page.aheadOfReal);
  EXPECT_LE(page.sleeps, 1);
}

}  // namespace
