// The voyage step: the crew check, the sea chart, the cost of the passage, the
// passage on the battle screen and the booty of a sunk enemy.
#pragma once

#include <cstdint>

#include "input/pointer.h"

// The battle kinds a passage is played as.
constexpr int16_t kEncounterBattle = 57;  // an enemy ship comes
constexpr int16_t kQuietPassage = 20;     // no enemy

// The booty screen's choices, her log above her gold.
extern const Region kBootyRegions[];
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
// Days of sail from voyage.port to voyage.destination (0-9); both must be places.
int16_t sailingDays();
// 1 with chance days/6 (certain from 6 days on), else 0: one draw below 6.
int16_t encounterLikely();
// Lets the days of the passage pass and feeds the crew; a crew that runs out of
// food perishes, which raises quitFlag.
void chargePassage();
