// The short sounds of the game: the click of a button, the error buzz, and the
// speaker's idle, off and pause states.
#include "sound/cues.h"

#include "clock/timer.h"
#include "core/program.h"
#include "core/reset.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "sound/speaker.h"

CuesState cues;

namespace {
[[maybe_unused]] const bool registered = registerReset([] { cues = CuesState{}; });

constexpr int16_t kClickDivisor = 1000;  // about 1193 Hz
constexpr uint8_t kSpeakerBits = 0x03;   // timer 2 gate and speaker data

// Hides the arrow; returns whether it was shown.
int16_t takeArrowOff() {
  int16_t wasVisible = pointer.pointerVisible;
  hidePointer();
  return wasVisible;
}
void putArrowBack(int16_t wasVisible) {
  if (wasVisible) showPointer(pointer.pointerX, pointer.pointerY);
}
}  // namespace

void click() {
  if (cues.broadside) return;
  int16_t wasVisible = takeArrowOff();
  clickTone();
  putArrowBack(wasVisible);
}

void clickTone() {
  // A whistle owns the speaker; the click gives way to it.
  if (cues.whistle != 0) return;
  uint32_t until = readClock() + 1;
  playNote(kClickDivisor, 1);
  while (int32_t(readClock() - until) < 0 && !quitFlag) platform::pump();
  speakerIdle();
}

void errorBuzz() {
  if (cues.broadside) return;
  if (timer.timerInstalled == 0) installTicker();
  int16_t wasVisible = takeArrowOff();
  noiseBurst(500, 2000, uint32_t(18 * timer.tickDivider) / 8);
  speakerIdle();
  putArrowBack(wasVisible);
}

void speakerIdle() {
  // A running effect keeps the gate open; divisor 1 is inaudible until it sets
  // its own.
  if (noiseTimerActive() || cues.whistle != 0) {
    playNote(1, 1);
  } else {
    speakerOff();
  }
}

void speakerOff() { playNote(0, 3); }

void toggleSpeakerPause() {
  cues.speakerPaused = cues.speakerPaused ? 0 : 1;
  if (cues.speakerPaused) {
    cues.savedSpeakerPort = platform::readPort61();
    platform::writePort61(uint8_t(cues.savedSpeakerPort & ~kSpeakerBits));
  } else {
    platform::writePort61(cues.savedSpeakerPort);
  }
}
