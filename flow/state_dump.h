// The game state as JSON, for scripted test runs and tools.
#pragma once

#include <string>

// Makes dumpState and the program's end write the state to path: one JSON
// object, or an array of them, in order, once there are several. (The
// program's start gives headless scripts their `dump` command.)
void enableStateDump(const char* path);

// The state now as one JSON object (every voyage field by name, the flags, the
// clock, the market and the generator).
std::string stateJson();
// Writes one dump now (nothing when no path was given).
void dumpState();
