// What both real-time benchmarks share: their command line (--data DIR,
// default the directory of the executable where the build puts pak/, and the
// seconds to run each part, at least 20) and the machine they play a battle on.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "clock/timer.h"
#include "core/state.h"
#include "graphics/sprites.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"

struct BenchArgs {
  std::string data;
  double seconds = 20;
};

// Where the build puts the benchmark, and pak/ beside it.
inline std::string executableDirectory(const char* argv0) {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = argv0;
  return exe.parent_path().string();
}

inline BenchArgs parseBenchArgs(int argc, char** argv) {
  BenchArgs args;
  args.data = executableDirectory(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
      args.data = argv[++i];
    } else {
      args.seconds = std::atof(argv[i]);
    }
  }
  if (args.seconds < 20) args.seconds = 20;
  return args;
}

// A machine in the game's graphics mode on the given back end, sprites loaded,
// no pointing device (the pointer stays where the battle puts it), and a voyage
// on day 5 with its starting crew and shot.
inline void startBattleMachine(const std::string& data, const platform::Backend& backend, void (*onBreak)()) {
  platform::setBackend(backend);
  platform::resetMachine();
  platform::setDataDirectory(data.c_str());
  platform::setVideoMode(4);
  platform::setBreakHandler(onBreak);
  installTicker();
  loadAllSprites();
  pointer.deviceChosen = 1;
  voyage = VoyageState{};
  voyage.day = 5;
  voyage.men = 32;
  voyage.shot = 45;
}
