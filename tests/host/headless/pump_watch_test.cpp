// The headless pump's watch for a host: its watcher runs after the very pump
// whose step reaches the due time and after every pump that finds the watched
// word changed since the watcher last saw it, on no other pump; a start clears
// it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/headless/headless.h"
#include "machine/machine.h"

namespace {

using platform::headless::kPumpStep;
using platform::headless::pumpWatch;

int16_t word = 0;
std::vector<uint64_t> calls;  // the clock at each call of the watcher

void watcher() {
  calls.push_back(platform::elapsedClocks());
  pumpWatch.seen = word;
  if (platform::elapsedClocks() >= pumpWatch.dueAt) pumpWatch.dueAt = UINT64_MAX;
}

class PumpWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    word = 0;
    calls.clear();
    pumpWatch.watcher = watcher;
    pumpWatch.word = &word;
  }
  void TearDown() override { platform::headless::startForTests(); }
};

void pumps(int n) {
  for (int i = 0; i < n; ++i) platform::pump();
}

TEST_F(PumpWatchTest, TheWatcherRunsOnThePumpThatReachesTheDueTime) {
  pumpWatch.dueAt = 3 * kPumpStep;
  pumps(2);
  EXPECT_TRUE(calls.empty());
  pumps(1);
  EXPECT_EQ(calls, std::vector<uint64_t>{3 * kPumpStep});
  pumps(5);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PumpWatchTest, TheWatcherRunsOnceForEveryChangeOfTheWord) {
  pumps(3);
  EXPECT_TRUE(calls.empty());
  word = 2;
  pumps(3);
  EXPECT_EQ(calls, std::vector<uint64_t>{4 * kPumpStep});
  word = 0;
  pumps(1);
  word = 1;
  pumps(1);
  EXPECT_EQ(calls, (std::vector<uint64_t>{4 * kPumpStep, 7 * kPumpStep, 8 * kPumpStep}));
}

TEST_F(PumpWatchTest, AStartClearsTheWatch) {
  pumpWatch.dueAt = 0;
  platform::headless::startForTests();
  word = 3;
  pumps(4);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(pumpWatch.watcher, nullptr);
}

}  // namespace
