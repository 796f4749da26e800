// How the machine core holds a pause (see pause.h). Internal to platform/.
#pragma once

#include <cstdint>

#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"

namespace platform {

// The pump, after the back end's events: while a pause is on, waits in the
// back end's paused loop (no interrupts, no time for the machine) until it
// ends, a quit is asked or a terminating signal comes.
void holdWhilePaused();

// The input stream, for every event posted: true when the pause takes it
// (while one is on), so that it never reaches the game. A quit request ends
// the pause and is not taken. Also drops the release of a press that ended a
// pause, and keeps the game's idea of the button and the stick right.
bool pauseTakesInput(const InputEvent& event);

// What the screen shows now: the pause's copy while one is on, else nullptr.
const uint8_t* pauseOverlay();

// Power-on: no pause (the painter and the option stay).
void resetPause();

}  // namespace platform
