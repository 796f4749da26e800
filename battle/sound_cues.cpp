// The battle's gunfire noises: the hiss of the gun's flame and the boom of the
// launch run on the noise timer in place of the standard hook.
#include "battle/sound_cues.h"

#include "sound/cues.h"
#include "sound/speaker.h"
#include "sound/timer.h"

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
