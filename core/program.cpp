// The program-wide flags and the random generator.
#include "core/program.h"

#include "core/reset.h"

// Waiting loops test this on each pass, so setting it ends them without further input.
int16_t quitFlag = 0;
int16_t hardwareReady = 0;

namespace {

uint32_t randState = 1;
uint32_t lastSeed = 1;

[[maybe_unused]] const bool registered = registerReset([] {
  quitFlag = 0;
  hardwareReady = 0;
  randState = lastSeed = 1;
});

}  // namespace

void seedRandom(uint32_t seed) {
  randState = seed;
  lastSeed = seed;
}

int16_t randomDraw() {
  randState = randState * 214013u + 2531011u;
  // From seed 1 the state becomes 2745024, so the first draw is 41; the mask keeps draws
  // non-negative.
  return int16_t((randState >> 16) & 0x7FFF);
}

// n must not be zero; a positive n gives 0 to n - 1.
int16_t randomBelow(int16_t n) { return int16_t(randomDraw() % n); }

uint32_t randomState() { return randState; }
uint32_t lastRandomSeed() { return lastSeed; }
