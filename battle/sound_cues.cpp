// The short sounds of the game: the click of a button, the error buzz, the
// noises of a shot, and the speaker's idle, off and pause states.
#include "battle/sound_cues.h"

#include "battle/state.h"
#include "flow/state.h"
#include "input/pointer.h"
#include "platform/platform.h"
#include "sound/speaker.h"
#include "sound/timer.h"

int16_t speakerPaused = 0;
uint8_t savedSpeakerPort = 0;
int16_t broadside = 0;
int16_t whistle = 0;

namespace {
constexpr int16_t kClickDivisor = 1000;  // about 1193 Hz
constexpr uint8_t kSpeakerBits = 0x03;   // timer 2 gate and speaker data
}  // namespace

void click() {
  if (broadside) return;
  int16_t wasVisible = pointerVisible;
  hidePointer();
  clickTone();
  if (wasVisible) showPointer(pointerX, pointerY);
}

void clickTone() {
  // A whistle owns the speaker; the click gives way to it.
  if (whistle != 0) return;
  uint32_t until = readClock() + 1;
  playNote(kClickDivisor, 1);
  while (int32_t(readClock() - until) < 0 && !quitFlag) platform::pump();
  speakerIdle();
}

void errorBuzz() {
  if (broadside) return;
  if (timerInstalled == 0) installTicker();
  int16_t wasVisible = pointerVisible;
  hidePointer();
  noiseBurst(500, 2000, uint32_t(18 * tickDivider) / 8);
  speakerIdle();
  if (wasVisible) showPointer(pointerX, pointerY);
}

namespace {
void startNoise(uint16_t lowHz, uint16_t highHz) {
  if (noiseTimerActive()) return;
  removeTicker();
  playNote(1, 1);
  installNoiseTimer(lowHz, highHz);
}
}  // namespace

void startHiss() { startNoise(8000, 12000); }
void startBoom() { startNoise(500, 12000); }

void stopNoise() {
  if (!noiseTimerActive()) return;
  removeNoiseTimer();
  speakerIdle();
  installTicker();
}

void speakerIdle() {
  // A running effect keeps the gate open; divisor 1 is inaudible until it sets
  // its own.
  if (noiseTimerActive() || whistle != 0) {
    playNote(1, 1);
  } else {
    speakerOff();
  }
}

void speakerOff() { playNote(0, 3); }

void toggleSpeakerPause() {
  speakerPaused = speakerPaused ? 0 : 1;
  if (speakerPaused) {
    savedSpeakerPort = platform::readPort61();
    platform::writePort61(uint8_t(savedSpeakerPort & ~kSpeakerBits));
  } else {
    platform::writePort61(savedSpeakerPort);
  }
}

void whistleStep() {
  const uint32_t length = uint32_t(54 * tickDivider);
  const uint32_t w = uint32_t(whistle);
  uint32_t hz = 6000u - 4900u * w / length;  // 1100 Hz at the end, never below
  playNote(int16_t(1193182u / hz), w == 1 ? 1 : 2);
  whistle = int16_t(whistle + 1);
  if (w == length) {
    battle.ownHitRequest = 1;
    whistle = 0;
    speakerIdle();
    // Ended under a dialog's pause: the pause must not bring its tone back.
    if (speakerPaused) savedSpeakerPort = uint8_t(savedSpeakerPort & ~kSpeakerBits);
  }
}
