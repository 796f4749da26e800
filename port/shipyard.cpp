// The shipyard: after a pause on the picture, the yard master asks one price
// for mending the hull and replacing every destroyed gun, all or nothing.
#include "port/shipyard.h"

#include "clock/timer.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "port/market.h"
#include "port/purse.h"

namespace {

constexpr int16_t kAye = 0;
constexpr int16_t kYardPauseTicks = 54;  // about three seconds
constexpr int32_t kRepairBasePrice = 300;

}  // namespace

void shipyard() {
  showPortPicture("pak\\repair.pak");
  waitTicks(kYardPauseTicks);
  if (voyage.hullDamage == 0) {
    showDialog<Dialog::noRepairsNeeded>();
    return;
  }
  int32_t price = int32_t(servicePrice(kRepairRow, voyage.port)) * voyage.hullDamage + kRepairBasePrice;
  if (!agreed(showDialog<Dialog::repairPrice>(price), kAye)) return;
  if (!canAfford(price)) return;
  voyage.hullDamage = 0;
  payGold(price);
  // Slot 0 is no gun.
  for (int gun = 1; gun <= kGunCount; ++gun) {
    if (voyage.gunState[gun] == kGunDestroyed) voyage.gunState[gun] = kGunEmpty;
  }
}
