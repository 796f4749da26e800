// The program-wide flags and the random generator: the few values every layer
// of the game reads. Depends on nothing.
#pragma once

#include <cstdint>

// The one quit request (Ctrl-Break, a closed window): every waiting loop gives
// up while it is set, and a dialog then answers its first button. Only the main
// thread writes it (the break callback runs inside the pump).
extern int16_t quitFlag;
// Set by the first new voyage once the machine is set up (graphics mode, the
// pointing device).
extern int16_t hardwareReady;

// The linear congruential generator: state = state * 214013 + 2531011, yields
// bits 16-30 (0-32767).
void seedRandom(uint32_t seed);
int16_t randomDraw();
// randomDraw() modulo n.
int16_t randomBelow(int16_t n);
uint32_t randomState();
uint32_t lastRandomSeed();
