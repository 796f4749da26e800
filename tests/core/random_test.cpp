// The random generator: its well-known first draws and its recurrence.
#include <gtest/gtest.h>

#include "core/program.h"
#include "tests/support/flow_fixture.h"

namespace {

using flowtest::RandomModel;

TEST(RandomTest, SeededWithOneGivesTheWellKnownFirstDraws) {
  seedRandom(1);
  EXPECT_EQ(lastRandomSeed(), 1u);
  const int16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int16_t value : expected) EXPECT_EQ(randomDraw(), value);
  EXPECT_EQ(lastRandomSeed(), 1u);  // drawing does not change the seed kept
}

TEST(RandomTest, StateFollowsTheRecurrenceAndRandomBelowIsTheDrawModuloN) {
  seedRandom(0xFFFFFFFFu);
  RandomModel model(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    int16_t n = int16_t(1 + i % 400);
    int draw = model.draw();
    ASSERT_EQ(randomBelow(n), draw % n) << "draw " << i;
    ASSERT_EQ(randomState(), model.state);
  }
}

}  // namespace
