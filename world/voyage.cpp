// The voyage record at the start of a voyage, and the passing of days.
#include "world/voyage.h"

#include "core/program.h"
#include "port/market.h"

namespace {

// Sets up the shared voyage record and moves its calendar on. A new voyage takes the fixed values
// first, then the random draws, then one ordinary day, which relies on the day already being 0.
constexpr int16_t kDriftEvery = 10;  // days
constexpr int16_t kNewsBase = 800;
constexpr int16_t kNewsSpread = 400;

}  // namespace

void setStartingVoyage(VoyageState& state) {
  state.gameStatus = underWay;
  state.day = kStartingVoyage.day;
  state.gold = kStartingVoyage.gold;
  state.men = kStartingVoyage.men;
  state.food = kStartingVoyage.food;
  state.shot = kStartingVoyage.shot;
  state.holdRoom = kStartingVoyage.holdRoom;
  state.port = kStartingVoyage.port;
  state.hullDamage = kStartingVoyage.hullDamage;
  state.selectedGun = kStartingVoyage.selectedGun;
  state.elevation = kStartingVoyage.elevation;
  for (int g = 0; g < kGoodsCount; ++g) state.cargo[g] = kStartingVoyage.cargo[g];
  // Guns count from 1, so slot 0 is left untouched.
  for (int gun = 1; gun <= kGunCount; ++gun) state.gunState[gun] = kGunEmpty;
}

void beginVoyage() {
  setStartingVoyage(voyage);
  voyage.clueIndex = randomBelow(6);
  voyage.treasureIsland = randomBelow(4);
  // Redraws only the kidnapper's island until it differs from the treasure's.
  do {
    voyage.kidnapperIsland = randomBelow(4);
  } while (voyage.kidnapperIsland == voyage.treasureIsland);

  advanceDays(1);  // day 0 to 1: the first drift and a news price
}

void advanceDays(int16_t days) {
  if (days <= 0) return;
  for (int16_t i = 0; i < days; ++i) {
    // Tests the day being left: two days from day 9 drift once, on leaving day 10.
    if (voyage.day % kDriftEvery == 0) marketDrift();
    ++voyage.day;
  }
  // Drawn once per call, however many days pass.
  voyage.newsPrice = int16_t(kNewsBase + randomBelow(kNewsSpread));
}
