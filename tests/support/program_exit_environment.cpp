// Every test of this binary runs with the program's end turned into an
// exception: a test that ends the program without expecting it fails (gtest
// reports the exception) instead of passing by the process exiting, and the
// tests after it still run. Death tests fork and still exit for real.
#include <gtest/gtest.h>

#include "machine/host.h"

namespace {

class ProgramExitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { platform::throwOnProgramExitForTests(); }
};

[[maybe_unused]] ::testing::Environment* const kProgramExitEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProgramExitEnvironment);

}  // namespace
