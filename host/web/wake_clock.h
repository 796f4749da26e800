// The browser's clock for the game: real time, but a pump never moves it past
// the moment that pump is due for (the next timer interrupt, the end of a paced
// cycle). The page wakes the game about once a frame; after a sleep through
// several such moments the pumps step through them one at a time, so each of
// the game's cycles runs at its own time and its sounds keep their spacing,
// though the browser woke the game once for all of them. Plain code: the
// browser's back end drives it, and tests drive it with a clock of their own.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace platform::web {

struct WakeClock {
  uint64_t clock = 0;      // what the game sees as now
  uint64_t behind = 0;     // real time less clock, while it steps
  uint64_t lastReal = 0;   // real time as last looked at
  uint64_t lastYield = 0;  // real time the game last gave the browser the main thread
  unsigned readsBehind = 0;
  bool screenStill = false;   // the last look at the screen found no change
  bool padConnected = false;  // a gamepad, which only a wake reads
};

// A game whose next moment comes sooner is woken no more often than this
// (about a frame): each wake costs the browser's main thread more than many of
// the game's millisecond cycles, and its timers are coarse anyway. Input still
// wakes it at once.
constexpr uint64_t kWakeClocks = kPitHz / 60;
// While the screen stands still, twice that: a change shows a frame later at
// most, and the sound, handed over in chunks longer than that, is not
// starved. Input still wakes the game at once, so what it changes shows at once;
// but a gamepad is read only at a wake, and a short push needs every frame.
constexpr uint64_t kStillWakeClocks = kPitHz / 30;
// Behind, a read looks at the real clock only once in this many.
constexpr unsigned kReadsBetweenLooks = 16;

// Whether this pump must look at the real clock first (each look is a call to
// the page): caught up, always; behind, only when a step would reach the time
// last looked at, and every so many reads.
bool wakeClockLooks(WakeClock& wake, uint64_t nextDue, bool mayWait);

// Moves the clock on for a pump (mayWait and nextDue as the machine gives
// them), real time being wake.lastReal. True when it stands at real time
// again: the screen and the sound may be handed over and the pump may sleep.
// Behind, a pump that may wait goes on to the moment it is due for at once,
// and a read moves the clock on with real time, still behind, so that a loop
// of reads still moves the machine on; only a wait whose moment is still ahead
// in real time catches up.
bool wakeClockPump(WakeClock& wake, uint64_t nextDue, bool mayWait);

// The browser had the main thread until real time `real`: the game is behind
// by the time it slept.
void wakeClockSlept(WakeClock& wake, uint64_t real);

// The longest the game sleeps at once, and the real time a caught-up pump
// that may sleep sleeps until.
inline uint64_t wakeClockLongestSleep(const WakeClock& wake) {
  return wake.screenStill && !wake.padConnected ? kStillWakeClocks : kWakeClocks;
}
inline uint64_t wakeClockWakeAt(const WakeClock& wake, uint64_t nextDue) {
  uint64_t soonest = wake.lastYield + wakeClockLongestSleep(wake);
  return nextDue > soonest ? nextDue : soonest;
}

}  // namespace platform::web
