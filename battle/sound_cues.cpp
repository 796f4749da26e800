// The battle's gunfire noises: the hiss of the gun's flame and the boom of the
// launch run on the noise timer in place of the standard hook; and the
// whistle of an incoming ball.
#include "battle/sound_cues.h"

#include "battle/state.h"
#include "clock/timer.h"
#include "machine/machine.h"
#include "sound/cues.h"
#include "sound/speaker.h"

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

void whistleStep() {
  const uint32_t length = uint32_t(54 * timer.tickDivider);
  const uint32_t w = uint32_t(cues.whistle);
  uint32_t hz = 6000u - 4900u * w / length;  // 1100 Hz at the end, never below
  playNote(int16_t(platform::kPitHz / hz), w == 1 ? 1 : 2);
  cues.whistle = int16_t(cues.whistle + 1);
  if (w == length) {
    battle.ownHitRequest = 1;
    cues.whistle = 0;
    speakerIdle();
    // Ended under a dialog's pause: the pause must not bring its tone back.
    if (cues.speakerPaused) cues.savedSpeakerPort = uint8_t(cues.savedSpeakerPort & ~0x03);
  }
}
