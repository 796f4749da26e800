// Renders the PC speaker from its time-stamped port writes: port 61h (timer 2
// gate and speaker data), timer channel 2 (mode byte, count bytes) and the noise
// timer, which jumps the pitch to a random frequency of its band every 1,008
// input clocks. The output is a band-limited square wave of 1,193,182 / count Hz
// (steps drawn from a windowed-sinc table, so nothing aliases), with DC removed.
//
// Plain code without any audio device: headless writes it to WAV, the desktop
// runs it on its audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

namespace platform {

// Half width of a band-limited step, in samples; the output lags the machine
// time by this much.
constexpr int kSpeakerStepHalfWidth = 16;
constexpr int kSpeakerRingSize = 64;  // a power of two above 2 * half width + 2

struct SpeakerRenderer {
  int sampleRate = 48000;
  uint32_t minAudibleCount = 60;  // counts below this are ultrasonic: silent

  // Time mapping: output sample n sits at machine clock
  // clockBase + (n - indexBase) * clocksPerSample.
  double clocksPerSample = double(kPitHz) / 48000;
  double clockBase = 0;
  uint64_t indexBase = 0;
  uint64_t outputIndex = 0;  // the next sample to emit
  uint64_t processedClock = 0;

  // Events not yet reached by the output.
  std::vector<SpeakerEvent> pending;
  size_t pendingHead = 0;

  // Port 61h and timer channel 2 as the hardware holds them.
  uint8_t port61 = 0;
  uint8_t mode = 3;
  uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
  bool lowByteNext = true;  // the channel's byte flip-flop
  uint8_t lowByte = 0;
  bool countLoaded = false;   // a count was written since the mode byte
  uint32_t count = 65536;     // 1..65536
  uint32_t pendingCount = 0;  // loaded at the end of the running half cycle
  bool outputHigh = true;
  uint64_t nextEdge = UINT64_MAX;

  // The noise timer.
  bool noiseActive = false;
  uint16_t noiseLow = 0, noiseHigh = 0;
  uint16_t noiseState = 0;
  uint64_t nextNoiseTick = UINT64_MAX;

  // Synthesis: the naive level, the band-limited deltas still to come, their
  // running sum and the DC-removing high-pass.
  float level = 0;
  bool muted = false;  // skipping time: track the state, draw no steps
  double ring[kSpeakerRingSize] = {};
  double running = 0;
  double highPassIn = 0, highPassOut = 0, highPassCoeff = 0.9993;

  // After it: the volume, and optionally the small cone of the time (two
  // biquads: no bass below a few hundred Hz, a resonant roll-off above 4 kHz).
  double gain = 1;
  bool smallSpeaker = false;
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  } speakerLow, speakerHigh;
};

void speakerRendererReset(SpeakerRenderer& renderer, int sampleRate);
// Volume 0-100 per cent; smallSpeaker sounds like the small speaker of an old
// PC instead of the clean band-limited wave. Keeps the sound state.
void speakerRendererSetTone(SpeakerRenderer& renderer, int volumePercent, bool smallSpeaker);
// Events must come in time order; one older than the output is applied at once.
void speakerRendererPush(SpeakerRenderer& renderer, const SpeakerEvent& event);
// Appends every sample whose time is before untilClock.
void speakerRendererRun(SpeakerRenderer& renderer, uint64_t untilClock, std::vector<float>& out);

// For a real-time consumer that needs exactly `count` samples at a time.
void speakerRendererRender(SpeakerRenderer& renderer, float* out, size_t count);
// Machine clock of the next sample.
double speakerRendererClock(const SpeakerRenderer& renderer);
// Moves the next sample to nextSampleClock (forward skips the time between with
// its events applied; backward holds the sound until time catches up) and sets the
// pace, for following a device clock that drifts against machine time.
void speakerRendererRetime(SpeakerRenderer& renderer, double nextSampleClock, double clocksPerSample);

}  // namespace platform
