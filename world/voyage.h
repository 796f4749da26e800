// The voyage record at the start of a voyage, and the passing of days.
#pragma once

#include <cstdint>

#include "core/state.h"

// What every voyage starts with: day 0 in Casablanca with 5,000 gold, 32 men,
// food for 224 man-days, 45 units of shot, room for 180 bundles beside a small
// cargo, the hull whole, gun 8 selected at elevation 45.
struct StartingVoyage {
  int16_t day, port, men, food;
  int32_t gold;
  int16_t shot, holdRoom, hullDamage, selectedGun, elevation;
  int16_t cargo[kGoodsCount];
};
constexpr StartingVoyage kStartingVoyage = {0, kFirstPort, 32, 224, 5000, 45, 180, 0, 8, 45, {4, 2, 1, 1, 1, 2, 6, 3}};

// Puts the starting values into the record, under way with every gun empty;
// the other fields are left as they are.
void setStartingVoyage(VoyageState& state);
// The record of a new voyage: the starting values, the clue and the two
// islands drawn, and the first day passed.
void beginVoyage();
void advanceDays(int16_t days);
