// The headless back end: virtual time that advances a fixed step per pump, input
// from a script (script.cpp) or from tests, the sound as WAV.
#include "host/headless/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/speaker_render.h"
#include "audio/wav_writer.h"
#include "host/files/safe_file.h"
#include "host/headless/script.h"
#include "host/headless/script_source.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"

namespace platform::headless {

namespace {

constexpr int kSampleRate = 48000;

// What the script and the tests have made of the devices; every change goes to
// the machine through the input stream.
struct Input {
  bool mousePresent = true;
  float stickX = 0, stickY = 0;
  bool fire = false;
  bool joystickPresent = true;
  bool mouseInUse = false;
};

struct Sound {
  bool enabled = false;
  std::string path;
  SpeakerRenderer renderer;
  WavWriter wav;
  std::vector<float> scratch;
  bool recordEvents = false;
  std::vector<SpeakerEvent> events;  // all events, for renderSoundTo
  bool failed = false;               // a write failed: the file ends there
};

uint64_t virtualNow = 0;
Input input;
Sound sound;

void postStick() {
  InputEvent event;
  event.kind = InputEvent::stick;
  event.connected = input.joystickPresent;
  event.x = input.stickX;
  event.y = input.stickY;
  event.down = input.fire;
  postInput(event);
}

// Ends the sound file; false after a failed write (reported once).
bool closeSound() {
  if (!sound.enabled) return !sound.failed;
  sound.enabled = false;
  if (!wavWriterClose(sound.wav) || sound.failed) {
    sound.failed = true;
    std::fprintf(stderr, "kestrel: writing %s failed (%s); %s\n", sound.path.c_str(), std::strerror(sound.wav.error),
                 sound.wav.kept ? "it holds the sound up to there" : "no sound file is left");
    return false;
  }
  return true;
}

// Out of line: inlined, it would make every pump pay for its frame.
[[gnu::noinline]] void renderSound(uint64_t clock) {
  sound.scratch.clear();
  speakerRendererRun(sound.renderer, clock, sound.scratch);
  if (!wavWriterAppend(sound.wav, sound.scratch.data(), sound.scratch.size())) {
    // A full disk: the file is closed at once, its header true for what it holds.
    sound.failed = true;
    closeSound();
  }
}

void renderSoundUntil(uint64_t clock) {
  if (sound.enabled) renderSound(clock);
}

Backend makeBackend() {
  Backend b{};
  b.now = [] { return virtualNow; };
  b.clock = &virtualNow;
  b.clockNow = b.now;
  b.pumpEvents = pumpEvents;
  b.speaker = [](const SpeakerEvent& event) {
    if (sound.recordEvents) sound.events.push_back(event);
    if (sound.enabled) speakerRendererPush(sound.renderer, event);
  };
  // No sound file and no tests keeping the writes: the speaker goes unheard.
  if (!sound.recordEvents && sound.path.empty()) b.speaker = speakerUnheard;
  b.mousePresent = [] { return input.mousePresent; };
  b.mouseInUse = [](bool inUse) { input.mouseInUse = inUse; };
  b.shutdown = [] { return closeSound(); };
  return b;
}

}  // namespace

uint64_t now() { return virtualNow; }

PumpWatch pumpWatch;

void pumpEvents(uint64_t, bool waiting, bool) {
  if (!scriptIdleNow(virtualNow, waiting)) runScript(waiting);
  virtualNow += kPumpStep;
  renderSoundUntil(virtualNow);
  if (virtualNow >= pumpWatch.dueAt || *pumpWatch.word != pumpWatch.seen) pumpWatch.watcher();
}

// Input the game does not read (mouse motion while another device is in use,
// or while the game waits for a key) stays in the machine and does not hold
// the script up.
bool inputConsumed() { return inputAllTaken(input.mouseInUse && !waitingForKeyOnly()); }

namespace {
void startMachine(const Options& options) {
  virtualNow = 0;
  pumpWatch = PumpWatch{};
  input = Input{};
  input.mousePresent = options.mousePresent;
  input.joystickPresent = options.joystickPresent;
  resetScript();
  sound.events.clear();
  sound.recordEvents = options.recordSpeakerEvents;
  sound.enabled = false;
  sound.failed = false;
  sound.path = options.wavPath;
  setBackend(makeBackend());
  resetMachine();
  postStick();
}
}  // namespace

bool start(const Options& options) {
  ignoreFileSizeSignal();
  std::string text;
  if (!options.scriptPath.empty()) {
    std::string error;
    if (!readScriptFile(options.scriptPath, &text, &error)) {
      std::fprintf(stderr, "kestrel: cannot read script %s: %s\n", options.scriptPath.c_str(), error.c_str());
      return false;
    }
  }
  startMachine(options);
  if (!options.wavPath.empty()) {
    speakerRendererReset(sound.renderer, kSampleRate);
    sound.enabled = wavWriterOpen(sound.wav, options.wavPath.c_str(), kSampleRate);
    if (!sound.enabled) {
      std::fprintf(stderr, "kestrel: cannot write %s: %s\n", options.wavPath.c_str(), sound.wav.file.reason.c_str());
      return false;
    }
  }
  if (!options.scriptPath.empty()) loadScriptText(std::move(text));
  return true;
}

void startForTests() {
  ignoreFileSizeSignal();
  clearExitRoutines();
  Options options;
  options.recordSpeakerEvents = true;
  startMachine(options);
}

void pressKey(const std::string& name) {
  if (!pressNamedKey(name)) std::fprintf(stderr, "headless: unknown key \"%s\"\n", name.c_str());
}
void moveMouse(int16_t dx, int16_t dy) {
  InputEvent event;
  event.kind = InputEvent::mouseMotion;
  event.dx = dx;
  event.dy = dy;
  postInput(event);
}
void placeMouse(int16_t x, int16_t y) {
  InputEvent event;
  event.kind = InputEvent::mousePlace;
  event.x = x;
  event.y = y;
  postInput(event);
}
void setMouseButton(bool down) {
  InputEvent event;
  event.kind = InputEvent::mouseButton;
  event.down = down;
  postInput(event);
}
void setStick(float x, float y) {
  input.stickX = x;
  input.stickY = y;
  postStick();
}
void setFire(bool down) {
  input.fire = down;
  postStick();
}
void setMouseConnected(bool present) { input.mousePresent = present; }
void setJoystickConnected(bool present) {
  input.joystickPresent = present;
  postStick();
}
bool mouseInUse() { return input.mouseInUse; }

void advanceTicks(uint32_t ticks) {
  uint64_t until = virtualNow + uint64_t(ticks) * 65536;
  while (virtualNow < until) pump();
}

void renderSoundTo(std::vector<float>& samples) {
  SpeakerRenderer renderer;
  speakerRendererReset(renderer, kSampleRate);
  for (const SpeakerEvent& event : sound.events) speakerRendererPush(renderer, event);
  speakerRendererRun(renderer, virtualNow, samples);
}

}  // namespace platform::headless
