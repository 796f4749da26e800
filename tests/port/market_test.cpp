// Prices, the drift of the price table, and the rumours.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dialog/texts.h"
#include "tests/support/flow_fixture.h"

namespace {

using flowtest::RandomModel;

// Checks the market against two kinds of expectation: literal prices for the starting table, and a
// replay for what is random. A RandomModel given the game's seed or its current state makes the
// same draws, so the tests work out the next drift or rumour themselves and compare texts, tables
// and generator state with the game's. The market and the voyage are globals put back before each
// test, and tests that depend on a draw seed the generator first.
class MarketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    voyage = VoyageState{};
    voyage.clueIndex = 2;
  }
};

const char* const kPorts[kPortColumns] = {"Casablanca", "Tangier", "Algiers", "Tunis", "Tripoli", "Benghazi", "Tobruk"};

// The figures fit multiplier x (table value + 4 - level) for buying and multiplier x (table value
// - 4 + level) for selling. Tea has multiplier 5 and value 10 at Casablanca: 5 x 14 = 70 to buy, 5
// x 6 = 30 to sell, and at level 3 buying falls to 5 x 11 = 55.
TEST_F(MarketTest, GoodsPricesAtTheReferenceValues) {
  struct Case {
    int16_t good, sell, level, port, price;
  } cases[] = {
      {0, 0, 0, 4, 70},   {0, 1, 0, 4, 30},   // Tea at Casablanca
      {1, 0, 0, 8, 1100}, {1, 1, 0, 8, 900},  // Silk at Tripoli
      {4, 0, 0, 7, 24},   {4, 1, 0, 7, 8},    // Cocoa at Tunis
      {0, 0, 1, 4, 65},   {0, 0, 3, 4, 55},   // each level takes one multiplier off buying
      {0, 1, 2, 4, 40},   {0, 1, 3, 4, 45},   // and puts one on selling
      {6, 1, 0, 5, 8},    {6, 1, 0, 6, 8},    // Tobacco at 8: the lowest goods price
      {7, 0, 0, 10, 220}, {2, 1, 0, 4, 432},  // Rum at Tobruk, Muskets at Casablanca
  };
  for (const Case& c : cases) {
    EXPECT_EQ(goodsPrice(c.good, c.sell, c.level, c.port), c.price)
        << "good " << c.good << " sell " << c.sell << " level " << c.level << " port " << c.port;
  }
}

TEST_F(MarketTest, BuyingAtLevelZeroCostsEightMultipliersMoreThanSelling) {
  // 8 x the multipliers 5, 25, 12, 25, 2, 3, 2, 5 of Tea to Rum.
  const int16_t eightMultipliers[kGoodsCount] = {40, 200, 96, 200, 16, 24, 16, 40};
  for (int16_t good = 0; good < kGoodsCount; ++good) {
    // Ports 4 to 10 are the seven table columns; the gap must depend on the good alone, not on the
    // place.
    for (int16_t port = 4; port <= 10; ++port) {
      EXPECT_EQ(goodsPrice(good, 0, 0, port) - goodsPrice(good, 1, 0, port), eightMultipliers[good])
          << "good " << good << " port " << port;
    }
  }
}

TEST_F(MarketTest, ServicePricesAtTheReferenceValues) {
  const int16_t expected[4][kPortColumns] = {{20, 40, 60, 80, 90, 20, 40},          // one man
                                             {36, 48, 54, 12, 24, 36, 48},          // one unit of shot
                                             {4, 5, 4, 6, 8, 7, 10},                // one man-day of food
                                             {100, 300, 200, 300, 200, 450, 200}};  // repair rate
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < kPortColumns; ++c) {
      // The row counts through the whole price table, goods first, so the services begin at
      // kCrewRow and not at 0.
      EXPECT_EQ(servicePrice(int16_t(kCrewRow + row), int16_t(4 + c)), expected[row][c])
          << "row " << row << " column " << c;
    }
  }
}

// EXPECT_EXIT runs each call in a child process, so the exit does not end the test run. The values
// sit just past the edges: port 3 is below the first and 11 above the last, good 8 comes after
// Rum, and row 7 is Rum itself, which has no service price.
TEST_F(MarketTest, OutOfRangeArgumentsAreProgrammingErrors) {
  EXPECT_EXIT(goodsPrice(0, 0, 0, 3), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");
  EXPECT_EXIT(goodsPrice(8, 0, 0, 4), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");
  EXPECT_EXIT(servicePrice(7, 4), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");
  EXPECT_EXIT(servicePrice(8, 11), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");
}

TEST_F(MarketTest, DriftRotatesEveryRowLeftByItsDrawAndKeepsMultipliersAndTheForties) {
  // The dicker rows start with 3 at Algiers and Tripoli for every good, and 0
  // for the port services.
  const uint8_t goodsDicker[kPortColumns] = {2, 2, 3, 2, 3, 2, 2};
  for (uint32_t seed : {1u, 77u, 123456u, 0xDEADBEEFu}) {
    // Drifts build on one another in place, so each seed has to start from the original table
    // again.
    resetForTests();
    PriceRow prices[kPriceRows];
    uint8_t dicker[kPriceRows][kPortColumns] = {};
    std::memcpy(prices, market.priceTable, sizeof prices);
    for (int row = 0; row < kGoodsCount; ++row) std::memcpy(dicker[row], goodsDicker, kPortColumns);
    ASSERT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0) << "at the start";
    seedRandom(seed);
    RandomModel m(seed);
    for (int drift = 0; drift < 5; ++drift) {
      marketDrift();
      flowtest::modelDrift(m, prices, dicker);
      // Compared before the tables: one draw too many or too few puts the generators out of step
      // and spoils whatever follows.
      ASSERT_EQ(randomState(), m.state) << "24 draws per drift";
      ASSERT_EQ(std::memcmp(market.priceTable, prices, sizeof prices), 0) << "seed " << seed << " drift " << drift;
      ASSERT_EQ(std::memcmp(market.dickerLimit, dicker, sizeof dicker), 0) << "seed " << seed << " drift " << drift;
    }
    for (int row = 0; row < kGoodsCount; ++row) {
      // A goods rumour names the port where the row holds 40, so rotation must neither lose nor
      // double that value.
      int forties = 0;
      for (int c = 0; c < kPortColumns; ++c) forties += market.priceTable[row].value[c] == 40;
      EXPECT_EQ(forties, 1) << "row " << row;
    }
  }
}

// A seed whose first draw rotates the Tea row by n places.
uint32_t seedRotatingTeaBy(int n) {
  // The loop ends only at a match, so n must lie in 0 to 7, the values the mask can give.
  for (uint32_t seed = 1;; ++seed) {
    RandomModel m(seed);
    if ((m.draw() & 7) == n) return seed;
  }
}

TEST_F(MarketTest, RotationsByZeroAndSevenLeaveTheRowAndOneMovesTeasFortyToTripoli) {
  const PriceRow tea = market.priceTable[0];
  // With seven columns a rotation by 7 is a full turn, the same as none.
  for (int n : {0, 7}) {
    resetForTests();
    seedRandom(seedRotatingTeaBy(n));
    marketDrift();
    EXPECT_EQ(std::memcmp(&market.priceTable[0], &tea, sizeof tea), 0) << "n " << n;
  }
  resetForTests();
  seedRandom(seedRotatingTeaBy(1));
  marketDrift();
  // Tea starts as 10, 24, 36, 16, 32, 40, 24. One place left sends the leading 10 to the end and
  // brings the 40 from column 5, Benghazi, to column 4, Tripoli.
  const int8_t rotated[kPortColumns] = {24, 36, 16, 32, 40, 24, 10};
  EXPECT_EQ(std::memcmp(market.priceTable[0].value, rotated, sizeof rotated), 0);
  EXPECT_EQ(market.priceTable[0].multiplier, 5);

  // A Tea rumour now names Tripoli.
  bool seen = false;
  for (uint32_t seed = 1; seed < 500 && !seen; ++seed) {
    seedRandom(seed);
    // Lifts the ban on repeats, so that Tea can come up whatever the previous seed told.
    market.lastRumour = -1;
    std::string sentence = makeRumour();
    if (market.lastRumour != 0) continue;
    seen = true;
    EXPECT_EQ(sentence.rfind("Tea ", 0), 0u) << sentence;
    EXPECT_EQ(sentence.substr(sentence.size() - 9), " Tripoli!") << sentence;
  }
  // Without this the test would pass even if no seed had given a Tea rumour to check.
  EXPECT_TRUE(seen);
}

// The sentence a good's rumour must be, given the phrase drawn.
std::string goodsRumour(int good, int phrase, int column) {
  // Phrases start at text 34 and goods at 40. The space after the phrase is added even when the
  // phrase ends in one itself.
  return std::string(textTable[40 + good]) + " " + textTable[34 + phrase] + " " + kPorts[column] + "!";
}

int fortyColumn(int good) {
  for (int c = 0; c < kPortColumns; ++c)
    if (market.priceTable[good].value[c] == 40) return c;
  return -1;
}

TEST_F(MarketTest, RumoursReplayTheDrawsNameThePortOfTheFortyAndNeverRepeat) {
  seedRandom(2024);
  marketDrift();  // the forties somewhere else than at the start
  // The drift has used up draws, so the model continues from the present state and not from 2024.
  uint32_t seed = randomState();
  RandomModel m(seed);
  std::set<int> choicesSeen, phrasesSeen;
  ASSERT_EQ(market.lastRumour, -1);  // none told yet: the first may be any
  int16_t previous = -1;
  for (int i = 0; i < 400; ++i) {
    int choice;
    // A repeat is drawn again, and the rejected draw counts too: leaving it out of the model would
    // shift all later rumours.
    do {
      choice = m.draw() % 9;
    } while (choice == previous);
    std::string expected;
    if (choice == 8) {
      expected = std::string(textTable[54]) + textTable[48 + voyage.clueIndex];
    } else {
      // Only a good takes this second draw; a clue is settled by the first.
      int phrase = m.draw() % 6;
      phrasesSeen.insert(phrase);
      expected = goodsRumour(choice, phrase, fortyColumn(choice));
    }
    ASSERT_EQ(std::string(makeRumour()), expected) << "rumour " << i;
    ASSERT_EQ(market.lastRumour, choice);
    ASSERT_NE(choice, previous);
    previous = int16_t(choice);
    choicesSeen.insert(choice);
  }
  EXPECT_EQ(choicesSeen.size(), 9u);
  EXPECT_EQ(phrasesSeen.size(), 6u);
  EXPECT_EQ(randomState(), m.state);
}

TEST_F(MarketTest, RumourSpacingDependsOnThePhrase) {
  EXPECT_EQ(goodsRumour(0, 0, 5), "Tea brought a good price at Benghazi!");
  // The phrases that end in a space give two before the place.
  EXPECT_EQ(goodsRumour(1, 1, 4), "Silk was selling very well at  Tripoli!");
  // And makeRumour builds exactly those.
  for (uint32_t seed = 1; seed < 300; ++seed) {
    seedRandom(seed);
    market.lastRumour = -1;
    std::string sentence = makeRumour();
    if (market.lastRumour == 8) continue;
    bool single = sentence.find(" at ") != std::string::npos && sentence.find("at  ") == std::string::npos;
    bool firstPhrase = sentence.find("brought a good price at ") != std::string::npos;
    // Tested in both directions: the first phrase must give a single space, and no other phrase
    // may.
    EXPECT_EQ(single, firstPhrase) << sentence;
  }
}

TEST_F(MarketTest, NoClueOnceTheTreasureIsFound) {
  voyage.clueIndex = -99;
  seedRandom(5);
  int16_t previous = -1;
  for (int i = 0; i < 500; ++i) {
    std::string sentence = makeRumour();
    ASSERT_EQ(sentence.find("cryptic"), std::string::npos) << sentence;
    ASSERT_GE(market.lastRumour, 0);
    ASSERT_LE(market.lastRumour, 7);
    ASSERT_NE(market.lastRumour, previous);
    previous = market.lastRumour;
  }
  // A clue just before the treasure was found does not block any good.
  market.lastRumour = 8;
  makeRumour();
  EXPECT_LE(market.lastRumour, 7);
}

// Draws 0 to 7 pick a good and 8 the clue. Callers clear lastRumour, since a clue told just before
// would be drawn again.
uint32_t seedChoosingTheClue() {
  for (uint32_t seed = 1;; ++seed) {
    RandomModel m(seed);
    if (m.draw() % 9 == 8) return seed;
  }
}

TEST_F(MarketTest, TheLongestRumourIsTheSecondClueAtNinetyFourCharacters) {
  voyage.clueIndex = 1;
  seedRandom(seedChoosingTheClue());
  market.lastRumour = -1;
  std::string sentence = makeRumour();
  EXPECT_EQ(sentence, "It's cryptic to me but maybe ye can figure it out: The treasure bids last farewell to the sun.");
  EXPECT_EQ(sentence.size(), 94u);
  // Strictly less, because the ending zero needs a byte of its own.
  EXPECT_LT(sentence.size(), size_t(kRumourCapacity));
  // No goods rumour comes near it, wherever the forties stand.
  size_t longest = 0;
  for (int good = 0; good < kGoodsCount; ++good)
    for (int phrase = 0; phrase < 6; ++phrase)
      for (int c = 0; c < kPortColumns; ++c) longest = std::max(longest, goodsRumour(good, phrase, c).size());
  EXPECT_LT(longest, 94u);
}

TEST_F(MarketTest, ABadClueIndexOrARowWithoutFortyIsAProgrammingError) {
  // Index 6 would reach text 48 + 6 = 54, the clue's opening words instead of a clue.
  voyage.clueIndex = 6;
  seedRandom(seedChoosingTheClue());
  market.lastRumour = -1;
  EXPECT_EXIT(makeRumour(), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");

  voyage.clueIndex = -1;
  // Each row loses its 40, so the call fails whichever good is drawn.
  for (int good = 0; good < kGoodsCount; ++good) market.priceTable[good].value[fortyColumn(good)] = 39;
  EXPECT_EXIT(makeRumour(), ::testing::ExitedWithCode(1), "Assertion failed: file port, line");
}

}  // namespace
