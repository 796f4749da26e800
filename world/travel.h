// The voyage step: the crew check, the sea chart, the passage on the battle
// screen and the booty of a sunk enemy.
#pragma once

#include <cstdint>

#include "input/pointer.h"

// The booty screen's choices, her log above her gold.
extern const Region kBootyRegions[];
// Their names under the arrow, for a player who cannot see the picture.
extern const char* const kBootyRegionNames[];
constexpr int16_t kBootyRegionCount = 2;
constexpr int16_t kBootyLog = 0;
constexpr int16_t kBootyGold = 1;

struct TravelState {
  // Plays one passage and returns its GameStatus; the battle itself unless a
  // test puts a stand-in here to choose the outcome.
  int16_t (*playPassage)(int16_t kind);
};
extern TravelState travel;

// One voyage step from voyage.port; its outcome is left in the game state.
void voyageStep();
