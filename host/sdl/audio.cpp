// The speaker through SDL audio: the main thread stamps every speaker write and
// hands it over a lock-free queue; the audio thread renders it, following machine
// time a few milliseconds behind, so every write is known before its sound is made.
// The audio thread touches nothing but the queue and its renderer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "audio/speaker_render.h"
#include "host/sdl/parts.h"
#include "machine/machine.h"
#include "machine/realtime.h"

namespace platform::sdl {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;  // about 10.7 ms a callback
// How far behind machine time the audio is rendered: a burst of callbacks must
// still find their stretch of time complete.
constexpr double kBehindClocks = kPitHz * 0.008;
// Drift of the sound card against the machine clock is followed by a slight
// change of pace (at most half a percent). Sound that has fallen far behind jumps
// ahead; sound ahead of machine time (a card that runs fast) simply goes on, and
// the writes it has not seen yet are played as soon as they come.
constexpr double kMaxPaceChange = 0.005;
constexpr double kPaceSeconds = 2.0;
constexpr double kJumpClocks = kPitHz * 0.06;

// One producer (the main thread), one consumer (the audio thread).
struct EventQueue {
  static constexpr size_t kSize = 1 << 14;
  SpeakerEvent items[kSize];
  std::atomic<size_t> head{0};  // next to read, written by the consumer
  std::atomic<size_t> tail{0};  // next to write, written by the producer

  bool push(const SpeakerEvent& event) {
    size_t t = tail.load(std::memory_order_relaxed);
    if (t - head.load(std::memory_order_acquire) == kSize) return false;
    items[t & (kSize - 1)] = event;
    tail.store(t + 1, std::memory_order_release);
    return true;
  }
  template <typename F>
  void drain(F&& take) {
    size_t h = head.load(std::memory_order_relaxed);
    size_t t = tail.load(std::memory_order_acquire);
    for (; h != t; ++h) take(items[h & (kSize - 1)]);
    head.store(h, std::memory_order_release);
  }
};

struct Audio {
  SDL_AudioDeviceID device = 0;
  EventQueue queue;
  // Owned by the audio thread while the device runs.
  SpeakerRenderer renderer;
  bool started = false;
  double smoothedLag = 0;
};

Audio* audio = nullptr;

void renderCallback(void*, Uint8* stream, int length) {
  Audio& a = *audio;
  float* out = reinterpret_cast<float*>(stream);
  size_t count = size_t(length) / sizeof(float);
  a.queue.drain([&](const SpeakerEvent& event) { speakerRendererPush(a.renderer, event); });

  double nominal = double(kPitHz) / kSampleRate;
  double start = double(realtimeNow()) - kBehindClocks - double(count) * nominal;
  double lag = start - speakerRendererClock(a.renderer);  // > 0: the sound is late
  if (!a.started || lag > kJumpClocks) {
    speakerRendererRetime(a.renderer, start, nominal);
    a.smoothedLag = 0;
    a.started = true;
  } else {
    a.smoothedLag += (lag - a.smoothedLag) * 0.05;
    double pace = 1 + std::clamp(a.smoothedLag / (kPaceSeconds * kPitHz), -kMaxPaceChange, kMaxPaceChange);
    speakerRendererRetime(a.renderer, speakerRendererClock(a.renderer), nominal * pace);
  }
  speakerRendererRender(a.renderer, out, count);
}

// The sound libraries below SDL write their complaints about a missing card
// straight to the terminal; the player gets one line of ours instead.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

void reportNoSound() { std::fprintf(stderr, "kestrel: no sound card found; playing on without sound\n"); }

// False when there is no device to play on (nothing left open then).
bool openDevice(const DesktopOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audio = new Audio;
  speakerRendererReset(audio->renderer, kSampleRate);
  speakerRendererSetTone(audio->renderer, options.volume, options.speakerFilter);
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = renderCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  audio->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!audio->device) {
    delete audio;
    audio = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

void audioOpen(const DesktopOptions& options) {
  audioToneStart(options);
  bool opened;
  {
    QuietStandardError quiet;
    opened = openDevice(options);
  }
  if (!opened) return reportNoSound();
  SDL_PauseAudioDevice(audio->device, 0);
}

namespace {
// The volume and the filter of this run, also without a device (they are
// remembered in the settings file all the same).
int toneVolume = 100;
bool toneFilter = false;

void applyTone() {
  if (!audio || !audio->device) return;
  // The renderer belongs to the audio thread while the device runs.
  SDL_LockAudioDevice(audio->device);
  speakerRendererSetTone(audio->renderer, toneVolume, toneFilter);
  SDL_UnlockAudioDevice(audio->device);
}
}  // namespace

void audioToneStart(const DesktopOptions& options) {
  toneVolume = options.volume;
  toneFilter = options.speakerFilter;
}

void audioChangeVolume(int step) {
  toneVolume = std::clamp(toneVolume + step, 0, 100);
  applyTone();
  saveSetting(Setting::volume, toneVolume);
}

void audioToggleFilter() {
  toneFilter = !toneFilter;
  applyTone();
  saveSetting(Setting::speakerFilter, toneFilter);
}

void audioClose() {
  if (!audio) return;
  SDL_CloseAudioDevice(audio->device);  // waits for the callback to finish
  delete audio;
  audio = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audioPause(bool paused) {
  // A paused device plays silence; its callback, and with it the renderer,
  // waits until the machine's clock goes on.
  if (audio) SDL_PauseAudioDevice(audio->device, paused ? 1 : 0);
}

void audioSpeakerEvent(const SpeakerEvent& event) {
  // A full queue means the audio thread has stalled for a long while; the write
  // is dropped rather than the game held up.
  if (audio) audio->queue.push(event);
}

}  // namespace platform::sdl
