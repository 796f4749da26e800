// The game's time base: the timer hook with its tick callback, the 18.2 Hz clock,
// the key capture for the keypad pointer, the end of a timed noise, the hook of
// the battle's animation tick, the noise timer and the tick wait.
#pragma once

#include <cstdint>

#include "machine/machine.h"

struct TimerState {
  uint32_t fastTicks = 0;   // +1 on every tick callback (36.4 Hz)
  uint32_t clockTicks = 0;  // the clock, 18.2 Hz
  int16_t tickDivider = 2;
  int16_t tickCountdown = 1;
  uint32_t* clockSource = nullptr;  // the BIOS tick count until installTicker
  int16_t timerInstalled = 0;
  int16_t keyReady = 0;
  uint16_t lastKey = 0;
  uint32_t toneDeadline = 0;
  int16_t toneDone = 1;
  int16_t battleTicking = 0;
  // The battle's animation tick, run by tickCallback while battleTicking is
  // set. The battle module sets it; nullptr until then.
  void (*battleTickHook)() = nullptr;
  bool removalRegistered = false;        // the exit routine that takes the hook out
  bool noiseActive = false;              // the noise timer runs in place of the hook
  uint16_t noiseLow = 0, noiseHigh = 0;  // its band, after the shifts
};

extern TimerState timer;

// The standard hook in and out: tickCallback on every interrupt, at
// tickDivider times the BIOS rate.
void installTicker();
void removeTicker();
// Reads the clock through clockSource (checks nothing; readers that must check
// the source use clockIsValid()). Inline: the loops that wait on the clock read
// it on every pump.
inline uint32_t readClock() { return *(timer.clockSource ? timer.clockSource : platform::biosTickCount()); }
bool clockIsValid();
// Waits n clock ticks, or until quitFlag is set.
void waitTicks(int16_t n);

// The noise timer in place of the standard hook: the machine sounds a random
// pitch of the band on every interrupt and still runs tickCallback.
void installNoiseTimer(uint16_t lowHz, uint16_t highHz);
void shiftNoiseBand(int16_t dLow, int16_t dHigh);
void removeNoiseTimer();
bool noiseTimerActive();
// The noise band now in force (after the shifts).
void noiseBand(uint16_t* lowHz, uint16_t* highHz);
