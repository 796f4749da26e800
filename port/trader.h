// The master trader of a port: his menu (buy, sell, store, repairs, ship) and
// the manifest on which goods are haggled over, bought and sold.
#pragma once

#include <cstdint>

#include "core/state.h"
#include "dialog/dialog.h"

// A good's standing with the trader for the rest of the visit.
constexpr int8_t kFreshGood = -1;    // no price agreed yet: haggling starts at level 0
constexpr int8_t kRefusedGood = -2;  // the trader will not deal in it again this visit

constexpr int16_t kGreetingWaits = 3;  // the first redraws of a run pause before he speaks

// The good on the chooser, read by its dialog while the quantity is picked.
struct CargoOffer {
  int16_t good;
  int16_t sell;   // 0 buying, 1 selling
  int16_t price;  // per bundle
};

struct TraderState {
  // Per good, for one visit: fresh, refused, or the level of the last bargain.
  int8_t haggleState[kGoodsCount];
  // Counts down over the whole run, never per visit.
  int16_t greetingWaits;
  CargoOffer offer;
};

extern TraderState trader;

// The eight goods on the manifest picture, Tea to Rum.
extern const Region kManifestRegions[kGoodsCount];
// The name under the arrow on the manifest: the good's, as the game writes it.
const char* manifestArrowName();

// The trader until the player goes back to the ship or a quit is asked. Only
// for a trading port. Loaded guns are emptied on arrival, their shot lost.
void traderScreen();
// sell 0 buys, 1 sells; returns when trading ends, the player is thrown out or
// a quit is asked.
void manifestScreen(int16_t sell);
