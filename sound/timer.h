// The game's time base: the timer hook with its tick callback, the 18.2 Hz clock,
// key capture for the keypad pointer, timed noise bursts and the noise timer.
#pragma once

#include <cstdint>

extern volatile uint32_t fastTicks;     // +1 on every tick callback (36.4 Hz)
extern volatile uint32_t clockTicks;    // the clock, 18.2 Hz
extern int16_t tickDivider;             // 2
extern int16_t tickCountdown;
extern volatile uint32_t* clockSource;  // BIOS tick count until installTicker
extern int16_t timerInstalled;
extern volatile int16_t keyReady;
extern volatile uint16_t lastKey;
extern volatile uint32_t toneDeadline;
extern volatile int16_t toneDone;
extern volatile int16_t battleTicking;

// The tick callback's private stack and the stack pointer the hook gives it (4
// bytes below the end). The callback here runs on the caller's stack, but the
// battle still checks that this pointer lies well inside the stack and never
// moves.
constexpr int kIsrStackBytes = 6000;
extern uint8_t isrStack[kIsrStackBytes];
extern uint8_t* isrStackTop;

// The battle's animation tick, run by tickCallback while battleTicking is set.
// The battle module sets it; nullptr until then.
extern void (*battleTickHook)();

void hookTimer(uint16_t rate, void (*callback)());
void installTicker();
void removeTicker();
void tickCallback();
int16_t keyPeek();
// Reads the clock through clockSource (checks nothing; readers that must check
// the source use clockIsValid()).
uint32_t readClock();
bool clockIsValid();

void noiseBurst(uint16_t lowHz, uint16_t highHz, uint32_t ticks);
void installNoiseTimer(uint16_t lowHz, uint16_t highHz);
void shiftNoiseBand(int16_t dLow, int16_t dHigh);
void removeNoiseTimer();
bool noiseTimerActive();
// The noise band now in force (after the shifts).
void noiseBand(uint16_t* lowHz, uint16_t* highHz);

// Tests: back to the state at program start.
void resetTimerForTests();
