// Real-time cost of the game's waits, without a window: a back end that
// sleeps as the desktop's does (until the next timer interrupt or the next
// input event) runs the game's own code in real time. Prints side by side, over
// the same run: the processor use of the whole process (all threads) at a
// dialog and during a quiet-passage battle, the tick rate against
// 1,193,182 / 32,768 Hz, and how long key presses take to reach a key wait.
//
// Usage: bench_realtime [seconds for each part, at least 20 (default)] [--data DIR]
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle.h"
#include "bench_common.h"
#include "clock/timer.h"
#include "core/state.h"
#include "dialog/catalogue.h"
#include "graphics/sprites.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/realtime.h"

namespace {

constexpr double kExpectedHz = double(platform::kPitHz) / 32768.0;
constexpr double kSecond = double(platform::kPitHz);

double partSeconds = 20;
uint64_t partEnd = 0;
bool breakSent = false;

// Input from another thread, as the window system's events come: a byte on a
// pipe wakes the waiting pump, which posts it as a key.
int inputPipe[2] = {-1, -1};
std::atomic<uint64_t> keyPostedAt{0};

void quitOnBreak() { quitFlag = 1; }

// The tick callbacks, seen from the pump that ran them (the battle installs
// hooks of its own inside the tick).
uint64_t tickCount = 0, firstTickAt = 0, lastTickAt = 0;
uint32_t ticksSeen = 0;
void noteTicks(uint64_t now) {
  if (timer.fastTicks == ticksSeen) return;
  tickCount += timer.fastTicks - ticksSeen;
  if (firstTickAt == 0) tickCount = 1, firstTickAt = now;
  ticksSeen = timer.fastTicks;
  lastTickAt = now;
}

double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // every thread of the process
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// True when a key was posted.
bool takeInput() {
  bool any = false;
  char byte;
  while (read(inputPipe[0], &byte, 1) == 1) {
    platform::pushKey(0x39, ' ');
    any = true;
  }
  return any;
}

// A key posted by one pump is taken by the next: neither sleeps before the
// game has seen it.
bool keyNotSeenYet = false;

// The desktop's pump without the window: input first, then the sleep until the
// next due time or the next input, whichever is first.
void pumpEvents(uint64_t nextDue, bool, bool mayWait) {
  uint64_t now = platform::realtimeNow();
  noteTicks(now);
  bool mustNotSleep = keyNotSeenYet;
  keyNotSeenYet = false;
  if (takeInput()) keyNotSeenYet = mustNotSleep = true;
  if (partEnd && now >= partEnd && !breakSent) {
    breakSent = true;
    platform::requestBreak();
  }
  if (!mayWait || mustNotSleep || nextDue <= now) return;
  uint64_t ms = (nextDue - now) * 1000 / platform::kPitHz;
  if (ms >= 1) {
    pollfd fd{inputPipe[0], POLLIN, 0};
    if (poll(&fd, 1, int(ms)) > 0) {
      keyNotSeenYet = takeInput();
      return;
    }
  }
  platform::realtimeWait(nextDue);
}

platform::Backend benchBackend() {
  platform::Backend b = platform::nullBackend();
  b.now = platform::realtimeNow;
  b.pumpEvents = pumpEvents;
  return b;
}

struct Part {
  const char* name;
  double wall = 0, cpu = 0;
  uint32_t ticks = 0;
  double firstTick = 0, lastTick = 0;
};

template <typename Body>
Part measure(const char* name, Body body) {
  std::printf("%s for %.0f s ...\n", name, partSeconds);
  std::fflush(stdout);
  quitFlag = 0;
  breakSent = false;
  tickCount = 0;
  firstTickAt = 0;
  ticksSeen = timer.fastTicks;
  uint64_t start = platform::realtimeNow();
  partEnd = start + uint64_t(partSeconds * kSecond);
  double cpuStart = processSeconds();
  body();
  Part p{name};
  p.wall = double(platform::realtimeNow() - start) / kSecond;
  p.cpu = processSeconds() - cpuStart;
  p.ticks = uint32_t(tickCount);
  p.firstTick = double(firstTickAt);
  p.lastTick = double(lastTickAt);
  partEnd = 0;
  return p;
}

double tickRate(const Part& p) { return p.ticks > 1 ? double(p.ticks - 1) * kSecond / (p.lastTick - p.firstTick) : 0; }

}  // namespace

int main(int argc, char** argv) {
  BenchArgs args = parseBenchArgs(argc, argv);
  std::string data = args.data;
  partSeconds = args.seconds;
  if (pipe(inputPipe) != 0) return 1;
  fcntl(inputPipe[0], F_SETFL, O_NONBLOCK);

  startBattleMachine(data, benchBackend(), quitOnBreak);

  Part dialog = measure("a dialog waiting for the player", [] { showDialog<Dialog::readLog>(); });
  Part battle = measure("a quiet-passage battle", [] { seaBattle(20); });

  // Key presses from another thread, at odd moments between ticks, each read by
  // the game's key wait.
  std::vector<double> latencyMs;
  std::thread presser([] {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(100000 + 7919 * i));
      keyPostedAt = platform::realtimeNow();
      char byte = 1;
      if (write(inputPipe[1], &byte, 1) != 1) return;
      while (keyPostedAt != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 20; ++i) {
    platform::dosReadKey();
    latencyMs.push_back(double(platform::realtimeNow() - keyPostedAt) * 1000 / kSecond);
    keyPostedAt = 0;
  }
  presser.join();
  removeTicker();

  auto cpuPercent = [](const Part& p) { return p.cpu / p.wall * 100; };
  auto deviation = [](const Part& p) { return (tickRate(p) / kExpectedHz - 1) * 100; };
  std::printf("\n%-34s %14s %14s\n", "", "dialog", "quiet battle");
  std::printf("%-34s %14.1f %14.1f\n", "seconds", dialog.wall, battle.wall);
  std::printf("%-34s %13.3f%% %13.3f%%\n", "CPU of the process, one core", cpuPercent(dialog), cpuPercent(battle));
  std::printf("%-34s %14s %14s\n", "  goal", "<= 0.5 %", "<= 1 %");
  std::printf("%-34s %14.4f %14.4f\n", "tick rate, Hz", tickRate(dialog), tickRate(battle));
  std::printf("%-34s %+13.4f%% %+13.4f%%\n", "  against 1,193,182 / 32,768 Hz", deviation(dialog), deviation(battle));
  double worst = *std::max_element(latencyMs.begin(), latencyMs.end());
  double tickMs = 1000 / kExpectedHz;
  std::printf("key press to the game: worst %.2f ms of %zu (one tick is %.2f ms)\n", worst, latencyMs.size(), tickMs);
  bool ok = cpuPercent(dialog) <= 0.5 && cpuPercent(battle) <= 1 && std::abs(deviation(dialog)) <= 0.05 &&
            std::abs(deviation(battle)) <= 0.05 && worst <= tickMs;
  std::printf("goals: %s\n", ok ? "all met" : "MISSED");
  return 0;
}
