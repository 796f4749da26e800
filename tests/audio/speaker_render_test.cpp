// The speaker renderer: pitch, gate, silence of ultrasonic counts, the noise
// timer's band, band limiting, DC removal, and the WAV file it is written to.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/speaker_render.h"
#include "audio/wav_writer.h"
#include "tests/support/sound_analysis_helpers.h"

namespace {

using platform::SpeakerEvent;
using platform::SpeakerRenderer;

using soundtest::kRate;
using soundtest::peak;
using soundtest::slice;
using soundtest::zeroCrossingHz;

constexpr uint64_t kSecond = platform::kPitHz;

SpeakerEvent event(uint64_t time, SpeakerEvent::Kind kind, uint16_t a, uint16_t b = 0) {
  return SpeakerEvent{time, kind, a, b};
}

// The note player's start of a tone: gate and data on, mode 3, count low then high.
void pushToneStart(SpeakerRenderer& r, uint64_t time, uint16_t divisor, uint8_t port61 = 0x03) {
  speakerRendererPush(r, event(time, SpeakerEvent::port61, port61));
  speakerRendererPush(r, event(time, SpeakerEvent::pitMode, 0xB6));
  speakerRendererPush(r, event(time, SpeakerEvent::channel2, uint8_t(divisor)));
  speakerRendererPush(r, event(time, SpeakerEvent::channel2, uint8_t(divisor >> 8)));
}

std::vector<float> renderTone(uint16_t divisor, double seconds, uint8_t port61 = 0x03) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, divisor, port61);
  std::vector<float> out;
  speakerRendererRun(r, uint64_t(seconds * kSecond), out);
  return out;
}

double mean(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += v;
  return sum / double(s.size());
}

// Power spectrum of the first 32,768 samples under a Blackman-Harris window:
// bin k is k * rate / 32768 Hz.
std::vector<double> powerSpectrum(const std::vector<float>& s) {
  constexpr size_t n = 32768;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    double x = 2 * M_PI * double(i) / double(n);
    double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = i < s.size() ? s[i] * w : 0.0;
  }
  soundtest::fourierTransform(a);
  std::vector<double> power(n / 2);
  for (size_t k = 0; k < n / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

double bandPower(const std::vector<double>& power, double lowHz, double highHz) {
  double sum = 0;
  for (size_t k = 0; k < power.size(); ++k) {
    double hz = double(k) * kRate / 32768.0;
    if (hz >= lowHz && hz < highHz) sum += power[k];
  }
  return sum;
}

TEST(SpeakerRender, ToneOfDivisor201Is5936Hz) {
  std::vector<float> s = renderTone(201, 1.2);
  std::vector<float> settled = slice(s, 0.1, 1.1);
  EXPECT_NEAR(zeroCrossingHz(settled), 5936.2, 5936.2 * 0.01);
  // A moderate level: the square's peaks near 0.3.
  EXPECT_GT(peak(settled), 0.25);
  EXPECT_LT(peak(settled), 0.4);
}

TEST(SpeakerRender, PitchFollowsTheCount) {
  struct Case {
    uint16_t divisor;
    double hz;
  } cases[] = {{1193, 1000.15}, {142, 8402.7}, {0, 18.2065}, {65535, 18.2068}, {2711, 440.13}};
  for (const Case& c : cases) {
    std::vector<float> s = renderTone(c.divisor, 3.0);
    EXPECT_NEAR(zeroCrossingHz(slice(s, 0.2, 3.0)), c.hz, c.hz * 0.005) << "divisor " << c.divisor;
  }
}

TEST(SpeakerRender, SoundOnlyWhileGateAndDataAreBothSet) {
  struct Case {
    uint8_t port61;
    bool sounds;
  } cases[] = {{0x00, false}, {0x01, false}, {0x02, false}, {0x20, false}, {0x03, true}, {0x23, true}};
  for (const Case& c : cases) {
    std::vector<float> s = renderTone(1193, 0.5, c.port61);
    if (c.sounds) {
      EXPECT_GT(peak(s), 0.25) << "port 61h " << int(c.port61);
    } else {
      EXPECT_EQ(peak(s), 0.0) << "port 61h " << int(c.port61);
    }
  }
}

TEST(SpeakerRender, GateOffStopsTheTone) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1193);
  speakerRendererPush(r, event(kSecond / 2, SpeakerEvent::port61, 0x00));
  std::vector<float> out;
  speakerRendererRun(r, 2 * kSecond, out);
  EXPECT_GT(peak(slice(out, 0.1, 0.45)), 0.25);
  // After the click of the stop only the high-pass tail is left, then nothing.
  EXPECT_LT(peak(slice(out, 1.5, 2.0)), 1e-3);
  std::vector<float> tail = slice(out, 0.55, 2.0);
  for (size_t i = 1; i < tail.size(); ++i) ASSERT_LE(std::fabs(tail[i]), std::fabs(tail[i - 1]) + 1e-7);
}

TEST(SpeakerRender, UltrasonicCountsAreSilent) {
  for (int divisor : {1, 2, 17, 40, 59}) {
    EXPECT_EQ(peak(renderTone(uint16_t(divisor), 0.3)), 0.0) << "divisor " << divisor;
  }
  // The highest audible count still sounds.
  EXPECT_GT(peak(slice(renderTone(60, 0.3), 0.1, 0.3)), 0.1);
}

TEST(SpeakerRender, HighToneDoesNotAlias) {
  // 14,915 Hz: a naive square wave at 48 kHz folds its harmonics all over the
  // audible range; band-limited steps keep the low band empty.
  std::vector<float> s = slice(renderTone(80, 1.0), 0.2, 1.0);
  std::vector<double> power = powerSpectrum(s);
  double total = bandPower(power, 0, 24000);
  double tone = bandPower(power, 14800, 15030);
  EXPECT_GT(tone / total, 0.99);
  EXPECT_LT(bandPower(power, 20, 500) / total, 1e-9);
  EXPECT_LT(bandPower(power, 500, 13000) / total, 1e-7);
}

TEST(SpeakerRender, DcIsRemoved) {
  // An odd count holds the output high one clock longer than low: a naive
  // render would sit 0.3 / 61 above zero.
  std::vector<float> s = renderTone(61, 2.0);
  EXPECT_LT(std::fabs(mean(slice(s, 1.0, 2.0))), 1e-4);
  std::vector<float> low = renderTone(4000, 3.0);
  EXPECT_LT(std::fabs(mean(slice(low, 1.0, 3.0))), 2e-3);
}

TEST(SpeakerRender, ChangedCountTakesEffectWithoutResettingTheGate) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1193);
  // The note player's change of tone: count low then high only.
  speakerRendererPush(r, event(kSecond / 2, SpeakerEvent::channel2, uint8_t(2386)));
  speakerRendererPush(r, event(kSecond / 2, SpeakerEvent::channel2, uint8_t(2386 >> 8)));
  std::vector<float> out;
  speakerRendererRun(r, kSecond, out);
  EXPECT_NEAR(zeroCrossingHz(slice(out, 0.1, 0.49)), 1000.15, 5);
  EXPECT_NEAR(zeroCrossingHz(slice(out, 0.52, 1.0)), 500.08, 3);
}

TEST(SpeakerRender, NoiseTimerPicksPitchesFromItsGenerator) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1);  // the gate held open silently, as the gunfire sounds do
  speakerRendererPush(r, event(1000, SpeakerEvent::noiseStart, 500, 12000));
  // From state 0 the generator gives 0x1249, 0x3492, 0x58DB; the pitch is
  // low + ((range * r) >> 16), the count 1193182 / pitch.
  const uint16_t values[] = {0x1249, 0x3492, 0x58DB};
  for (int k = 0; k < 3; ++k) {
    std::vector<float> out;
    speakerRendererRun(r, 1000 + 1008 * uint64_t(k + 1) + 1, out);
    uint32_t hz = 500 + ((11500u * values[k]) >> 16);
    uint32_t expected = 1193182 / hz;
    uint32_t now = r.pendingCount ? r.pendingCount : r.count;
    EXPECT_EQ(now, expected) << "pick " << k;
  }
  // A band below 19 Hz gives count 0, the lowest tone.
  speakerRendererPush(r, event(5000, SpeakerEvent::noiseBand, 10, 12));
  std::vector<float> out;
  speakerRendererRun(r, 5000 + 2 * 1008 + 10, out);
  EXPECT_EQ(r.pendingCount ? r.pendingCount : r.count, 65536u);
}

TEST(SpeakerRender, NoiseStaysInItsBand) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1);
  speakerRendererPush(r, event(0, SpeakerEvent::noiseStart, 2000, 4000));
  std::vector<float> out;
  speakerRendererRun(r, kSecond, out);
  std::vector<double> power = powerSpectrum(slice(out, 0.1, 1.0));
  double total = bandPower(power, 0, 24000);
  // The fundamentals fill the band; the square's third harmonics land at 6-12 kHz.
  EXPECT_GT(bandPower(power, 1900, 4100) / total, 0.75);
  EXPECT_LT(bandPower(power, 20, 1500) / total, 0.03);
  EXPECT_LT(bandPower(power, 4500, 5800) / total, 0.03);
  // Stopped, the last pitch stays: the noise timer no longer changes the count.
  speakerRendererPush(r, event(kSecond, SpeakerEvent::noiseStop, 0));
  speakerRendererRun(r, kSecond + 10, out);
  uint32_t held = r.count;
  speakerRendererRun(r, kSecond + kSecond / 10, out);
  EXPECT_EQ(r.count, held);
  EXPECT_EQ(r.pendingCount, 0u);
}

TEST(SpeakerRender, ShiftedBandMovesTheNoise) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1);
  speakerRendererPush(r, event(0, SpeakerEvent::noiseStart, 8000, 12000));
  speakerRendererPush(r, event(kSecond, SpeakerEvent::noiseBand, 1000, 2000));
  std::vector<float> out;
  speakerRendererRun(r, 2 * kSecond, out);
  std::vector<double> before = powerSpectrum(slice(out, 0.2, 1.0));
  std::vector<double> after = powerSpectrum(slice(out, 1.1, 2.0));
  EXPECT_GT(bandPower(before, 7900, 12100) / bandPower(before, 0, 24000), 0.8);
  EXPECT_GT(bandPower(after, 950, 2050) / bandPower(after, 0, 24000), 0.7);
}

TEST(SpeakerRender, PiecewiseRunGivesTheSameSamplesAsOneRun) {
  auto pushAll = [](SpeakerRenderer& r) {
    pushToneStart(r, 100, 201);
    speakerRendererPush(r, event(40000, SpeakerEvent::channel2, 142));
    speakerRendererPush(r, event(40000, SpeakerEvent::channel2, 0));
    speakerRendererPush(r, event(90000, SpeakerEvent::noiseStart, 500, 12000));
    speakerRendererPush(r, event(150000, SpeakerEvent::noiseBand, 600, 11000));
    speakerRendererPush(r, event(200000, SpeakerEvent::noiseStop, 0));
    speakerRendererPush(r, event(250000, SpeakerEvent::port61, 0));
  };
  SpeakerRenderer whole;
  speakerRendererReset(whole, kRate);
  pushAll(whole);
  std::vector<float> a;
  speakerRendererRun(whole, 300000, a);

  SpeakerRenderer pieces;
  speakerRendererReset(pieces, kRate);
  pushAll(pieces);
  std::vector<float> b;
  for (uint64_t t = 0; t < 300000; t += 1193) speakerRendererRun(pieces, t, b);
  speakerRendererRun(pieces, 300000, b);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The sample count follows machine time exactly.
  EXPECT_EQ(a.size(), size_t(std::ceil(300000.0 * kRate / kSecond)));
}

TEST(SpeakerRender, LateEventSoundsAtOnce) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  std::vector<float> out;
  speakerRendererRun(r, kSecond / 2, out);
  // An event stamped before the output already rendered (a real-time producer
  // that lost the race) starts the tone at the next sample, cleanly.
  pushToneStart(r, kSecond / 4, 1193);
  speakerRendererRun(r, kSecond, out);
  EXPECT_EQ(peak(slice(out, 0, 0.5)), 0.0);
  std::vector<float> after = slice(out, 0.6, 1.0);
  EXPECT_NEAR(zeroCrossingHz(after), 1000.15, 5);
  EXPECT_LT(peak(after), 0.4);
}

TEST(SpeakerRender, RetimeSkipsAndHoldsWithoutGlitches) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 1193);
  speakerRendererPush(r, event(kSecond * 30, SpeakerEvent::port61, 0));
  std::vector<float> out(kRate / 2);
  speakerRendererRender(r, out.data(), out.size());
  // Forward over 20 seconds of a running tone, at a slightly faster pace.
  speakerRendererRetime(r, 20.5 * kSecond, 1.002 * kSecond / kRate);
  std::vector<float> later(kRate / 2);
  speakerRendererRender(r, later.data(), later.size());
  EXPECT_NEAR(zeroCrossingHz(slice(later, 0.05, 0.5)), 1000.15 / 1.002, 5);
  EXPECT_LT(peak(later), 0.45);
  // Backward: the sound holds until machine time catches up, then the gate-off
  // event at 30 s still ends it on time.
  speakerRendererRetime(r, 20.0 * kSecond, double(kSecond) / kRate);
  std::vector<float> rest;
  speakerRendererRun(r, 32 * kSecond, rest);
  EXPECT_LT(peak(slice(rest, 11.0, 12.0)), 1e-3);
  EXPECT_GT(peak(slice(rest, 9.0, 9.9)), 0.25);
}

// ---------------------------------------------------------------------------
struct WavFile {
  std::vector<uint8_t> bytes;
  uint32_t u32(size_t at) const {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  }
  uint16_t u16(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
  std::vector<float> samples() const {
    std::vector<float> s;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) s.push_back(int16_t(u16(at)) / 32768.0f);
    return s;
  }
};

WavFile readFile(const std::string& path) {
  WavFile wav;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return wav;
  int c;
  while ((c = std::fgetc(f)) != EOF) wav.bytes.push_back(uint8_t(c));
  std::fclose(f);
  return wav;
}

std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

TEST(WavWriter, ToneWrittenToWavMeasures5936Hz) {
  std::string path = tempPath("kestrel_tone201.wav");
  platform::WavWriter wav;
  ASSERT_TRUE(wavWriterOpen(wav, path.c_str(), kRate));
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  pushToneStart(r, 0, 201);
  std::vector<float> chunk;
  // Written as the headless pump does it: a millisecond at a time.
  for (uint64_t t = 1193; t <= kSecond; t += 1193) {
    chunk.clear();
    speakerRendererRun(r, t, chunk);
    wavWriterAppend(wav, chunk.data(), chunk.size());
  }
  wavWriterClose(wav);

  WavFile file = readFile(path);
  ASSERT_GT(file.bytes.size(), 44u);
  EXPECT_EQ(std::memcmp(file.bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(file.bytes.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(file.u16(20), 1);  // PCM
  EXPECT_EQ(file.u16(22), 1);  // mono
  EXPECT_EQ(file.u32(24), uint32_t(kRate));
  EXPECT_EQ(file.u16(34), 16);
  EXPECT_EQ(file.u32(40), file.bytes.size() - 44);
  EXPECT_EQ(file.u32(4), file.bytes.size() - 8);
  std::vector<float> s = file.samples();
  EXPECT_NEAR(double(s.size()), double(kRate), 30);
  EXPECT_NEAR(zeroCrossingHz(slice(s, 0.1, 0.95)), 5936.2, 59.4);
  std::remove(path.c_str());
}

TEST(WavWriter, ClampsAndFinalisesAnEmptyFile) {
  std::string path = tempPath("kestrel_clamp.wav");
  platform::WavWriter wav;
  ASSERT_TRUE(wavWriterOpen(wav, path.c_str(), 22050));
  const float loud[] = {2.0f, -2.0f, 0.5f};
  wavWriterAppend(wav, loud, 3);
  wavWriterClose(wav);
  WavFile file = readFile(path);
  ASSERT_EQ(file.bytes.size(), 44u + 6);
  EXPECT_EQ(file.u32(24), 22050u);
  EXPECT_EQ(int16_t(file.u16(44)), 32767);
  EXPECT_EQ(int16_t(file.u16(46)), -32767);
  EXPECT_EQ(int16_t(file.u16(48)), 16384);

  ASSERT_TRUE(wavWriterOpen(wav, path.c_str(), kRate));
  wavWriterClose(wav);
  file = readFile(path);
  ASSERT_EQ(file.bytes.size(), 44u);
  EXPECT_EQ(file.u32(40), 0u);
  EXPECT_EQ(file.u32(4), 36u);
  std::remove(path.c_str());
}

TEST(WavWriter, UnwritablePathFailsCleanly) {
  platform::WavWriter wav;
  EXPECT_FALSE(wavWriterOpen(wav, "/nonexistent-dir/x.wav", kRate));
  const float one = 0.5f;
  wavWriterAppend(wav, &one, 1);  // ignored, no crash
  wavWriterClose(wav);
}

}  // namespace

namespace {

using platform::SpeakerEvent;
using platform::SpeakerRenderer;

// The noise timer's generator is zeroed once, at program start: a second gunfire
// sound goes on with the values after the first one's.
TEST(SpeakerRender, NoiseGeneratorCarriesOnFromOneNoiseTimerToTheNext) {
  constexpr uint64_t kTick = 1008;
  SpeakerRenderer r;
  speakerRendererReset(r, 48000);
  auto push = [&](uint64_t time, SpeakerEvent::Kind kind, uint16_t a, uint16_t b = 0) {
    speakerRendererPush(r, SpeakerEvent{time, kind, a, b});
  };
  push(0, SpeakerEvent::port61, 0x03);
  push(0, SpeakerEvent::pitMode, 0xB6);
  push(0, SpeakerEvent::channel2, 1);
  push(0, SpeakerEvent::channel2, 0);
  push(1000, SpeakerEvent::noiseStart, 500, 12000);  // picks 0x1249, 0x3492
  push(1000 + 2 * kTick + 10, SpeakerEvent::noiseStop, 0);
  push(100000, SpeakerEvent::noiseStart, 500, 12000);  // next pick 0x58DB
  std::vector<float> out;
  speakerRendererRun(r, 100000 + kTick + 1, out);
  uint32_t hz = 500 + ((11500u * 0x58DB) >> 16);
  EXPECT_EQ(r.pendingCount ? r.pendingCount : r.count, 1193182 / hz);
}

}  // namespace

namespace {

// A second of a tone with this volume and filter.
std::vector<float> toneWith(uint16_t divisor, int volume, bool smallSpeaker) {
  SpeakerRenderer r;
  speakerRendererReset(r, kRate);
  speakerRendererSetTone(r, volume, smallSpeaker);
  pushToneStart(r, 0, divisor);
  std::vector<float> out;
  speakerRendererRun(r, kSecond, out);
  return out;
}

TEST(SpeakerTone, VolumeScalesTheSoundAndFullVolumeIsTheCleanSound) {
  std::vector<float> plain = renderTone(1193, 1.0);
  struct Case {
    int volume;
    double share;
  };
  for (Case c : {Case{100, 1.0}, Case{50, 0.5}, Case{10, 0.1}, Case{0, 0.0}, Case{250, 1.0}, Case{-5, 0.0}}) {
    std::vector<float> out = toneWith(1193, c.volume, false);
    ASSERT_EQ(out.size(), plain.size());
    for (size_t i = 0; i < out.size(); i += 97) ASSERT_NEAR(out[i], plain[i] * c.share, 1e-6) << c.volume << " " << i;
  }
}

TEST(SpeakerTone, SmallSpeakerLosesTheBassAndTheTopButKeepsTheMiddle) {
  struct Case {
    uint16_t divisor;        // 1,193,182 / divisor Hz
    double lowest, highest;  // power of the fundamental, filtered against clean
  };
  const Case cases[] = {
      {11932, 0.0, 0.1},  // 100 Hz: mostly gone
      {1193, 0.5, 2.0},   // 1 kHz: kept
      {298, 1.5, 8.0},    // 4 kHz: the cone's resonance
      {119, 0.0, 0.2},    // 10 kHz: rolled off
  };
  for (const Case& c : cases) {
    double hz = double(kSecond) / c.divisor;
    auto fundamental = [&](bool filter) {
      return bandPower(powerSpectrum(toneWith(c.divisor, 100, filter)), hz * 0.97, hz * 1.03);
    };
    double ratio = fundamental(true) / fundamental(false);
    EXPECT_GE(ratio, c.lowest) << c.divisor;
    EXPECT_LE(ratio, c.highest) << c.divisor;
  }
}

}  // namespace
