#include "machine/realtime.h"

#include <chrono>
#include <thread>

#include "machine/machine.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

uint64_t realtimeNow() {
  static const Clock::time_point startTime = Clock::now();  // the first call is time 0
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startTime).count();
  if (elapsed < 0) elapsed = 0;
  uint64_t ns = uint64_t(elapsed);
  // Whole seconds and the rest apart, so the product never overflows.
  return ns / 1000000000u * kPitHz + ns % 1000000000u * kPitHz / 1000000000u;
}

void realtimeWait(uint64_t nextDue) {
  uint64_t now = realtimeNow();
  if (nextDue <= now) return;
  uint64_t clocks = nextDue - now;
  // Rounded up, so a wait for a due time never wakes just before it.
  uint64_t ns = (clocks * 1000000000u + kPitHz - 1) / kPitHz;
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

}  // namespace platform
