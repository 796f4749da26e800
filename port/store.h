// The general store: crew, cannonball and powder, provisions and news.
#pragma once

#include <cstdint>

#include "input/pointer.h"

// What the ship can hold.
constexpr int16_t kMostMen = 45;
constexpr int16_t kMostShot = 45;
constexpr int16_t kMostFood = 500;  // man-days

// Crew, shot, provisions, shopkeeper, window, door, as the picture shows them.
constexpr int kStoreRegionCount = 6;
extern const Region kStoreRegions[kStoreRegionCount];
// Their names under the arrow, for a player who cannot see the picture.
extern const char* const kStoreRegionNames[kStoreRegionCount];

// The store until the player leaves by the door or a quit is asked. Every
// order is paid whole, also what did not fit on board.
void generalStore();
