// The sound cues: the click, the error buzz, the gunfire noises and the
// speaker's idle, off and pause states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/sound_cues.h"
#include "sound/cues.h"
#include "sound/speaker.h"
#include "tests/support/dialog_fixture.h"

namespace {

// Plays the sound cues on a headless machine and judges them by three things: the low bits of port
// 61, the clocks that pass, and the timer state left behind. A hook called from the timer
// callbacks samples the port into a shared vector, because a cue that waits has already closed the
// gate when it returns. The cue flags are globals, so the fixture clears them around each test.
std::vector<uint8_t> speakerDuringTicks;
void recordSpeaker() { speakerDuringTicks.push_back(platform::readPort61()); }

class SoundCuesTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    cues.broadside = 0;
    cues.whistle = 0;
    cues.speakerPaused = 0;
    speakerDuringTicks.clear();
  }
  // Clears the ticking flag before the hook, the reverse of watchSpeaker, so ticking is not left
  // on without a hook. A noise timer left by a test that stopped early is removed before the base
  // fixture tears down.
  void TearDown() override {
    timer.battleTicking = 0;
    timer.battleTickHook = nullptr;
    cues.broadside = 0;
    cues.whistle = 0;
    if (noiseTimerActive()) removeNoiseTimer();
    Fixture::TearDown();
  }
  // Every timer callback looks at the speaker gate.
  static void watchSpeaker() {
    timer.battleTickHook = recordSpeaker;
    timer.battleTicking = 1;
  }
  // Both low bits must be set, the timer 2 gate and the speaker data bit: a port value ending in
  // binary 01 or 10 counts as off.
  static bool speakerOn() { return (platform::readPort61() & 3) == 3; }
};

TEST_F(SoundCuesTest, ClickToneSoundsUntilTheNextClockTickThenStops) {
  platform::headless::advanceTicks(3);
  watchSpeaker();
  uint32_t start = readClock();
  clickTone();
  EXPECT_EQ(readClock(), start + 1);
  ASSERT_FALSE(speakerDuringTicks.empty());
  EXPECT_EQ(speakerDuringTicks.front() & 3, 3);  // sounding while it waits
  EXPECT_FALSE(speakerOn());
}

TEST_F(SoundCuesTest, ClickToneGivesWayToAWhistleWithoutWaiting) {
  cues.whistle = 5;
  playNote(300, 1);
  uint64_t before = platform::elapsedClocks();
  clickTone();
  click();
  // Equal clocks prove that neither call waited, since a sounded click would have run to the next
  // tick.
  EXPECT_EQ(platform::elapsedClocks(), before);
  EXPECT_TRUE(speakerOn());  // the whistle's tone is untouched
}

TEST_F(SoundCuesTest, ClickKeepsTheArrowAndIsSilentDuringABroadside) {
  dialogtest::fillScreen(9);
  showPointer(20, 30);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  click();
  EXPECT_EQ(pointer.pointerVisible, 1);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  cues.broadside = 1;
  uint64_t at = platform::elapsedClocks();
  click();
  errorBuzz();
  EXPECT_EQ(platform::elapsedClocks(), at);
}

TEST_F(SoundCuesTest, ErrorBuzzIsANoiseOfFourCallbacksWithTheTickerInstalled) {
  // With the ticker taken out first, timerInstalled can be 1 afterwards only if the buzz put it
  // back.
  removeTicker();
  showPointer(20, 30);
  uint32_t before = timer.fastTicks;
  errorBuzz();
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_EQ(timer.toneDone, 1);
  EXPECT_EQ(timer.fastTicks - before, 4u);
  EXPECT_EQ(speaker.requestBottom, 500);
  EXPECT_EQ(speaker.requestTop, 2000);
  EXPECT_FALSE(speakerOn());
  EXPECT_EQ(pointer.pointerVisible, 1);
}

TEST_F(SoundCuesTest, HissAndBoomRunOnTheNoiseTimerUntilStopped) {
  startHiss();
  EXPECT_TRUE(noiseTimerActive());
  EXPECT_EQ(timer.timerInstalled, 0);
  EXPECT_TRUE(speakerOn());
  uint16_t low = 0, high = 0;
  noiseBand(&low, &high);
  EXPECT_EQ(low, 8000);
  EXPECT_EQ(high, 12000);
  startBoom();  // already running: nothing changes
  noiseBand(&low, &high);
  // The low edge tells the two noises apart: a boom would have made it 500, while 12000 is the top
  // of both.
  EXPECT_EQ(low, 8000);
  uint32_t clock = timer.clockTicks;
  platform::headless::advanceTicks(10);
  EXPECT_GE(timer.clockTicks - clock, 9u);  // the clock keeps going on the noise timer
  stopNoise();
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_FALSE(speakerOn());
  stopNoise();  // nothing to stop
  EXPECT_EQ(timer.timerInstalled, 1);
  startBoom();
  noiseBand(&low, &high);
  EXPECT_EQ(low, 500);
  EXPECT_EQ(high, 12000);
  stopNoise();
}

TEST_F(SoundCuesTest, StoppingTheGunNoiseLeavesARunningWhistleSounding) {
  startBoom();
  // Set while the boom holds the gate open; with whistle at 0 the same stopNoise closes it, as the
  // hiss test shows.
  cues.whistle = 7;
  stopNoise();
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_TRUE(speakerOn());  // the gate stays open for the whistle's next note
}

TEST_F(SoundCuesTest, IdleSpeakerStaysOpenOnlyForARunningEffect) {
  playNote(500, 1);
  speakerIdle();
  EXPECT_FALSE(speakerOn());
  cues.whistle = 1;
  // The gate is closed by now, so this call has to reopen it, not just leave it alone.
  speakerIdle();
  EXPECT_TRUE(speakerOn());
  cues.whistle = 0;
  speakerOff();
  EXPECT_FALSE(speakerOn());
}

TEST_F(SoundCuesTest, SpeakerPauseSilencesAndGivesBackThePortByte) {
  playNote(500, 1);
  uint8_t sounding = platform::readPort61();
  toggleSpeakerPause();
  EXPECT_EQ(cues.speakerPaused, 1);
  EXPECT_EQ(cues.savedSpeakerPort, sounding);
  // Only the two low bits drop: 0x33 would become 0x30, the other six staying as they were.
  EXPECT_EQ(platform::readPort61(), uint8_t(sounding & ~3));
  toggleSpeakerPause();
  EXPECT_EQ(cues.speakerPaused, 0);
  EXPECT_EQ(platform::readPort61(), sounding);
}

}  // namespace
