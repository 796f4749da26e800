// The general store: a picture of a shop on which the player clicks the crew,
// the shot, the provisions, the shopkeeper (news), the window or the door.
#include "port/store.h"

#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/dialog.h"
#include "dialog/regions.h"
#include "dialog/texts.h"
#include "input/pointer.h"
#include "port/market.h"
#include "port/purse.h"
#include "sound/cues.h"

const Region kStoreRegions[kStoreRegionCount] = {
    {12, 3, 78, 15},    // crew
    {96, 66, 150, 77},  // cannonball and powder
    {108, 0, 162, 27},  // provisions
    {84, 38, 138, 56},  // shopkeeper
    {0, 51, 60, 77},    // window
    {0, 17, 96, 29},    // door
};

const char* const kStoreRegionNames[kStoreRegionCount] = {
    "crew", "cannonball and powder", "provisions", "shopkeeper (news)", "window", "door",
};

namespace {

enum StoreThing : int16_t { thingCrew = 0, thingShot, thingProvisions, thingShopkeeper, thingWindow, thingDoor };

constexpr int16_t kBuy = 0;   // "HIRE", "BUY", "Aye"
constexpr int16_t kPass = 1;  // "PASS", "Nay"

// Adds an order to what is on board, in 32 bits so that no order wraps round,
// and holds the sum to the most the ship takes. True when the cap cut it.
bool addCapped(int16_t* onBoard, int32_t order, int16_t most) {
  int32_t total = int32_t(*onBoard) + order;
  if (total > most) {
    *onBoard = most;
    return true;
  }
  *onBoard = int16_t(total);
  return false;
}

// The days the food on board lasts the crew; a ship without men has no days to count.
int32_t daysOfFood() { return voyage.men > 0 ? voyage.food / voyage.men : 0; }

void hireCrew() {
  int16_t price = servicePrice(kCrewRow, voyage.port);
  if (showDialog<Dialog::hireCrew>(price) == kPass) return;
  int16_t men = chooseQuantity([](int16_t ordered) { return showDialog<Dialog::crewOrder>(voyage.men, ordered); });
  if (quitFlag) return;  // the chooser was cut short, not closed
  int32_t cost = int32_t(price) * men;
  if (!canAfford(cost)) return;
  if (addCapped(&voyage.men, men, kMostMen)) showDialog<Dialog::crewFull>();
  payGold(cost);
}

void buyShot() {
  int16_t price = servicePrice(kShotRow, voyage.port);
  if (showDialog<Dialog::shotPrice>(price) == kPass) return;
  int16_t units = chooseQuantity([](int16_t ordered) { return showDialog<Dialog::shotOrder>(voyage.shot, ordered); });
  if (quitFlag) return;
  int32_t cost = int32_t(price) * units;
  if (!canAfford(cost)) return;
  if (addCapped(&voyage.shot, units, kMostShot)) showDialog<Dialog::shotFull>();
  payGold(cost);
}

void buyFood() {
  int16_t price = servicePrice(kFoodRow, voyage.port);  // one man-day
  if (showDialog<Dialog::foodPrice>(price) == kPass) return;
  int16_t days = chooseQuantity([](int16_t ordered) {
    int32_t lasts = daysOfFood();
    return showDialog<Dialog::foodOrder>(voyage.men, lasts, lasts + ordered);
  });
  if (quitFlag) return;
  int32_t manDays = int32_t(days) * voyage.men;
  int32_t cost = int32_t(price) * manDays;
  if (!canAfford(cost)) return;
  if (addCapped(&voyage.food, manDays, kMostFood)) showDialog<Dialog::foodFull>();
  payGold(cost);
}

void buyNews() {
  if (!agreed(showDialog<Dialog::newsPrice>(voyage.newsPrice), kBuy)) return;
  if (!canAfford(voyage.newsPrice)) return;
  showDialog<Dialog::news>(makeRumour());
  payGold(voyage.newsPrice);
}

}  // namespace

void generalStore() {
  showPortPicture("pak\\genstore.pak");
  showDialog<Dialog::storeWelcome>();
  ArrowNaming naming([] { return nameUnderArrow(kStoreRegions, kStoreRegionNames, kStoreRegionCount); });
  while (!quitFlag) {
    showPointer(pointer.pointerX, pointer.pointerY);
    pollPointer(1, 1);
    hidePointer();
    if (quitFlag) return;
    switch (hitRegion(kStoreRegions, kStoreRegionCount)) {
      case thingCrew: hireCrew(); break;
      case thingShot: buyShot(); break;
      case thingProvisions: buyFood(); break;
      case thingShopkeeper: buyNews(); break;
      case thingWindow: showDialog<Dialog::windowNotDoor>(); break;
      case thingDoor: return;
      default: errorBuzz(); break;
    }
    // The purse after every choice, also after a refusal or a wrong click.
    showDialog<Dialog::goldLeft>(voyage.gold);
  }
}
