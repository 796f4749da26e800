#include "host/web/wake_clock.h"

#include <algorithm>

namespace platform::web {

bool wakeClockLooks(WakeClock& wake, uint64_t nextDue, bool mayWait) {
  if (!wake.behind) return true;
  if (mayWait) return nextDue >= wake.lastReal;
  return ++wake.readsBehind % kReadsBetweenLooks == 0;
}

bool wakeClockPump(WakeClock& wake, uint64_t nextDue, bool mayWait) {
  uint64_t real = wake.lastReal;
  if (mayWait && nextDue > wake.clock && nextDue < real) {
    wake.clock = nextDue;
    wake.behind = real - nextDue;
    return false;
  }
  // A wait whose moment real time has not reached, or a read at real time,
  // is caught up; any other pump (a read, or a wait that knows no moment ahead
  // of the clock, as a pump inside the timer's handler) goes on with real time
  // as far behind as it was.
  bool caughtUp = mayWait ? nextDue >= real : wake.behind == 0;
  if (!caughtUp) {
    wake.clock = std::max(wake.clock, real - wake.behind);
    wake.behind = real - wake.clock;
    return false;
  }
  wake.behind = 0;
  wake.clock = std::max(wake.clock, real);
  return true;
}

void wakeClockSlept(WakeClock& wake, uint64_t real) {
  wake.lastReal = wake.lastYield = real;
  wake.behind = real > wake.clock ? real - wake.clock : 0;
}

}  // namespace platform::web
