// Placeholder until the real battle replaces it: every passage is quiet.
#include "battle/battle.h"

#include "core/state.h"

int16_t seaBattle(int16_t) {
  voyage.gameStatus = underWay;
  return underWay;
}
