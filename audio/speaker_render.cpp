#include "audio/speaker_render.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kHalf = kSpeakerStepHalfWidth;
constexpr int kTaps = 2 * kHalf + 1;  // deltas of one step, at floor(t) - K + 1 .. floor(t) + K + 1
constexpr int kPhases = 64;           // fractional positions of a step, interpolated linearly
constexpr uint64_t kRingMask = kSpeakerRingSize - 1;
static_assert((kSpeakerRingSize & (kSpeakerRingSize - 1)) == 0 && kSpeakerRingSize >= 2 * kHalf + 3);

constexpr float kAmplitude = 0.3f;
constexpr double kCutoff = 0.40;           // of the sample rate: 19.2 kHz at 48 kHz
constexpr double kAudibleLimitHz = 20000;  // and at most 0.42 of the sample rate
constexpr double kHighPassHz = 5;
constexpr uint32_t kNoiseTickClocks = 65536 / 65;  // 1,008: the noise timer's interrupt
constexpr uint64_t kNever = UINT64_MAX;

// The band-limited unit step as the deltas it adds to consecutive samples: row p
// is a step at fractional position p / kPhases past a sample. Each row sums to 1,
// so the running sum of the deltas settles exactly on the new level.
struct StepTable {
  double delta[kPhases + 1][kTaps];
};

const StepTable& stepTable() {
  static const StepTable table = [] {
    // Integrate a Blackman-windowed sinc over [-K, K] on a fine grid.
    constexpr int kGrid = 16;  // grid points per phase
    constexpr int kPoints = 2 * kHalf * kPhases * kGrid;
    std::vector<double> integral(kPoints + 1, 0.0);
    auto kernel = [](double u) {
      double x = 2 * kCutoff * u;
      double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      double window = 0.42 + 0.5 * std::cos(M_PI * u / kHalf) + 0.08 * std::cos(2 * M_PI * u / kHalf);
      return sinc * window;
    };
    double du = 1.0 / (kPhases * kGrid);
    double previous = kernel(-kHalf);
    for (int i = 1; i <= kPoints; ++i) {
      double value = kernel(-kHalf + i * du);
      integral[i] = integral[i - 1] + 0.5 * (previous + value) * du;
      previous = value;
    }
    double total = integral[kPoints];
    // S(x): the step's value x samples after its position; 0 before -K, 1 after K.
    auto step = [&](int xTimesPhases) {
      int index = (xTimesPhases + kHalf * kPhases) * kGrid;
      if (index <= 0) return 0.0;
      if (index >= kPoints) return 1.0;
      return integral[index] / total;
    };
    StepTable t{};
    for (int p = 0; p <= kPhases; ++p) {
      double sum = 0;
      for (int j = 0; j < kTaps; ++j) {
        int offset = j - kHalf + 1;  // sample floor(t) + offset
        double x1 = step(offset * kPhases - p);
        double x0 = step((offset - 1) * kPhases - p);
        t.delta[p][j] = x1 - x0;
        sum += t.delta[p][j];
      }
      for (double& d : t.delta[p]) d /= sum;
    }
    return t;
  }();
  return table;
}

double sampleClockAt(const SpeakerRenderer& r, uint64_t index) {
  return r.clockBase + double(index - r.indexBase) * r.clocksPerSample;
}

// Adds a band-limited step of height h at machine clock `clock`.
void addStep(SpeakerRenderer& r, uint64_t clock, double h) {
  double position = double(r.indexBase) + (double(clock) - r.clockBase) / r.clocksPerSample;
  double wholePart = std::floor(position);
  double fraction = (position - wholePart) * kPhases;
  // Signal sample m leaves the output at index m + K; a step's deltas start at
  // sample floor(t) - K + 1, so they go out from index floor(t) + 1. A step that
  // came too late for that (its event arrived after the output passed it) is
  // drawn at the next sample out.
  int64_t whole = int64_t(wholePart);
  int64_t earliest = int64_t(r.outputIndex) - 1;
  if (whole < earliest) {
    whole = earliest;
    fraction = 0;
  }
  int phase = std::clamp(int(fraction), 0, kPhases - 1);
  double mix = std::clamp(fraction - phase, 0.0, 1.0);
  const double* a = stepTable().delta[phase];
  const double* b = stepTable().delta[phase + 1];
  uint64_t first = uint64_t(whole + 1);
  for (int j = 0; j < kTaps; ++j) {
    r.ring[(first + uint64_t(j)) & kRingMask] += h * (a[j] + mix * (b[j] - a[j]));
  }
}

bool audible(const SpeakerRenderer& r, uint32_t count) { return count >= r.minAudibleCount; }

// Only mode 3, the square wave, is a tone; the other modes would give the
// speaker single pulses, and the game never uses them.
bool timerRunning(const SpeakerRenderer& r) { return (r.port61 & 1) && r.countLoaded && r.mode == 3; }

float levelNow(const SpeakerRenderer& r) {
  bool sounding = (r.port61 & 3) == 3 && timerRunning(r) && audible(r, r.count);
  if (!sounding) return 0.0f;
  return r.outputHigh ? kAmplitude : -kAmplitude;
}

void updateLevel(SpeakerRenderer& r, uint64_t clock) {
  float next = levelNow(r);
  if (next == r.level) return;
  if (!r.muted) addStep(r, clock, double(next) - double(r.level));
  r.level = next;
}

uint32_t halfCycle(const SpeakerRenderer& r) { return r.outputHigh ? (r.count + 1) / 2 : r.count / 2; }

// Counting starts over with the output high (gate rising, or a first count).
void restartCounter(SpeakerRenderer& r, uint64_t clock) {
  r.outputHigh = true;
  if (r.pendingCount) {
    r.count = r.pendingCount;
    r.pendingCount = 0;
  }
  r.nextEdge = timerRunning(r) && audible(r, r.count) ? clock + halfCycle(r) : kNever;
  updateLevel(r, clock);
}

void stopCounter(SpeakerRenderer& r, uint64_t clock) {
  r.outputHigh = true;
  r.nextEdge = kNever;
  updateLevel(r, clock);
}

// A complete new count (0 stands for 65,536).
void loadCount(SpeakerRenderer& r, uint64_t clock, uint32_t value) {
  uint32_t count = value == 0 ? 65536 : value;
  if (!r.countLoaded) {
    r.countLoaded = true;
    r.count = count;
    r.pendingCount = 0;
    restartCounter(r, clock);
  } else if (r.nextEdge != kNever) {
    // A square wave in progress takes the new count at the end of its half cycle.
    r.pendingCount = count;
  } else {
    r.count = count;
    r.pendingCount = 0;
    restartCounter(r, clock);
  }
}

// The output toggles at the end of a half cycle. While skipping time, whole
// cycles before `bound` (the next thing that could change the wave) are passed
// over at once.
void outputEdge(SpeakerRenderer& r, uint64_t bound) {
  uint64_t clock = r.nextEdge;
  if (r.muted && !r.pendingCount && bound > clock + r.count) {
    clock += uint64_t(r.count) * ((bound - 1 - clock) / r.count);
  }
  r.outputHigh = !r.outputHigh;
  if (r.pendingCount) {
    r.count = r.pendingCount;
    r.pendingCount = 0;
  }
  r.nextEdge = audible(r, r.count) ? clock + halfCycle(r) : kNever;
  if (r.nextEdge == kNever) r.outputHigh = true;
  updateLevel(r, clock);
}

void noiseTick(SpeakerRenderer& r) {
  uint64_t clock = r.nextNoiseTick;
  uint16_t sum = uint16_t(r.noiseState + 0x9248);
  r.noiseState = uint16_t((sum >> 3) | (sum << 13));
  uint32_t range = uint16_t(r.noiseHigh - r.noiseLow);
  uint16_t hz = uint16_t(r.noiseLow + ((range * r.noiseState) >> 16));
  loadCount(r, clock, hz < 19 ? 0 : kPitHz / hz);
  r.nextNoiseTick = clock + kNoiseTickClocks;
}

void applyEvent(SpeakerRenderer& r, const SpeakerEvent& e, uint64_t clock) {
  switch (e.kind) {
    case SpeakerEvent::port61: {
      bool gateWas = r.port61 & 1;
      r.port61 = uint8_t(e.a);
      bool gate = r.port61 & 1;
      if (gate && !gateWas) {
        restartCounter(r, clock);
      } else if (!gate && gateWas) {
        stopCounter(r, clock);
      } else {
        updateLevel(r, clock);
      }
      break;
    }
    case SpeakerEvent::pitMode: {
      uint8_t value = uint8_t(e.a);
      if ((value >> 6) != 2) break;  // another channel
      uint8_t access = (value >> 4) & 3;
      if (access == 0) break;  // counter latch: no change
      r.access = access;
      r.mode = (value >> 1) & 7;
      if (r.mode >= 6) r.mode -= 4;  // modes 6 and 7 are 2 and 3
      r.lowByteNext = true;
      r.countLoaded = false;  // the counter waits for its count
      r.pendingCount = 0;
      stopCounter(r, clock);
      break;
    }
    case SpeakerEvent::channel2: {
      uint8_t value = uint8_t(e.a);
      if (r.access == 1) {
        loadCount(r, clock, value);
      } else if (r.access == 2) {
        loadCount(r, clock, uint32_t(value) << 8);
      } else if (r.lowByteNext) {
        r.lowByte = value;
        r.lowByteNext = false;
      } else {
        r.lowByteNext = true;
        loadCount(r, clock, r.lowByte | uint32_t(value) << 8);
      }
      break;
    }
    case SpeakerEvent::noiseStart:
      r.noiseActive = true;
      r.noiseLow = e.a;
      r.noiseHigh = e.b;
      // The generator's state carries on from the last noise: it is zero only
      // at program start.
      r.nextNoiseTick = clock + kNoiseTickClocks;
      break;
    case SpeakerEvent::noiseBand:
      r.noiseLow = e.a;
      r.noiseHigh = e.b;
      break;
    case SpeakerEvent::noiseStop:
      r.noiseActive = false;
      r.nextNoiseTick = kNever;
      break;
  }
}

uint64_t nextEventTime(const SpeakerRenderer& r) {
  return r.pendingHead < r.pending.size() ? std::max(r.pending[r.pendingHead].time, r.processedClock) : kNever;
}

// The clock of the next thing that changes the model: an event, a noise tick or an edge.
uint64_t nextChange(const SpeakerRenderer& r) {
  return std::min({nextEventTime(r), r.noiseActive ? r.nextNoiseTick : kNever, r.nextEdge});
}

// Runs the speaker model through everything that happens before `limit`.
void advanceTo(SpeakerRenderer& r, double limit) {
  for (;;) {
    uint64_t eventTime = nextEventTime(r);
    uint64_t tick = r.noiseActive ? r.nextNoiseTick : kNever;
    uint64_t edge = r.nextEdge;
    uint64_t next = std::min({eventTime, tick, edge});
    if (next == kNever || double(next) >= limit) break;
    r.processedClock = next;
    // At the same clock: the event first, then the noise timer, then the edge.
    if (eventTime == next) {
      applyEvent(r, r.pending[r.pendingHead++], next);
    } else if (tick == next) {
      noiseTick(r);
    } else {
      uint64_t limitClock = limit <= 0 ? 0 : uint64_t(std::ceil(limit));
      outputEdge(r, std::min({eventTime, tick, limitClock}));
    }
  }
  if (r.pendingHead == r.pending.size()) {
    r.pending.clear();
    r.pendingHead = 0;
  } else if (r.pendingHead > 4096 && r.pendingHead * 2 > r.pending.size()) {
    r.pending.erase(r.pending.begin(), r.pending.begin() + ptrdiff_t(r.pendingHead));
    r.pendingHead = 0;
  }
}

double runBiquad(SpeakerRenderer::Biquad& f, double x) {
  double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// The next sample out, the model already run up to its clock.
float emitAdvancedSample(SpeakerRenderer& r) {
  double& slot = r.ring[r.outputIndex & kRingMask];
  r.running += slot;
  slot = 0;
  ++r.outputIndex;
  double out = r.highPassCoeff * (r.highPassOut + r.running - r.highPassIn);
  r.highPassIn = r.running;
  r.highPassOut = out;
  if (r.smallSpeaker) out = runBiquad(r.speakerLow, runBiquad(r.speakerHigh, out));
  return float(out * r.gain);
}

float emitSample(SpeakerRenderer& r) {
  advanceTo(r, sampleClockAt(r, r.outputIndex + 1));
  return emitAdvancedSample(r);
}

// Audio EQ cookbook filters: a low-pass (highPass false) or high-pass at hz.
SpeakerRenderer::Biquad makeBiquad(bool highPass, double hz, double q, int sampleRate) {
  double w = 2 * M_PI * hz / sampleRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  double a0 = 1 + alpha;
  SpeakerRenderer::Biquad f;
  f.b1 = (highPass ? -(1 + c) : (1 - c)) / a0;
  f.b0 = f.b2 = (highPass ? (1 + c) : (1 - c)) / 2 / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

}  // namespace

void speakerRendererReset(SpeakerRenderer& renderer, int sampleRate) {
  renderer = SpeakerRenderer{};
  renderer.sampleRate = sampleRate > 0 ? sampleRate : 48000;
  renderer.clocksPerSample = double(kPitHz) / renderer.sampleRate;
  double limitHz = std::min(kAudibleLimitHz, 0.42 * renderer.sampleRate);
  renderer.minAudibleCount = uint32_t(std::ceil(double(kPitHz) / limitHz));
  renderer.highPassCoeff = std::exp(-2 * M_PI * kHighPassHz / renderer.sampleRate);
  renderer.pending.reserve(1024);
  stepTable();  // built here, not on an audio thread
}

void speakerRendererSetTone(SpeakerRenderer& renderer, int volumePercent, bool smallSpeaker) {
  renderer.gain = std::clamp(volumePercent, 0, 100) / 100.0;
  renderer.smallSpeaker = smallSpeaker;
  // The cone's own resonance near 4 kHz; the open case lets nothing much below
  // 400 Hz through.
  renderer.speakerHigh = makeBiquad(true, 400, 0.7, renderer.sampleRate);
  renderer.speakerLow = makeBiquad(false, 4000, 2.0, renderer.sampleRate);
}

void speakerRendererPush(SpeakerRenderer& renderer, const SpeakerEvent& event) { renderer.pending.push_back(event); }

void speakerRendererRun(SpeakerRenderer& renderer, uint64_t untilClock, std::vector<float>& out) {
  // Most samples fall between two changes of the model: the model is run only
  // for those with one before their clock, which gives the same samples.
  uint64_t next = nextChange(renderer);
  while (sampleClockAt(renderer, renderer.outputIndex) < double(untilClock)) {
    double limit = sampleClockAt(renderer, renderer.outputIndex + 1);
    if (next != kNever && double(next) < limit) {
      advanceTo(renderer, limit);
      next = nextChange(renderer);
    }
    out.push_back(emitAdvancedSample(renderer));
  }
}

void speakerRendererRender(SpeakerRenderer& renderer, float* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = emitSample(renderer);
}

double speakerRendererClock(const SpeakerRenderer& renderer) { return sampleClockAt(renderer, renderer.outputIndex); }

void speakerRendererRetime(SpeakerRenderer& renderer, double nextSampleClock, double clocksPerSample) {
  double now = speakerRendererClock(renderer);
  if (nextSampleClock > now) {
    // Skip: run the model up to the new time without drawing, then step once to
    // the level it ends on.
    float before = renderer.level;
    renderer.muted = true;
    renderer.clockBase = nextSampleClock;
    renderer.indexBase = renderer.outputIndex;
    advanceTo(renderer, nextSampleClock);
    renderer.muted = false;
    float after = renderer.level;
    if (after != before) addStep(renderer, uint64_t(nextSampleClock), double(after) - double(before));
  }
  renderer.clockBase = nextSampleClock;
  renderer.indexBase = renderer.outputIndex;
  if (clocksPerSample > 0) renderer.clocksPerSample = clocksPerSample;
}

}  // namespace platform
