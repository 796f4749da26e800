// The timer hook and the tick callback: the game's clock, key capture for the
// keypad pointer, the end of timed noise bursts and the battle's animation tick.
#include "clock/timer.h"

#include "core/program.h"
#include "core/reset.h"
#include "machine/machine.h"

namespace {
constexpr const char* kSourceName = "battle";  // the hooks' checks report as the battle's
}

TimerState timer;

namespace {
[[maybe_unused]] const bool registered = registerReset([] { timer = TimerState{}; });

uint32_t* biosClock() { return platform::biosTickCount(); }

void hookTimer(uint16_t rate, void (*callback)()) {
  // The chained BIOS handler keeps the time of day; the machine keeps that
  // count itself, so only the game's interrupt rate and callback are set here.
  if (rate == 0) {
    platform::setTimerInterrupt(0, nullptr);
    return;
  }
  platform::setTimerInterrupt(rate == 1 ? 0 : 65536u / rate, callback);
}

int16_t keyPeek() { return platform::biosKeyWaiting() ? int16_t(-1) : 0; }

void tickCallback() {
  if (--timer.tickCountdown == 0) {
    timer.tickCountdown = timer.tickDivider;
    ++timer.clockTicks;
    while (keyPeek()) {
      timer.lastKey = platform::biosReadKey();
      timer.keyReady = 1;
    }
  }
  ++timer.fastTicks;
  if (timer.fastTicks == timer.toneDeadline) timer.toneDone = 1;
  if (timer.battleTicking && timer.battleTickHook) timer.battleTickHook();
}
}  // namespace

bool clockIsValid() {
  return timer.clockSource == nullptr || timer.clockSource == biosClock() || timer.clockSource == &timer.clockTicks;
}

void waitTicks(int16_t n) {
  // The wait came with the sprites and still reports as theirs.
  constexpr const char* kSourceName = "sprites";
  GAME_ASSERT(clockIsValid());
  const int32_t until = int32_t(readClock() + uint32_t(int32_t(n)));
  while (int32_t(readClock()) < until && !quitFlag) {
    platform::dosKeyWaiting();
    platform::pump();
  }
}

void installTicker() {
  if (!timer.removalRegistered) {
    timer.removalRegistered = true;
    platform::atProgramExit(removeTicker);
  }
  if (timer.timerInstalled == 1) {
    GAME_ASSERT(timer.clockSource == &timer.clockTicks);
    return;
  }
  GAME_ASSERT(!timer.noiseActive);
  timer.timerInstalled = 1;
  timer.tickCountdown = 1;
  hookTimer(uint16_t(timer.tickDivider), tickCallback);
  timer.clockSource = &timer.clockTicks;
}

void removeTicker() {
  if (timer.timerInstalled == 1) hookTimer(0, nullptr);
  timer.timerInstalled = 0;
}

void installNoiseTimer(uint16_t lowHz, uint16_t highHz) {
  timer.noiseLow = lowHz;
  timer.noiseHigh = highHz;
  timer.noiseActive = true;
  platform::startNoiseTimer(lowHz, highHz, tickCallback);
}

void shiftNoiseBand(int16_t dLow, int16_t dHigh) {
  timer.noiseLow = uint16_t(timer.noiseLow + dLow);
  timer.noiseHigh = uint16_t(timer.noiseHigh + dHigh);
  platform::setNoiseBand(timer.noiseLow, timer.noiseHigh);
}

void removeNoiseTimer() {
  timer.noiseActive = false;
  platform::stopNoiseTimer();
}

bool noiseTimerActive() { return timer.noiseActive; }

void noiseBand(uint16_t* lowHz, uint16_t* highHz) {
  *lowHz = timer.noiseLow;
  *highHz = timer.noiseHigh;
}
