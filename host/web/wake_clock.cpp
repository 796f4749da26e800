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
  bool stepping = mayWait && nextDue > wake.clock && nextDue < real;
  if (stepping || (!mayWait && wake.behind)) {
    wake.clock = stepping ? nextDue : std::max(wake.clock, real - wake.behind);
    wake.behind = real - wake.clock;
    return false;
  }
  wake.behind = 0;
  wake.clock = std::max(wake.clock, real);
  return true;
}

}  // namespace platform::web
