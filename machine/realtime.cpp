#include "machine/realtime.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "machine/machine.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Read by the audio thread too.
std::atomic<uint64_t> skipped{0};

}  // namespace

uint64_t realtimeNow() {
  static const Clock::time_point startTime = Clock::now();  // the first call is time 0
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startTime).count();
  if (elapsed < 0) elapsed = 0;
  uint64_t ns = uint64_t(elapsed);
  // Whole seconds and the rest apart, so the product never overflows.
  uint64_t clocks = ns / 1000000000u * kPitHz + ns % 1000000000u * kPitHz / 1000000000u;
  uint64_t left = skipped.load(std::memory_order_acquire);
  return clocks > left ? clocks - left : 0;
}

void realtimeSkip(uint64_t clocks) { skipped.fetch_add(clocks, std::memory_order_acq_rel); }

void realtimeWait(uint64_t nextDue) {
  uint64_t now = realtimeNow();
  if (nextDue <= now) return;
  uint64_t clocks = nextDue - now;
  // Rounded up, so a wait for a due time never wakes just before it.
  uint64_t ns = (clocks * 1000000000u + kPitHz - 1) / kPitHz;
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

}  // namespace platform
