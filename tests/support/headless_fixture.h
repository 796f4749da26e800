// Shared set-up of the headless platform tests: a scratch directory of the
// test's own, the headless machine started afresh, and a small program of the
// kind the game is to run scripts against.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tests/support/file_helpers.h"

namespace headlesstest {

using filetest::readFile;

// Waits for keys and draws what it is given, echoing them, until the run ends.
inline void echoProgram() {
  platform::setVideoMode(4);
  while (!platform::quitRequested()) {
    if (platform::biosKeyWaiting()) {
      platform::consolePutChar(char(platform::biosReadKey() & 0xFF));
      continue;
    }
    platform::waitingForInput();
    platform::pump();
  }
}

// The echo program to the end of its run, which exits with status 0; the
// screen it leaves.
inline std::vector<uint8_t> runEchoProgramToItsEnd() {
  try {
    echoProgram();
    platform::exitProgram(0);
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  return std::vector<uint8_t>(platform::screen, platform::screen + platform::kScreenBytes);
}

// The directory is named by the prefix and the process, so that tests run in
// parallel do not share one.
class Fixture : public ::testing::Test {
 protected:
  explicit Fixture(const std::string& prefix)
      : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {}
  std::filesystem::path dir;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    platform::headless::startForTests();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace headlesstest
