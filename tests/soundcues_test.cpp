// The sound cues: the click, the error buzz, the gunfire noises and the
// speaker's idle, off and pause states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/sound_cues.h"
#include "dialog_fixture.h"
#include "sound/speaker.h"

namespace {

// Checks the cues through global flags and timer counters, reading the speaker gate from port 61
// before, during and after a call. Samples taken during a call come from a battle tick hook that
// appends to the vector below, which a test must switch on with watchSpeaker before it starts the
// cue. Set-up and teardown both reset the shared flags, so that one test's whistle or broadside
// cannot silence the next test's click.
std::vector<uint8_t> speakerDuringTicks;
void recordSpeaker() { speakerDuringTicks.push_back(platform::readPort61()); }

class SoundCuesTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    broadside = 0;
    whistle = 0;
    speakerPaused = 0;
    speakerDuringTicks.clear();
  }
  void TearDown() override {
    battleTicking = 0;
    battleTickHook = nullptr;
    broadside = 0;
    whistle = 0;
    if (noiseTimerActive()) removeNoiseTimer();
    Fixture::TearDown();
  }
  // Every timer callback looks at the speaker gate.
  static void watchSpeaker() {
    // The hook goes in before ticking is enabled, so a callback arriving between the two lines
    // finds it in place.
    battleTickHook = recordSpeaker;
    battleTicking = 1;
  }
  static bool speakerOn() { return (platform::readPort61() & 3) == 3; }
};

TEST_F(SoundCuesTest, ClickToneSoundsUntilTheNextClockTickThenStops) {
  platform::headless::advanceTicks(3);
  watchSpeaker();
  uint32_t start = readClock();
  clickTone();
  // Exactly one tick passes: from a start of 3, for example, the click would return at 4.
  EXPECT_EQ(readClock(), start + 1);
  // Guards front() below, which is undefined on an empty vector; ASSERT leaves the test here if no
  // callback ran.
  ASSERT_FALSE(speakerDuringTicks.empty());
  EXPECT_EQ(speakerDuringTicks.front() & 3, 3);  // sounding while it waits
  EXPECT_FALSE(speakerOn());
}

TEST_F(SoundCuesTest, ClickToneGivesWayToAWhistleWithoutWaiting) {
  whistle = 5;
  playNote(300, 1);
  uint64_t before = platform::elapsedClocks();
  clickTone();
  click();
  EXPECT_EQ(platform::elapsedClocks(), before);
  EXPECT_TRUE(speakerOn());  // the whistle's tone is untouched
}

TEST_F(SoundCuesTest, ClickKeepsTheArrowAndIsSilentDuringABroadside) {
  dialogtest::fillScreen(9);
  showPointer(20, 30);
  uint8_t before[platform::kScreenBytes];
  // Copied after the arrow is drawn, so the later comparison also fails if click() leaves the
  // arrow missing or its pixels changed. The array's sizeof covers the full screen.
  std::memcpy(before, platform::screen, sizeof before);
  click();
  EXPECT_EQ(pointerVisible, 1);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  broadside = 1;
  uint64_t at = platform::elapsedClocks();
  click();
  errorBuzz();
  EXPECT_EQ(platform::elapsedClocks(), at);
}

TEST_F(SoundCuesTest, ErrorBuzzIsANoiseOfFourCallbacksWithTheTickerInstalled) {
  removeTicker();
  showPointer(20, 30);
  uint32_t before = fastTicks;
  errorBuzz();
  EXPECT_EQ(timerInstalled, 1);
  EXPECT_EQ(toneDone, 1);
  // The unsigned difference stays right even if the counter wraps between the two readings.
  EXPECT_EQ(fastTicks - before, 4u);
  EXPECT_EQ(requestBottom, 500);
  EXPECT_EQ(requestTop, 2000);
  EXPECT_FALSE(speakerOn());
  EXPECT_EQ(pointerVisible, 1);
}

TEST_F(SoundCuesTest, HissAndBoomRunOnTheNoiseTimerUntilStopped) {
  startHiss();
  EXPECT_TRUE(noiseTimerActive());
  // The noise timer takes the place of the normal ticker, so the two flags swap here and swap back
  // after stopNoise.
  EXPECT_EQ(timerInstalled, 0);
  EXPECT_TRUE(speakerOn());
  uint16_t low = 0, high = 0;
  noiseBand(&low, &high);
  EXPECT_EQ(low, 8000);
  EXPECT_EQ(high, 12000);
  startBoom();  // already running: nothing changes
  noiseBand(&low, &high);
  EXPECT_EQ(low, 8000);
  uint32_t clock = clockTicks;
  platform::headless::advanceTicks(10);
  // One tick of slack is allowed, so 9 or more of the 10 must be counted.
  EXPECT_GE(clockTicks - clock, 9u);  // the clock keeps going on the noise timer
  stopNoise();
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(timerInstalled, 1);
  EXPECT_FALSE(speakerOn());
  stopNoise();  // nothing to stop
  EXPECT_EQ(timerInstalled, 1);
  // Once the hiss has been stopped a boom can start, and its own low edge of 500 shows that no
  // band is carried over.
  startBoom();
  noiseBand(&low, &high);
  EXPECT_EQ(low, 500);
  EXPECT_EQ(high, 12000);
  stopNoise();
}

TEST_F(SoundCuesTest, StoppingTheGunNoiseLeavesARunningWhistleSounding) {
  startBoom();
  whistle = 7;
  stopNoise();
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(timerInstalled, 1);
  EXPECT_TRUE(speakerOn());  // the gate stays open for the whistle's next note
}

TEST_F(SoundCuesTest, IdleSpeakerStaysOpenOnlyForARunningEffect) {
  playNote(500, 1);
  speakerIdle();
  EXPECT_FALSE(speakerOn());
  whistle = 1;
  speakerIdle();
  EXPECT_TRUE(speakerOn());
  whistle = 0;
  // The whistle is cleared first, so this checks the plain case with no effect running.
  speakerOff();
  EXPECT_FALSE(speakerOn());
}

TEST_F(SoundCuesTest, SpeakerPauseSilencesAndGivesBackThePortByte) {
  playNote(500, 1);
  uint8_t sounding = platform::readPort61();
  toggleSpeakerPause();
  EXPECT_EQ(speakerPaused, 1);
  // The whole byte is saved, not just the gate bits, which lets the second toggle restore exactly
  // what was there.
  EXPECT_EQ(savedSpeakerPort, sounding);
  EXPECT_EQ(platform::readPort61(), uint8_t(sounding & ~3));
  toggleSpeakerPause();
  EXPECT_EQ(speakerPaused, 0);
  EXPECT_EQ(platform::readPort61(), sounding);
}

}  // namespace
