// The ransom meeting with RADIRARODUD: pay in time, or fight his ship.
#pragma once

#include <cstdint>

#include "battle/battle.h"

constexpr int32_t kRansom = 50000;
constexpr int16_t kRansomDeadline = 30;  // the last day he takes the gold

struct RansomState {
  // The sea battle against his ship; a test may stand in its own outcome.
  int16_t (*fight)(int16_t kind) = seaBattle;
};
extern RansomState ransom;

// Leaves the outcome in voyage.gameStatus, voyage.gold and voyage.ransomSunk.
void meetKidnapper();
