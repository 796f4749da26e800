// Shared set-up of the fuzz targets: the headless machine started afresh for
// every input, a data directory of the process's own, and the end of the
// program (a refused file) caught as it is in the tests.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/reset.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace fuzzing {

inline const std::filesystem::path& dataDirectory() {
  static const std::filesystem::path directory = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("kestrel_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "pak");
    platform::throwOnProgramExitForTests();
    return d;
  }();
  return directory;
}

// Every module at its program-start state, with the data directory in use.
inline void startInput() {
  platform::setDataDirectory(dataDirectory().c_str());
  platform::headless::startForTests();
  resetForTests();
}

// The input as the file pak/<name>.
inline void writeData(const char* name, const uint8_t* data, size_t size) {
  std::string path = (dataDirectory() / "pak" / name).string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// Runs a part of the game that may refuse its input by ending the program.
template <typename Body>
void refusable(Body body) {
  try {
    body();
  } catch (const platform::ProgramExit&) {
  }
}

}  // namespace fuzzing
