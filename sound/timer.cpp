// The timer hook and the tick callback: the game's clock, key capture for the
// keypad pointer, the end of timed noise bursts and the battle's animation tick.
#include "sound/timer.h"

#include "flow/state.h"
#include "platform/fatal.h"
#include "platform/platform.h"
#include "sound/speaker.h"

namespace {
// Keeps the game's time by running one callback on each timer interrupt. Installing the ticker
// hooks that callback and moves clock reads from the BIOS count to the game's own counter. Each
// callback counts a fast tick, and every tickDivider-th one also advances the clock and collects
// waiting keys. The noise timer is given the same callback, so both timers drive the same counters
// and flags.
constexpr const char* kSourceName = "battle";  // the hooks' checks report as the battle's
}

volatile uint32_t fastTicks = 0;
volatile uint32_t clockTicks = 0;
int16_t tickDivider = 2;
int16_t tickCountdown = 1;
volatile uint32_t* clockSource = nullptr;
int16_t timerInstalled = 0;
volatile int16_t keyReady = 0;
volatile uint16_t lastKey = 0;
volatile uint32_t toneDeadline = 0;
volatile int16_t toneDone = 1;
volatile int16_t battleTicking = 0;
uint8_t isrStack[kIsrStackBytes];
uint8_t* isrStackTop = isrStack + kIsrStackBytes - 4;
void (*battleTickHook)() = nullptr;

namespace {
bool removalRegistered = false;
bool noiseActive = false;
void (*hookedCallback)() = nullptr;
uint16_t noiseLow = 0, noiseHigh = 0;

volatile uint32_t* biosClock() { return reinterpret_cast<volatile uint32_t*>(platform::biosTickCount()); }
}  // namespace

uint32_t readClock() { return *(clockSource ? clockSource : biosClock()); }

// Null counts as valid because readClock then falls back to the BIOS count.
bool clockIsValid() { return clockSource == nullptr || clockSource == biosClock() || clockSource == &clockTicks; }

void hookTimer(uint16_t rate, void (*callback)()) {
  // The chained BIOS handler keeps the time of day; the platform keeps that
  // count itself, so only the game's interrupt rate and callback are set here.
  if (rate == 0) {
    hookedCallback = nullptr;
    platform::setTimerInterrupt(0, nullptr);
    return;
  }
  hookedCallback = callback;
  // Rate 2 gives a divisor of 32768, or 36.4 interrupts a second. Rate 1 would give 65536, which
  // does not fit in 16 bits; the PC timer takes 0 for it.
  platform::setTimerInterrupt(rate == 1 ? 0 : 65536u / rate, callback);
}

void installTicker() {
  if (!removalRegistered) {
    removalRegistered = true;
    platform::atProgramExit(removeTicker);
  }
  if (timerInstalled == 1) {
    GAME_ASSERT(clockSource == &clockTicks);
    return;
  }
  GAME_ASSERT(!noiseActive);
  timerInstalled = 1;
  // With the countdown at 1, the first callback already advances the clock; after that, every
  // second one does at divider 2.
  tickCountdown = 1;
  hookTimer(uint16_t(tickDivider), tickCallback);
  clockSource = &clockTicks;
}

// Leaves clockSource on clockTicks, so later reads give the last count. A repeated call does
// nothing.
void removeTicker() {
  if (timerInstalled == 1) hookTimer(0, nullptr);
  timerInstalled = 0;
}

int16_t keyPeek() { return platform::biosKeyWaiting() ? int16_t(-1) : 0; }

void tickCallback() {
  if (--tickCountdown == 0) {
    tickCountdown = tickDivider;
    clockTicks = clockTicks + 1;
    // Empties the key queue, so of several waiting keys only the newest stays in lastKey.
    while (keyPeek()) {
      lastKey = platform::biosReadKey();
      keyReady = 1;
    }
  }
  fastTicks = fastTicks + 1;
  // Compared after the increment: a burst of 3 begun at fastTicks 10 has deadline 13 and ends on
  // the third callback.
  if (fastTicks == toneDeadline) toneDone = 1;
  if (battleTicking && battleTickHook) battleTickHook();
}

void noiseBurst(uint16_t lowHz, uint16_t highHz, uint32_t ticks) {
  toneDone = 0;
  toneDeadline = fastTicks + ticks;
  requestBottom = lowHz;
  requestTop = highHz;
  noiseUntilDone();
}

void installNoiseTimer(uint16_t lowHz, uint16_t highHz) {
  noiseLow = lowHz;
  noiseHigh = highHz;
  noiseActive = true;
  platform::startNoiseTimer(lowHz, highHz, tickCallback);
}

void shiftNoiseBand(int16_t dLow, int16_t dHigh) {
  // Shifts add up: 400 moved by -50 gives 350, and the next shift starts from there.
  noiseLow = uint16_t(noiseLow + dLow);
  noiseHigh = uint16_t(noiseHigh + dHigh);
  platform::setNoiseBand(noiseLow, noiseHigh);
}

void removeNoiseTimer() {
  noiseActive = false;
  platform::stopNoiseTimer();
}

bool noiseTimerActive() { return noiseActive; }

void noiseBand(uint16_t* lowHz, uint16_t* highHz) {
  *lowHz = noiseLow;
  *highHz = noiseHigh;
}

void resetTimerForTests() {
  fastTicks = 0;
  clockTicks = 0;
  tickDivider = 2;
  tickCountdown = 1;
  clockSource = nullptr;
  timerInstalled = 0;
  keyReady = 0;
  lastKey = 0;
  toneDeadline = 0;
  toneDone = 1;
  battleTicking = 0;
  isrStackTop = isrStack + kIsrStackBytes - 4;
  battleTickHook = nullptr;
  removalRegistered = false;
  noiseActive = false;
  hookedCallback = nullptr;
  noiseLow = noiseHigh = 0;
}
