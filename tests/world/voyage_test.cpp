// The set-up of a new voyage and the passing of days.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/flow_fixture.h"

namespace {

using flowtest::RandomModel;

// Checks what newVoyage sets, what it leaves alone and how advanceDays moves the calendar, the
// market and the news price. Most tests copy the market tables before the call, replay the same
// draws in a RandomModel, drift the copies with modelDrift and compare them byte for byte. The
// order and number of draws therefore matter as much as the values: clue, treasure island,
// kidnapper island with its redraws, drift, news price. Tests that call newVoyage run
// setUpHardware first, except the one that checks the one-time set-up itself.
class VoyageTest : public flowtest::Fixture {};

// The clock that newVoyage finds when it seeds: the seed is its low 16 bits + 123.
void startClockAt(uint32_t ticks) { timer.clockTicks = ticks; }

TEST_F(VoyageTest, NewVoyageSetsTheStartingRecordAndLeavesTheRestAlone) {
  setUpHardware();
  // The record is filled with values a new voyage would not have, so that a field that was reset
  // can be told from one that was passed over.
  voyage.destination = 9;
  voyage.ransomSunk = 1;
  voyage.gunState[0] = 7;
  for (int gun = 1; gun <= kGunCount; ++gun) voyage.gunState[gun] = 3;
  voyage.gameStatus = lost;
  voyage.gold = -1;
  pointer.pointerX = 30;
  pointer.pointerY = 40;
  quitFlag = 1;
  newVoyage();
  EXPECT_EQ(quitFlag, 0);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(voyage.day, 1);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(voyage.food, 224);
  EXPECT_EQ(voyage.shot, 45);
  EXPECT_EQ(voyage.holdRoom, 180);
  EXPECT_EQ(voyage.port, 4);
  EXPECT_EQ(voyage.hullDamage, 0);
  EXPECT_EQ(voyage.selectedGun, 8);
  EXPECT_EQ(voyage.elevation, 45);
  const int16_t cargo[kGoodsCount] = {4, 2, 1, 1, 1, 2, 6, 3};
  int bundles = 0;
  for (int g = 0; g < kGoodsCount; ++g) {
    EXPECT_EQ(voyage.cargo[g], cargo[g]) << "good " << g;
    bundles += voyage.cargo[g];
  }
  // The starting cargo adds up to 20 bundles, which with 180 of free room makes 200. Changing one
  // of the two figures calls for changing the other.
  EXPECT_EQ(bundles + voyage.holdRoom, 200);
  for (int gun = 1; gun <= kGunCount; ++gun) EXPECT_EQ(voyage.gunState[gun], 0) << "gun " << gun;
  // Guns are numbered from 1, so slot 0 belongs to no gun and must keep its 7.
  EXPECT_EQ(voyage.gunState[0], 7);
  EXPECT_EQ(voyage.destination, 9);
  EXPECT_EQ(voyage.ransomSunk, 1);
  EXPECT_EQ(pointer.pointerX, 0);
  EXPECT_EQ(pointer.pointerY, 0);
  EXPECT_GE(voyage.newsPrice, 800);
  EXPECT_LE(voyage.newsPrice, 1199);
}

// The seed whose draws give the kidnapper island the treasure island's number
// at least twice before it differs.
uint16_t seedWithRepeatedKidnapperDraws() {
  for (uint32_t seed = 0; seed < 65536; ++seed) {
    RandomModel m(seed);
    // The first draw after seeding goes to the clue and is thrown away here, so that the next one
    // lines up with the treasure island.
    m.draw();
    int treasure = m.draw() % 4;
    int repeats = 0;
    while (m.draw() % 4 == treasure) ++repeats;
    if (repeats >= 2) return uint16_t(seed);
  }
  // The function returns a value, so the fatal assertions, which return nothing, can't be used
  // here.
  ADD_FAILURE() << "no seed found";
  return 0;
}

TEST_F(VoyageTest, DrawsComeInOrderAfterTheSeedIncludingKidnapperRedraws) {
  setUpHardware();
  // The clock below is set to this seed less 123, in 16 bits. A seed of 100 would give 65513, and
  // adding 123 wraps round to 100 again.
  uint16_t seed = seedWithRepeatedKidnapperDraws();
  // The clock wraps past 16 bits: only its low 16 bits plus 123 make the seed.
  startClockAt(0x30000u + uint16_t(seed - 123));
  // The copies must be taken before newVoyage, which drifts the real tables. The model then drifts
  // the copies from the same starting point.
  PriceRow prices[kPriceRows];
  uint8_t dicker[kPriceRows][kPortColumns];
  std::memcpy(prices, market.priceTable, sizeof prices);
  std::memcpy(dicker, market.dickerLimit, sizeof dicker);

  newVoyage();

  EXPECT_EQ(lastRandomSeed(), seed);
  RandomModel m(seed);
  EXPECT_EQ(voyage.clueIndex, m.draw() % 6);
  EXPECT_EQ(voyage.treasureIsland, m.draw() % 4);
  int kidnapper;
  int draws = 0;
  do {
    kidnapper = m.draw() % 4;
    ++draws;
  } while (kidnapper == voyage.treasureIsland);
  // At least two repeats and the draw that ends them. Without this the test could pass on a seed
  // that needs no redraw.
  EXPECT_GE(draws, 3);
  EXPECT_EQ(voyage.kidnapperIsland, kidnapper);
  EXPECT_NE(voyage.kidnapperIsland, voyage.treasureIsland);
  flowtest::modelDrift(m, prices, dicker);
  EXPECT_EQ(voyage.newsPrice, 800 + m.draw() % 400);
  EXPECT_EQ(randomState(), m.state);  // and no other draw
  EXPECT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0);
  EXPECT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0);
}

TEST_F(VoyageTest, KidnapperIslandNeverEqualsTreasureIslandOverManySeeds) {
  setUpHardware();
  // The steps of 7 give 286 different seeds, from 123 to 2118.
  for (uint32_t clock = 0; clock < 2000; clock += 7) {
    startClockAt(clock);
    newVoyage();
    ASSERT_NE(voyage.kidnapperIsland, voyage.treasureIsland) << "clock " << clock;
    ASSERT_GE(voyage.clueIndex, 0);
    ASSERT_LE(voyage.clueIndex, 5);
    ASSERT_GE(voyage.treasureIsland, 0);
    ASSERT_LE(voyage.treasureIsland, 3);
    ASSERT_LE(voyage.kidnapperIsland, 3);
  }
}

TEST_F(VoyageTest, SecondVoyageKeepsTheMarketAndDestinationAndDriftsOnceMore) {
  setUpHardware();
  startClockAt(100);
  newVoyage();
  voyage.destination = 2;
  voyage.day = 17;
  // Copied after the first voyage, so the comparison below fails if the second one puts the market
  // back to its opening prices.
  PriceRow prices[kPriceRows];
  uint8_t dicker[kPriceRows][kPortColumns];
  std::memcpy(prices, market.priceTable, sizeof prices);
  std::memcpy(dicker, market.dickerLimit, sizeof dicker);
  startClockAt(500);  // the title and its questions took time
  newVoyage();
  EXPECT_EQ(lastRandomSeed(), 623u);
  EXPECT_EQ(voyage.destination, 2);
  EXPECT_EQ(voyage.day, 1);
  RandomModel m(623);
  // The clue's draw and the treasure island's are passed over. The loop after them uses up the
  // kidnapper's draws, including the one that differs, which leaves the model where the drift
  // begins.
  m.draw();
  m.draw();
  int treasure = voyage.treasureIsland;
  while (m.draw() % 4 == treasure) {
  }
  flowtest::modelDrift(m, prices, dicker);  // from the last voyage's market
  EXPECT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0);
  EXPECT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0);
}

TEST_F(VoyageTest, FirstNewVoyageRunsTheOneTimeSetUpAndTheDeviceMenu) {
  // The device menu waits for keys, so its answers must be loaded before the first newVoyage. The
  // wait lets the clock run on, which the second seed depends on.
  platform::headless::loadScriptText("wait 5\ntype 1\nkey enter\nkey space\n");  // a slow player
  newVoyage();
  EXPECT_EQ(hardwareReady, 1);
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_EQ(platform::videoMode(), 4);
  EXPECT_EQ(platform::glyphTable(), screenmode.boxGlyphTable);
  EXPECT_EQ(pointer.deviceChosen, 1);
  EXPECT_EQ(pointer.useKeypad, 1);
  EXPECT_NE(sprites.shipSprites[0][0][0], nullptr);
  // The very first seed comes before the menu, from the clock just started.
  EXPECT_EQ(lastRandomSeed(), 123u);

  // The next voyage is seeded from the clock that ran through the menu, and
  // asks nothing.
  uint32_t before = timer.clockTicks;
  EXPECT_GE(before, 5u);
  newVoyage();
  // A clock that stands still shows that the second voyage neither waited nor asked for anything.
  EXPECT_EQ(timer.clockTicks, before);
  EXPECT_EQ(lastRandomSeed(), uint16_t(before + 123));
}

// The number of drifts is given by hand, not worked out from the days, so that the test doesn't
// repeat the rule it checks.
struct DayCase {
  int16_t startDay;
  int16_t days;
  int drifts;
  int16_t endDay;
};
// The test framework finds this by its name and argument type and uses it to describe a failing
// case in words; without it the case would be shown as raw bytes.
void PrintTo(const DayCase& c, std::ostream* out) { *out << "day " << c.startDay << " + " << c.days << " days"; }

class AdvanceDaysTest : public VoyageTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(AdvanceDaysTest, DriftsOnTheTenthDaysAndDrawsANewsPrice) {
  const DayCase& c = GetParam();
  voyage.day = c.startDay;
  // A price of 1 lies outside the drawn range of 800 to 1199, so an old value left in place is
  // noticed.
  voyage.newsPrice = 1;
  seedRandom(4242);
  PriceRow prices[kPriceRows];
  uint8_t dicker[kPriceRows][kPortColumns];
  std::memcpy(prices, market.priceTable, sizeof prices);
  std::memcpy(dicker, market.dickerLimit, sizeof dicker);

  advanceDays(c.days);

  RandomModel m(4242);
  // All drifts are drawn before the news price, and the price is drawn once for the whole call,
  // not once a day.
  for (int i = 0; i < c.drifts; ++i) flowtest::modelDrift(m, prices, dicker);
  EXPECT_EQ(voyage.day, c.endDay);
  EXPECT_EQ(voyage.newsPrice, 800 + m.draw() % 400);
  EXPECT_EQ(randomState(), m.state);
  EXPECT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0);
  EXPECT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0);
}

// A drift belongs to a tenth day that is left, not to one that is reached: 1 + 9 stops on day 10
// without a drift, and 10 + 1 has one. Day 0 counts as a tenth day, so 0 + 31 drifts on 0, 10, 20
// and 30.
INSTANTIATE_TEST_SUITE_P(Cases, AdvanceDaysTest,
                         ::testing::Values(DayCase{9, 12, 2, 21}, DayCase{10, 1, 1, 11}, DayCase{1, 9, 0, 10},
                                           DayCase{0, 1, 1, 1}, DayCase{29, 2, 1, 31}, DayCase{11, 8, 0, 19},
                                           DayCase{0, 31, 4, 31}));

TEST_F(VoyageTest, AdvanceDaysByZeroChangesNothing) {
  // Day 10 is chosen because leaving it would cause a drift. With no days to pass, neither the
  // drift nor the news price may take a draw.
  voyage.day = 10;
  voyage.newsPrice = 1;
  seedRandom(99);
  PriceRow prices[kPriceRows];
  std::memcpy(prices, market.priceTable, sizeof prices);
  advanceDays(0);
  EXPECT_EQ(voyage.day, 10);
  EXPECT_EQ(voyage.newsPrice, 1);
  EXPECT_EQ(randomState(), 99u);
  EXPECT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0);
}

}  // namespace
