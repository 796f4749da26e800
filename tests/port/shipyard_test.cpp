// The shipyard played through the keypad: the pause, the price by damage and
// port, a repair all or nothing, and the guns it gives back.
#include <gtest/gtest.h>

#include <string>

#include "port/shipyard.h"
#include "tests/port/port_fixture.h"

namespace {

using namespace porttest;

// Plays shipyard() with scripted button presses and then compares the voyage with what it was
// before. A test sets port, damage and gold, queues the expected dialogs on a Player, and lets
// play() run the screen until it returns by itself. The guns set up here cover the states a repair
// must clear and those it must leave alone, so both outcomes can be checked on the same slots.
class ShipyardTest : public porttest::Fixture {
 protected:
  void SetUp() override {
    // Must come first: the base set-up replaces the whole voyage and would wipe out the guns set
    // below.
    Fixture::SetUp();
    // Slot 0 is no gun: whatever it holds stays.
    voyage.gunState[0] = 3;
    voyage.gunState[2] = 3;
    voyage.gunState[7] = 3;
    voyage.gunState[9] = 1;  // the trader empties loaded guns, the yard does not
    voyage.gunState[11] = 2;
  }
  void expectGunsAsBefore() {
    EXPECT_EQ(voyage.gunState[0], 3);
    EXPECT_EQ(voyage.gunState[2], 3);
    EXPECT_EQ(voyage.gunState[7], 3);
    EXPECT_EQ(voyage.gunState[9], 1);
    EXPECT_EQ(voyage.gunState[11], 2);
  }
};

TEST_F(ShipyardTest, NoDamageMeansThePauseAndNoPrice) {
  uint32_t start = timer.clockTicks;
  Player player;
  player.press(kContinue, "You are in luck your ship and riggins need no repairs!");
  play(player, [] { shipyard(); });
  ASSERT_EQ(player.seen.size(), 1u);
  // The clock was noted at the press, so it includes the pause and the pointer's way to the
  // button; the upper bound leaves a few ticks for the latter.
  EXPECT_GE(player.seen[0].clock - start, 54u);
  EXPECT_LT(player.seen[0].clock - start, 60u);
  EXPECT_EQ(player.seen[0].picture, kYardFill);
  EXPECT_EQ(voyage.gold, 5000);
  expectGunsAsBefore();
}

// The price is the port's repair rate (100, 300, 200, 300, 200, 450, 200 with
// the initial table) times the hits, plus 300.
struct RepairCase {
  const char* name;
  int16_t port, hits;
  int32_t gold;
  Span answer;
  // Checked in the yard's question in every case, even where nothing is paid.
  int32_t price;
  bool repaired;
};
void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }
class RepairTest : public ShipyardTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(RepairTest, TheYardMendsAllOrNothing) {
  const RepairCase& c = GetParam();
  voyage.port = c.port;
  voyage.hullDamage = c.hits;
  voyage.gold = c.gold;
  uint32_t start = timer.clockTicks;
  Player player;
  player.press(c.answer, "The yard master asks " + std::to_string(c.price) + " in gold to fix the ship");
  // Aye without a repair can only mean too little gold, which brings a second dialog to be
  // answered.
  bool tooPoor = c.answer.left == kAye.left && !c.repaired;
  if (tooPoor) player.press(kContinue, "I cannot give ye credit!");
  play(player, [] { shipyard(); });
  EXPECT_GE(player.seen[0].clock - start, 54u);
  if (c.repaired) {
    EXPECT_EQ(voyage.hullDamage, 0);
    EXPECT_EQ(voyage.gold, c.gold - c.price);
    EXPECT_EQ(voyage.gunState[2], 0);
    EXPECT_EQ(voyage.gunState[7], 0);
    EXPECT_EQ(voyage.gunState[0], 3);
    EXPECT_EQ(voyage.gunState[9], 1);
    EXPECT_EQ(voyage.gunState[11], 2);
  } else {
    EXPECT_EQ(voyage.hullDamage, c.hits);
    EXPECT_EQ(voyage.gold, c.gold);
    expectGunsAsBefore();
  }
}

// Two cases sit on the gold limit: 11 hits at 450 plus 300 make 5250, exactly the gold on hand,
// and are repaired, while 399 is one short of 100 + 300 and changes nothing.
INSTANTIATE_TEST_SUITE_P(Prices, RepairTest,
                         ::testing::Values(RepairCase{"OneHitInCasablanca", 4, 1, 5000, kAye, 400, true},
                                           RepairCase{"TwoHitsInBenghazi", 9, 2, 5000, kAye, 1200, true},
                                           RepairCase{"ElevenHitsInBenghazi", 9, 11, 5250, kAye, 5250, true},
                                           RepairCase{"Nay", 4, 1, 5000, kNay, 400, false},
                                           RepairCase{"TooLittleGold", 4, 1, 399, kAye, 400, false}),
                         [](const ::testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

}  // namespace
