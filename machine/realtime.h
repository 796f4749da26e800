// The real-time clock of the desktop back end (and of real-time benchmarks):
// machine time in PIT input clocks from a steady clock, and the pump's sleep.
#pragma once

#include <cstdint>

namespace platform {

// PIT input clocks (1,193,182 Hz) since the program started, less the time
// left out by realtimeSkip; monotonic between skips. Safe to call from any
// thread.
uint64_t realtimeNow();
// Leaves clocks of the past out of machine time (a pause that lasted that
// long): realtimeNow goes on from where it stood before them.
void realtimeSkip(uint64_t clocks);
// Sleeps until nextDue (the next timer interrupt, or the end of a paced cycle);
// returns at once when it has passed. Never spins: nothing of the machine
// changes before then but input, and a back end with input wakes for it.
void realtimeWait(uint64_t nextDue);

}  // namespace platform
