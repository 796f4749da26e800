// The game state as JSON, for scripted test runs and tools.
#pragma once

#include <string>

// Makes dumpState and the program's end write the state to path: one JSON
// object, or an array of them, in order, once there are several. The file is
// replaced whole each time, and only when path is a regular file that may be
// written, or nothing: false, after one line on the standard error stream, for
// anything else (a symbolic link, a FIFO, a device, a directory, a read-only
// file). A dump that cannot be written later is said in one line and makes
// the exit status 1.
bool enableStateDump(const char* path);

// Writes one dump now (nothing when no path was given); the script command
// `dump` of the program calls it.
void dumpState();
