// The battle as heard: one shot (the hiss of the flame, the boom whose band
// narrows as the ball falls, silence after), the opening tones and the
// incoming whistle, rendered from the speaker writes as 48 kHz samples.
#include <cmath>
#include <complex>

#include "tests/battle/battle_fixture.h"
#include "tests/support/sound_analysis_helpers.h"

namespace battletest {
namespace {

using soundtest::kRate;
using soundtest::peak;
using soundtest::slice;

double secondsNow() { return double(platform::elapsedClocks()) / double(platform::kPitHz); }

// Where the power of a noise lies: the power-weighted mean frequency and the
// spread about it, over 4,096-sample windows (Hann) below 16 kHz.
struct Spectrum {
  double centreHz = 0, spreadHz = 0;
};

Spectrum spectrumOf(const std::vector<float>& s) {
  constexpr size_t n = 4096;
  std::vector<double> power(n / 2, 0.0);
  for (size_t start = 0; start + n <= s.size(); start += n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = s[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
    soundtest::fourierTransform(a);
    for (size_t k = 0; k < n / 2; ++k) power[k] += std::norm(a[k]);
  }
  double total = 0, weighted = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    double hz = double(k) * kRate / double(n);
    if (hz > 16000) break;
    total += power[k];
    weighted += power[k] * hz;
  }
  Spectrum out;
  if (total == 0) return out;
  out.centreHz = weighted / total;
  double variance = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    double hz = double(k) * kRate / double(n);
    if (hz > 16000) break;
    variance += power[k] * (hz - out.centreHz) * (hz - out.centreHz);
  }
  out.spreadHz = std::sqrt(variance / total);
  return out;
}

std::function<void()>& tickWatch() {
  static std::function<void()> watch;
  return watch;
}
void watchedTick() {
  battleTick();
  tickWatch()();
}

TEST_F(BattleTest, OneShotHissesThenBoomsWithANarrowingBandThenFallsSilent) {
  voyage.elevation = 20;  // arc 4: one of the longest descents
  voyage.gunState[voyage.selectedGun] = kGunLoaded;
  double fired = 0, launched = 0, descentStarts = 0, fourthDescent = 0, landed = 0;
  // Watched on every timer callback, beside the battle's tick.
  tickWatch() = [&] {
    double now = secondsNow();
    if (!fired && battle.flameActive) fired = now;
    if (!launched && battle.launchRequest) launched = now;
    if (!descentStarts && battle.descending) descentStarts = now;
    if (!fourthDescent && battle.descentCount >= 4) fourthDescent = now;
    if (launched && !landed && !battle.ballInFlight && !battle.launchRequest) landed = now;
  };
  probes()["aim"] = [] {
    battle.distance = 20;
    timer.battleTickHook = watchedTick;
  };
  // After the opening tones: fire, then let the shot fly.
  play(20, "probe aim\nwait 130\n" + clickAt(54, 172) + "wait 150\n");
  std::vector<float> sound;
  platform::headless::renderSoundTo(sound);
  ASSERT_GT(landed, 0);

  // From its first tick to its last the flame burns 72 more ticks, paced by the
  // noise timer (about 37 a second).
  EXPECT_NEAR(launched - fired, 72 / 36.99, 0.01);
  EXPECT_LT(peak(slice(sound, fired - 0.5, fired - 0.01)), 0.01) << "quiet before the shot";
  Spectrum hiss = spectrumOf(slice(sound, fired + 0.1, launched - 0.05));
  Spectrum boom = spectrumOf(slice(sound, launched + 0.05, descentStarts));
  Spectrum falling = spectrumOf(slice(sound, fourthDescent, landed));
  EXPECT_GT(hiss.centreHz, 8000);
  EXPECT_LT(hiss.centreHz, 12500);
  EXPECT_LT(hiss.spreadHz, boom.spreadHz) << "the hiss is a narrow high band, the boom a wide one";
  EXPECT_GT(boom.centreHz, 4500);
  EXPECT_LT(boom.centreHz, 8000);
  EXPECT_LT(falling.centreHz, boom.centreHz * 0.85) << "the band falls with the ball";
  EXPECT_LT(falling.spreadHz, boom.spreadHz * 0.85) << "and narrows";
  EXPECT_GT(peak(slice(sound, launched + 0.05, landed - 0.01)), 0.1);
  EXPECT_LT(peak(slice(sound, landed + 0.01, landed + 1.0)), 0.01) << "silence after the flight";
}

TEST_F(BattleTest, TheOpeningTonesAreDivisors201Then142Then201ThenSilence) {
  double start = secondsNow();
  play(20, "wait 130\n");
  std::vector<float> sound;
  platform::headless::renderSoundTo(sound);
  const double tone = 36 / 18.2065;
  double low = 1193182.0 / 201, high = 1193182.0 / 142;
  EXPECT_NEAR(soundtest::zeroCrossingHz(slice(sound, start + 0.2, start + tone - 0.2)), low, low * 0.005);
  EXPECT_NEAR(soundtest::zeroCrossingHz(slice(sound, start + tone + 0.2, start + 2 * tone - 0.2)), high, high * 0.005);
  EXPECT_NEAR(soundtest::zeroCrossingHz(slice(sound, start + 2 * tone + 0.2, start + 3 * tone - 0.2)), low,
              low * 0.005);
  EXPECT_LT(peak(slice(sound, start + 3 * tone + 0.1, start + 6.5)), 0.01);
}

TEST_F(BattleTest, TheIncomingWhistleFallsFromAbout5955To1100Hz) {
  setUpBattle(20);
  hidePointer();
  timer.battleTickHook = battleTick;
  double started = secondsNow();
  cues.whistle = 1;
  while (!battle.ownHitRequest) platform::pump();
  double arrived = secondsNow();
  platform::headless::advanceTicks(10);
  std::vector<float> sound;
  platform::headless::renderSoundTo(sound);
  EXPECT_NEAR(arrived - started, 108 / 36.41, 0.05);
  EXPECT_NEAR(soundtest::zeroCrossingHz(slice(sound, started + 0.03, started + 0.08)), 5955, 150);
  EXPECT_NEAR(soundtest::zeroCrossingHz(slice(sound, arrived - 0.05, arrived - 0.005)), 1120, 60);
  EXPECT_LT(peak(slice(sound, arrived + 0.02, arrived + 0.4)), 0.01);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(BattleTest, AWhistleEndingUnderTheFleeQuestionLeavesTheSpeakerSilentAfterNay) {
  bool silentAfter = false;
  int16_t hits = -1;
  probes()["incoming"] = [] { cues.whistle = 1; };
  probes()["after"] = [&] {
    silentAfter = (platform::readPort61() & 3) == 0;
    hits = voyage.hullDamage;
  };
  // After the opening tones; the question stays open past the whistle's end.
  play(57,
       "wait 130\nprobe incoming\n" + clickAt(8, 178) + "wait 80\n" + answerLast() + "wait 15\nprobe after\nwait 20\n");
  EXPECT_TRUE(silentAfter) << "no tone left sounding";
  EXPECT_EQ(hits, 1) << "the ball arrived all the same";
}

}  // namespace
}  // namespace battletest
