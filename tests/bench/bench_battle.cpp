// A kind-57 battle in real time, without a window: the loop spins for a while
// with the enemy crossing the horizon, and three incoming balls shake the
// screen. Prints the loop cycles per second, the tick callbacks per second
// against 1,193,182 / 32,768 Hz, each shake's length in milliseconds (500 loop
// cycles; about 500 ms wanted) and the processor use of one core.
//
// Usage: bench_battle [seconds, at least 20 (default)] [--data DIR]
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/state.h"
#include "bench_common.h"
#include "clock/timer.h"
#include "core/state.h"
#include "graphics/sprites.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/realtime.h"

namespace {

constexpr double kSecond = double(platform::kPitHz);
constexpr double kExpectedTickHz = double(platform::kPitHz) / 32768.0;

double runSeconds = 20;
uint64_t startClock = 0;
bool stopped = false;

// The shakes: an incoming ball's hit is asked for at these seconds, and each
// shake is timed from its start to the moment its count runs out.
constexpr double kHitAt[] = {4.0, 9.0, 14.0};
size_t nextHit = 0;
bool shaking = false;
uint64_t shakeStart = 0;
std::vector<double> shakeMs;
uint64_t shakeStartCycles = 0;
std::vector<uint64_t> shakeCycles;

void quitOnBreak() { quitFlag = 1; }

double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs inside every pump, after the due timer interrupts: watches the battle
// and ends it when the time is up.
void pumpEvents(uint64_t nextDue, bool, bool mayWait) {
  uint64_t now = platform::realtimeNow();
  double elapsed = double(now - startClock) / kSecond;
  if (nextHit < std::size(kHitAt) && elapsed >= kHitAt[nextHit] && !battle.ownHitRequest) {
    battle.ownHitRequest = 1;  // as when an incoming ball's whistle ends
    ++nextHit;
  }
  if (!shaking && battle.shakeCount > 0) {
    shaking = true;
    shakeStart = now;
    shakeStartCycles = battleCycles;
  } else if (shaking && battle.shakeCount == 0) {
    shaking = false;
    shakeMs.push_back(double(now - shakeStart) * 1000 / kSecond);
    shakeCycles.push_back(battleCycles - shakeStartCycles);
  }
  if (!stopped && elapsed >= runSeconds) {
    stopped = true;
    platform::requestBreak();
  }
  if (mayWait) platform::realtimeWait(nextDue);
}

platform::Backend benchBackend() {
  platform::Backend b = platform::nullBackend();
  b.now = platform::realtimeNow;
  b.pumpEvents = pumpEvents;
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  BenchArgs args = parseBenchArgs(argc, argv);
  std::string data = args.data;
  runSeconds = args.seconds;

  startBattleMachine(data, benchBackend(), quitOnBreak);
  voyage.selectedGun = 8;
  voyage.elevation = 25;

  std::printf("kind-57 battle in real time for %.0f s ...\n", runSeconds);
  std::fflush(stdout);
  startClock = platform::realtimeNow();
  uint64_t cyclesBefore = battleCycles;
  uint32_t ticksBefore = timer.fastTicks;
  double cpuBefore = processSeconds();
  int16_t result = seaBattle(57);
  double wall = double(platform::realtimeNow() - startClock) / kSecond;
  double cpu = processSeconds() - cpuBefore;
  uint64_t cycles = battleCycles - cyclesBefore;
  uint32_t ticks = timer.fastTicks - ticksBefore;

  std::printf("result %d after %.2f s; passes of the enemy %d, own hits %d\n", result, wall, battle.passCount,
              voyage.hullDamage);
  std::printf("loop cycles: %.0f per second (1,000 wanted)\n", double(cycles) / wall);
  double tickHz = double(ticks) / wall;
  std::printf("tick callbacks: %.3f per second, expected %.3f (%+.2f %%)\n", tickHz, kExpectedTickHz,
              (tickHz / kExpectedTickHz - 1) * 100);
  for (size_t i = 0; i < shakeMs.size(); ++i) {
    std::printf("shake: %.0f ms over %llu loop cycles (500; about 500 ms wanted)\n", shakeMs[i],
                (unsigned long long)shakeCycles[i]);
  }
  std::printf("CPU: %.2f %% of one core\n", cpu / wall * 100);
  return 0;
}
