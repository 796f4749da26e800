// The game port model: four one-shot timers whose pulse length follows the stick
// resistance, measured by the sampling loop that the game's joystick read uses.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace platform {

struct StickInput {
  bool connected;
  float x, y;  // -1..1, 0 0 centred
  bool fire;
};

// The game's sampling loop run against the modelled one-shots.
GamePortReading sampleGamePort(const StickInput& stick, uint16_t sampleDelay);

}  // namespace platform
