/*
 * Runs the game's timer, clock and speaker code on a headless machine whose time moves when it is
 * pumped, so callbacks can be counted exactly instead of measured. The timer tests start from a
 * fresh machine and reset state, install a hook, let PIT clocks pass, and then read the counters
 * in the shared timer structure. The speaker tests call the arithmetic directly, or swap in a back
 * end that records each write so that its order can be checked. Misuse that must stop the program
 * is tried in death tests, whose child process keeps the damage away from later checks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "sound/speaker.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    resetForTests();
  }
};

// Runs pumps until the machine has run for the given PIT clocks.
void runClocks(uint64_t clocks) {
  // The end is an absolute count, and the loop stops at the first pump that reaches it. A pump may
  // overshoot a little, which is why the rate checks allow a tolerance.
  uint64_t until = platform::elapsedClocks() + clocks;
  while (platform::elapsedClocks() < until) platform::pump();
}

TEST_F(TimerTest, StandardHookRunsTheCallbackAt36HzAndTheClockAtHalfThat) {
  installTicker();
  EXPECT_EQ(timer.clockSource, &timer.clockTicks);
  // 119,318,200 clocks, which should give about 3641 callbacks and half as many clock ticks.
  runClocks(uint64_t(platform::kPitHz) * 100);  // 100 s
  // 1,193,182 / 32,768 = 36.4129 callbacks a second.
  EXPECT_NEAR(double(timer.fastTicks) / 100.0, 36.4129, 0.02);
  // The clock moves on every second callback, so an odd number of callbacks leaves the two counts
  // half a tick apart.
  EXPECT_NEAR(double(timer.clockTicks), double(timer.fastTicks) / 2, 1.0);
  // The BIOS time of day keeps its own pace meanwhile.
  EXPECT_NEAR(double(*platform::biosTickCount()) / 100.0, 18.2065, 0.02);
}

TEST_F(TimerTest, ClockReadsTheBiosCountUntilTheHookIsIn) {
  // The BIOS count moves once in 65,536 clocks; the extra 10 put the machine just past the fifth
  // tick.
  runClocks(65536 * 5 + 10);
  EXPECT_TRUE(clockIsValid());
  EXPECT_EQ(readClock(), 5u);
  installTicker();
  // The clock falls from 5 to 0 because the source changes here, so a time read before the hook
  // goes in can't be compared with one read after it.
  EXPECT_EQ(readClock(), 0u);
  removeTicker();
  EXPECT_EQ(timer.clockSource, &timer.clockTicks);  // stays on the game's clock for good
}

TEST_F(TimerTest, OnlyTheLastOfThreeKeysBetweenTwoClockTicksIsKept) {
  installTicker();
  platform::headless::pressKey("a");
  platform::headless::pressKey("b");
  platform::headless::pressKey("c");
  // Nothing is pumped between the three presses, so all of them wait when the next clock tick
  // collects the keys.
  uint32_t start = timer.clockTicks;
  while (timer.clockTicks == start) platform::pump();
  EXPECT_EQ(timer.keyReady, 1);
  EXPECT_EQ(timer.lastKey & 0xFF, 'c');
  // The tick empties the BIOS buffer, so "a" and "b" are lost and do not turn up at later ticks.
  EXPECT_FALSE(platform::biosKeyWaiting());
}

TEST_F(TimerTest, NoiseBurstOfFourFastTicksEndsFourCallbacksLater) {
  installTicker();
  uint32_t start = timer.fastTicks;
  noiseBurst(500, 2000, 4);
  // noiseBurst returns only when the burst is over, so the difference is its exact length in
  // callbacks.
  EXPECT_EQ(timer.fastTicks - start, 4u);
  EXPECT_EQ(timer.toneDone, 1);
  EXPECT_EQ(platform::readPort61() & 3, 0);  // the noise always ends with the gate off
}

TEST_F(TimerTest, NoiseBurstEndsAtOnceWhenQuitIsRaised) {
  installTicker();
  quitFlag = 1;
  uint32_t start = timer.fastTicks;
  noiseBurst(500, 2000, 100);
  // Without the quit check this burst would hold the program for 100 callbacks, about 2.7 seconds.
  EXPECT_EQ(timer.fastTicks, start);
}

TEST_F(TimerTest, NoiseTimerKeepsTheCallbackNearItsRateAndShiftsItsBand) {
  installTicker();
  removeTicker();
  installNoiseTimer(500, 12000);
  EXPECT_TRUE(noiseTimerActive());
  // The amounts are signed and added to the two edges separately: 500 + 100 and 12000 - 1000.
  shiftNoiseBand(100, -1000);
  uint16_t low, high;
  noiseBand(&low, &high);
  EXPECT_EQ(low, 600);
  EXPECT_EQ(high, 11000);
  uint32_t start = timer.fastTicks;
  runClocks(uint64_t(platform::kPitHz) * 10);
  // The noise timer runs slightly faster than the ticker's 36.41 a second; the tolerance is narrow
  // enough to tell the two apart.
  EXPECT_NEAR(double(timer.fastTicks - start) / 10.0, 36.99, 0.05);
  removeNoiseTimer();
  EXPECT_FALSE(noiseTimerActive());
  installTicker();
  EXPECT_EQ(timer.timerInstalled, 1);
}

TEST_F(TimerTest, InstallingTheTickerWhileTheNoiseTimerRunsIsAnAssertion) {
  EXPECT_EXIT(
      {
        installNoiseTimer(500, 12000);
        installTicker();
      },
      ::testing::ExitedWithCode(1), "Assertion failed: file battle, line");
}

TEST_F(TimerTest, ExitRoutinesTakeTheHookOut) {
  installTicker();
  EXPECT_EQ(timer.timerInstalled, 1);
  platform::runExitRoutines();
  EXPECT_EQ(timer.timerInstalled, 0);
}

// The five values agree with adding 0x9248 in 16 bits and rotating right by 3: 0x1249 + 0x9248 =
// 0xA491, which rotates to 0x3492.
TEST(Speaker, NoiseGeneratorFromStateZero) {
  speaker.noiseState = 0;
  const uint16_t expected[] = {0x1249, 0x3492, 0x58DB, 0x7D64, 0x81F5};
  for (uint16_t value : expected) EXPECT_EQ(nextNoise(), value);
}

// The divisor is 1,193,182 / hz rounded down. At 18 Hz that is 66,287, too big for 16 bits, so the
// answer is 0, as it is for 0 Hz.
TEST(Speaker, ToneDivisor) {
  struct Case {
    uint16_t hz, divisor;
  } cases[] = {{0, 0}, {18, 0}, {19, 62799}, {1000, 1193}, {5936, 201}};
  for (auto c : cases) EXPECT_EQ(toneDivisor(c.hz), c.divisor) << c.hz;
}

TEST(Speaker, BandPickStaysInTheBand) {
  speaker.bandBottom = 700;
  speaker.bandTop = 700;
  EXPECT_EQ(bandPick(0xFFFF), 700);
  speaker.bandBottom = 500;
  speaker.bandTop = 2000;
  EXPECT_EQ(bandPick(0), 500);
  // 1500 * 0xFFFF >> 16 is 1499, so the highest pick is 1999 and the top edge itself is not
  // reached.
  EXPECT_EQ(bandPick(0xFFFF), 500 + (1500u * 0xFFFF >> 16));
  EXPECT_LT(bandPick(0xFFFF), 2000);
}

}  // namespace

namespace {

using TimerReviewTest = TimerTest;

TEST_F(TimerReviewTest, InstallingTheTickerAgainOffTheGameClockIsAnAssertion) {
  installTicker();
  installTicker();  // already in, on the game's clock: nothing happens
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_EXIT(
      {
        timer.clockSource = platform::biosTickCount();
        installTicker();
      },
      ::testing::ExitedWithCode(1), "Assertion failed: file battle, line");
}

TEST_F(TimerReviewTest, BattleTickRunsOnEveryCallbackOnlyWhileBattleTicking) {
  // Static, so the hook can count without capturing anything; it is cleared by hand because it
  // outlives the test body.
  static int battleTicks;
  battleTicks = 0;
  timer.battleTickHook = [] { ++battleTicks; };
  installTicker();
  uint32_t start = timer.fastTicks;
  while (timer.fastTicks - start < 6) platform::pump();
  EXPECT_EQ(battleTicks, 0);
  timer.battleTicking = 1;
  start = timer.fastTicks;
  while (timer.fastTicks - start < 6) platform::pump();
  EXPECT_EQ(battleTicks, 6);
}

// Every speaker write, as the machine hands it to the back end.
std::vector<platform::SpeakerEvent> speakerWrites;

// The list is at file level because the recording lambda captures nothing. The back end stays
// replaced until the headless machine is started again, which both users do at their end.
void captureSpeakerWrites() {
  speakerWrites.clear();
  platform::Backend b = platform::nullBackend();
  b.speaker = [](const platform::SpeakerEvent& e) { speakerWrites.push_back(e); };
  platform::setBackend(b);
}

TEST_F(TimerReviewTest, NoiseWithToneDoneAlreadyRaisedWritesOneDivisorAndStops) {
  captureSpeakerWrites();
  // The flag is up before the call, yet one divisor is still written, so the flag is looked at
  // after the write.
  timer.toneDone = 1;
  speaker.requestBottom = 500;
  speaker.requestTop = 2000;
  noiseUntilDone();
  std::vector<uint8_t> divisorBytes;
  for (const auto& e : speakerWrites) {
    if (e.kind == platform::SpeakerEvent::channel2) divisorBytes.push_back(uint8_t(e.a));
  }
  // The first pick from state 0: 0x1249 in the band 500..2000.
  uint16_t expected = uint16_t(1193182u / (500 + ((1500u * 0x1249) >> 16)));
  ASSERT_EQ(divisorBytes.size(), 2u);
  // 1500 * 0x1249 >> 16 is 107, and 1,193,182 / 607 is 1965 or 0x07AD, sent as 0xAD and then 0x07.
  EXPECT_EQ(divisorBytes[0] | divisorBytes[1] << 8, expected);
  ASSERT_FALSE(speakerWrites.empty());
  EXPECT_EQ(speakerWrites.front().kind, platform::SpeakerEvent::pitMode);
  EXPECT_EQ(speakerWrites.front().a, 0xB6);
  EXPECT_EQ(speakerWrites.back().kind, platform::SpeakerEvent::port61);
  EXPECT_EQ(speakerWrites.back().a & 3, 0);  // ends with the gate off
  platform::headless::startForTests();
}

TEST_F(TimerReviewTest, NoteStartWritesGateModeThenCountLowHigh) {
  captureSpeakerWrites();
  playNote(0x1234, 1);
  playNote(0x0567, 2);
  playNote(0, 3);
  using K = platform::SpeakerEvent;
  // Command 1 opens the gate and sets the mode before the count, command 2 sends a count alone,
  // and command 3 closes the gate without one. Only the two low bits of port 61 change between
  // 0x23 and 0x20.
  struct Write {
    K::Kind kind;
    uint16_t value;
  } expected[] = {{K::port61, 0x23},   {K::pitMode, 0xB6},  {K::channel2, 0x34}, {K::channel2, 0x12},
                  {K::channel2, 0x67}, {K::channel2, 0x05}, {K::port61, 0x20}};
  ASSERT_EQ(speakerWrites.size(), std::size(expected));
  for (size_t i = 0; i < speakerWrites.size(); ++i) {
    EXPECT_EQ(speakerWrites[i].kind, expected[i].kind) << i;
    EXPECT_EQ(speakerWrites[i].a, expected[i].value) << i;
  }
  platform::headless::startForTests();
}

TEST_F(TimerReviewTest, BadNoteCommandStopsTheProgramWithItsMessage) {
  // The neighbours of the valid range 1 to 3, and a negative number to show that the sign is
  // printed.
  for (int16_t command : {0, 4, -2}) {
    SCOPED_TRACE(command);
    // The message goes to the standard output; the death test reads the error stream.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          playNote(100, command);
        },
        ::testing::ExitedWithCode(1), "^Bad command in playNote: " + std::to_string(command) + "\n$");
  }
}

}  // namespace
