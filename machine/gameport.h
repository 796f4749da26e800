// The game port model: four one-shot timers whose pulse length follows the stick
// resistance, measured by the sampling loop that the game's joystick read uses.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace platform {

struct StickInput {
  bool connected;
  float x, y;   // -1..1, 0 0 centred
  bool fire;
};

// Microseconds of one sample pass for an idle-loop delay: the pace the
// calibration chooses its delay by.
double gamePortSamplePassMicros(uint16_t sampleDelay);
// The one-shot pulse of an axis at position -1..1, in microseconds.
double gamePortPulseMicros(float position);
// The game's sampling loop run against the modelled one-shots.
GamePortReading sampleGamePort(const StickInput& stick, uint16_t sampleDelay);

}  // namespace platform
