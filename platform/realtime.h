// The real-time clock of the desktop back end (and of real-time benchmarks):
// machine time in PIT input clocks from a steady clock, and the pump's short
// sleep.
#pragma once

#include <cstdint>

namespace platform {

// PIT input clocks (1,193,182 Hz) since the program started; monotonic. Safe to
// call from any thread.
uint64_t realtimeNow();
// Sleeps until nextDue or for about a millisecond, whichever is sooner; returns
// at once when nextDue has passed. Never spins.
void realtimeWait(uint64_t nextDue);

}  // namespace platform
