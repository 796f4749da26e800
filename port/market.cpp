// The market: base values per port, haggling limits, the drift that moves the
// values between the ports, and the rumours that tell where they stand.
#include "port/market.h"

#include <cstring>

#include "core/reset.h"
#include "core/state.h"
#include "dialog/texts.h"
#include "machine/machine.h"

static constexpr const char* kSourceName = "port";

namespace {

// The tables as the program starts: the dicker rows of the port services are 0.
constexpr MarketState kMarketAtStart = {
    {
        {5, {10, 24, 36, 16, 32, 40, 24}},   // Tea
        {25, {24, 36, 16, 32, 40, 24, 10}},  // Silk
        {12, {40, 16, 32, 36, 24, 8, 8}},    // Muskets
        {25, {16, 32, 40, 24, 8, 8, 24}},    // Medicine
        {2, {32, 40, 24, 8, 8, 24, 36}},     // Cocoa
        {3, {36, 24, 8, 40, 24, 8, 16}},     // Wool
        {2, {24, 8, 8, 24, 40, 16, 32}},     // Tobacco
        {5, {8, 8, 24, 36, 16, 32, 40}},     // Rum
        {5, {4, 8, 12, 16, 18, 4, 8}},       // one man
        {3, {12, 16, 18, 4, 8, 12, 16}},     // one unit of shot
        {1, {4, 5, 4, 6, 8, 7, 10}},         // one man-day of food
        {25, {4, 12, 8, 12, 8, 18, 8}},      // repair rate
    },
    {
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
        {2, 2, 3, 2, 3, 2, 2},
    },
    -1,
    {},
};

constexpr int kBestValue = 40;  // every goods row holds it exactly once
constexpr int kClueChoice = 8;

int portColumn(int16_t port) {
  GAME_ASSERT(port >= kFirstPort && port < kFirstPort + kPortColumns);
  return port - kFirstPort;
}

template <typename T>
void rotateLeft(T* values, int places) {
  for (int step = 0; step < places; ++step) {
    T first = values[0];
    std::memmove(values, values + 1, sizeof(T) * (kPortColumns - 1));
    values[kPortColumns - 1] = first;
  }
}

// Appends to the rumour, which is sized for the longest sentence the texts make.
void appendRumour(const char* text) {
  size_t used = std::strlen(market.rumour);
  size_t length = std::strlen(text);
  GAME_ASSERT(used + length < sizeof market.rumour);
  std::memcpy(market.rumour + used, text, length + 1);
}

}  // namespace

MarketState market = kMarketAtStart;

namespace {
[[maybe_unused]] const bool registered = registerReset([] { market = kMarketAtStart; });
}

int16_t goodsPrice(int16_t good, int16_t sell, int16_t level, int16_t port) {
  GAME_ASSERT(good >= 0 && good < kGoodsCount);
  const PriceRow& row = market.priceTable[good];
  int value = row.value[portColumn(port)];
  int offset = sell ? level - 4 : 4 - level;
  return int16_t(row.multiplier * (value + offset));
}

int16_t servicePrice(int16_t row, int16_t port) {
  GAME_ASSERT(row >= kCrewRow && row < kPriceRows);
  return int16_t(market.priceTable[row].multiplier * market.priceTable[row].value[portColumn(port)]);
}

void marketDrift() {
  for (int i = 0; i < kPriceRows; ++i) {
    rotateLeft(market.priceTable[i].value, randomDraw() & 7);
    rotateLeft(market.dickerLimit[i], randomDraw() & 7);
  }
}

const char* makeRumour() {
  market.rumour[0] = 0;
  int16_t choices = voyage.clueIndex >= 0 ? 9 : 8;
  int16_t choice;
  do {
    choice = randomBelow(choices);
  } while (choice == market.lastRumour);
  market.lastRumour = choice;

  if (choice == kClueChoice) {
    GAME_ASSERT(voyage.clueIndex >= 0 && voyage.clueIndex <= 5);
    appendRumour(clueLeadIn());
    appendRumour(clueText(voyage.clueIndex));
    return market.rumour;
  }
  int column = 0;
  while (column < kPortColumns && market.priceTable[choice].value[column] != kBestValue) ++column;
  GAME_ASSERT(column < kPortColumns);
  appendRumour(goodName(choice));
  appendRumour(" ");
  appendRumour(rumourPhrase(randomBelow(kRumourPhraseCount)));
  appendRumour(" ");
  appendRumour(placeName(kFirstPort + column));
  appendRumour("!");
  return market.rumour;
}
