// Real-time pacing of the pump, without a window: the game's standard timer hook
// runs for a while in a waiting loop and then in a spinning loop. Prints the
// measured tick-callback rate against 1,193,182 / 32,768 Hz, the processor use
// while waiting, and the passes per second of a spinning loop.
//
// Usage: bench_realtime [seconds of waiting, at least 20 (default)]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/realtime.h"
#include "sound/timer.h"

namespace {

constexpr double kExpectedHz = double(platform::kPitHz) / 32768.0;
constexpr double kSecond = double(platform::kPitHz);

// Time of every tick callback, taken inside it.
uint64_t callbacks = 0;
uint64_t firstCallback = 0, lastCallback = 0;

void recordCallback() {
  uint64_t now = platform::realtimeNow();
  if (callbacks == 0) firstCallback = now;
  lastCallback = now;
  ++callbacks;
}

platform::Backend realtimeBackend() {
  platform::Backend b = platform::nullBackend();
  b.now = platform::realtimeNow;
  b.pumpEvents = [](uint64_t nextDue, bool, bool mayWait) {
    if (mayWait) platform::realtimeWait(nextDue);
  };
  return b;
}

double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  double waitSeconds = 20;
  if (argc > 1) waitSeconds = std::atof(argv[1]);
  if (waitSeconds < 20) waitSeconds = 20;

  platform::setBackend(realtimeBackend());
  platform::resetMachine();
  installTicker();
  timer.battleTickHook = recordCallback;  // runs inside every tick callback
  timer.battleTicking = 1;

  std::printf("waiting loop for %.0f s ...\n", waitSeconds);
  std::fflush(stdout);
  uint64_t start = platform::realtimeNow();
  double cpuStart = processSeconds();
  uint32_t fastStart = timer.fastTicks;
  uint64_t end = start + uint64_t(waitSeconds * kSecond);
  uint64_t waitingPumps = 0;
  while (platform::realtimeNow() < end) {
    platform::waitingForInput();
    platform::pump();
    ++waitingPumps;
  }
  double wall = double(platform::realtimeNow() - start) / kSecond;
  double cpu = processSeconds() - cpuStart;
  uint32_t ticks = timer.fastTicks - fastStart;

  double rate = callbacks > 1 ? double(callbacks - 1) * kSecond / double(lastCallback - firstCallback) : 0;
  double deviation = (rate / kExpectedHz - 1) * 100;
  std::printf("tick callbacks: %u in %.2f s (timer.fastTicks), first to last %.5f Hz\n", ticks, wall, rate);
  std::printf("tick rate: %.4f Hz, expected %.4f Hz, deviation %+.4f %% (goal within 0.1 %%): %s\n", rate,
              kExpectedHz, deviation, std::abs(deviation) <= 0.1 ? "ok" : "MISSED");
  double cpuPercent = cpu / wall * 100;
  std::printf("CPU while waiting: %.2f %% of one core (goal at most 2 %%): %s, %.0f pumps per second\n",
              cpuPercent, cpuPercent <= 2 ? "ok" : "MISSED", double(waitingPumps) / wall);

  // A spinning loop, as the battle's: pump on every pass, never marked waiting.
  const double spinSeconds = 3;
  uint64_t passes = 0;
  start = platform::realtimeNow();
  cpuStart = processSeconds();
  end = start + uint64_t(spinSeconds * kSecond);
  while (platform::realtimeNow() < end) {
    platform::pump();
    ++passes;
  }
  wall = double(platform::realtimeNow() - start) / kSecond;
  cpu = processSeconds() - cpuStart;
  std::printf("spin loop: %.0f pumps per second (about 1,000 expected), CPU %.2f %% of one core\n",
              double(passes) / wall, cpu / wall * 100);

  removeTicker();
  return 0;
}
