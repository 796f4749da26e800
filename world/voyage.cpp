// The set-up of a new voyage and the passing of days.
#include "world/voyage.h"

#include "core/state.h"
#include "app/screenmode.h"
#include "graphics/sprites.h"
#include "input/pointer.h"
#include "port/market.h"
#include "clock/timer.h"

namespace {

constexpr uint32_t kSeedOffset = 123;
constexpr int16_t kStartCargo[kGoodsCount] = {4, 2, 1, 1, 1, 2, 6, 3};
constexpr int16_t kDriftEvery = 10;  // days
constexpr int16_t kNewsBase = 800;
constexpr int16_t kNewsSpread = 400;

}  // namespace

void newVoyage() {
  installTicker();
  pointer.pointerX = 0;
  pointer.pointerY = 0;
  seedRandom(uint16_t(readClock() + kSeedOffset));

  if (hardwareReady == 0) {
    hardwareReady = 1;
    switchScreenMode();
    pollPointer(0, 0);  // its first call runs the pointing-device menu
  }

  quitFlag = 0;
  voyage.gameStatus = underWay;
  voyage.day = 0;
  voyage.gold = 5000;
  voyage.men = 32;
  voyage.food = 224;
  voyage.shot = 45;
  voyage.holdRoom = 180;
  voyage.port = kFirstPort;
  voyage.hullDamage = 0;
  voyage.selectedGun = 8;
  voyage.elevation = 45;
  for (int g = 0; g < kGoodsCount; ++g) voyage.cargo[g] = kStartCargo[g];
  for (int gun = 1; gun <= kGunCount; ++gun) voyage.gunState[gun] = 0;

  voyage.clueIndex = randomBelow(6);
  voyage.treasureIsland = randomBelow(4);
  do {
    voyage.kidnapperIsland = randomBelow(4);
  } while (voyage.kidnapperIsland == voyage.treasureIsland);

  advanceDays(1);  // day 0 to 1: the first drift and a news price
  loadAllSprites();
}

void advanceDays(int16_t days) {
  if (days <= 0) return;
  for (int16_t i = 0; i < days; ++i) {
    if (voyage.day % kDriftEvery == 0) marketDrift();
    ++voyage.day;
  }
  voyage.newsPrice = int16_t(kNewsBase + randomBelow(kNewsSpread));
}
