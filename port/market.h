// The economy: the price table of the seven trading ports, the traders'
// haggling limits, the prices, the drift every ten days and the rumours.
#pragma once

#include <cstdint>

constexpr int kPortColumns = 7;      // column = port - 4
constexpr int kPriceRows = 12;       // goods 0-7, then the port services
constexpr int kCrewRow = 8;          // one man
constexpr int kShotRow = 9;          // one unit of cannonball and powder
constexpr int kFoodRow = 10;         // one man-day of food
constexpr int kRepairRow = 11;       // the repair rate
constexpr int kRumourCapacity = 95;  // the longest rumour, 94 characters, and its end

struct PriceRow {
  int8_t multiplier;
  int8_t value[kPortColumns];
};

struct MarketState {
  PriceRow priceTable[kPriceRows];
  uint8_t dickerLimit[kPriceRows][kPortColumns];
  int16_t lastRumour;
  char rumour[kRumourCapacity];  // the sentence makeRumour builds
};

extern MarketState market;

// multiplier x (value + 4 - level) when buying (sell 0), multiplier x (value +
// level - 4) when selling (sell 1).
int16_t goodsPrice(int16_t good, int16_t sell, int16_t level, int16_t port);
// multiplier x value for the service rows 8-11.
int16_t servicePrice(int16_t row, int16_t port);
// Rotates every price row and every dicker row left by a random 0-7 places.
void marketDrift();
// A rumour sentence in a buffer shared by every call: where a good fetches its
// best price, or the treasure clue while it is still hidden.
const char* makeRumour();
