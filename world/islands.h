// A visit to an island: the lagoon, the treasure map and its search, and the
// way in to RADIRARODUD.
#pragma once

#include <cstdint>

#include "input/pointer.h"

constexpr int kTreasureSpotCount = 6;
// Spot i is the place on the map that clue i describes (pointer coordinates).
extern const Region treasureSpots[kTreasureSpotCount];
// The spots' names under the arrow: the landmark each is marked beside.
extern const char* const kTreasureSpotNames[kTreasureSpotCount];
// clueIndex once the treasure is dug up: no spot matches it any more.
constexpr int16_t kTreasureTaken = -99;

// The visit of island voyage.port (0-3): the lagoon and its question.
void islandVisit();
