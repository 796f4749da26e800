// The island visit: every island shows its lagoon; on the treasure island the
// crew may search the map, on the kidnapper's the ransom meeting waits, and the
// other two are empty.
#include "world/islands.h"

#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/dialog.h"
#include "dialog/regions.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "world/ransom.h"
#include "world/voyage.h"

namespace {

constexpr int16_t kEnter = 1;  // "Sail" is 0
// Clamped to the whole screen: the pointer may go anywhere on the map.
constexpr Region kIslandClip = {0, 0, 300, 300};

constexpr int16_t kTreasureBase = 10000;
constexpr int16_t kTreasureSpread = 5000;
constexpr int16_t kMenLostDigging = 4;
constexpr int16_t kFewestMenLost = 2;
constexpr int16_t kMenLostSpread = 4;
constexpr int16_t kFailureDialogs = 5;

void showScreen(const char* path) {
  hidePointer();
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, path, kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
}

// One of the five tales of a wrong spot; which draws from 0 to 4.
void reportMenLost(int16_t which, int16_t men) {
  switch (which) {
    case 0: showDialog<Dialog::lostToCannibals>(men); break;
    case 1: showDialog<Dialog::lostToQuicksand>(men); break;
    case 2: showDialog<Dialog::lostToGreed>(men); break;
    case 3: showDialog<Dialog::lostToPlague>(men); break;
    default: showDialog<Dialog::lostHiding>(men); break;
  }
}

void digUpTreasure() {
  int32_t amount = kTreasureBase + randomBelow(kTreasureSpread);
  showDialog<Dialog::treasureFound>(amount);
  voyage.gold += amount;
  voyage.men = int16_t(voyage.men - kMenLostDigging);
  voyage.clueIndex = kTreasureTaken;  // also takes the clue out of the rumours
}

void digInVain() {
  int16_t men = int16_t(kFewestMenLost + randomBelow(kMenLostSpread));
  int16_t which = randomBelow(kFailureDialogs);
  reportMenLost(which, men);
  voyage.men = int16_t(voyage.men - men);
}

}  // namespace

// Each beside the landmark of its clue on the map picture: the goats, the
// western cape under the setting sun, the spring, the palms, the east cape
// (the second land the sunrise reaches, after the islet) and the lone islet.
const Region treasureSpots[kTreasureSpotCount] = {
    {90, 23, 96, 23}, {42, 20, 54, 23}, {102, 47, 114, 50}, {78, 32, 90, 35}, {48, 56, 60, 59}, {72, 62, 84, 65},
};

const char* const kTreasureSpotNames[kTreasureSpotCount] = {
    "the X by the goats",      "the X on the western cape", "the X by the pool",
    "the X by the palm trees", "the X on the eastern cape", "the X on the islet",
};

namespace {

// One search of the treasure map: a day passes, one press picks the spot.
void searchTreasure() {
  advanceDays(1);
  showScreen("pak\\map.pak");
  showPointer(pointer.pointerX, pointer.pointerY);
  {
    ArrowNaming naming([] { return nameUnderArrow(treasureSpots, kTreasureSpotNames, kTreasureSpotCount); });
    pollPointer(1, 1);
  }
  // A quit request is no press: nobody digs.
  if (quitFlag) return;
  int16_t spot = hitRegion(treasureSpots, kTreasureSpotCount);
  if (spot == voyage.clueIndex) {
    digUpTreasure();
  } else {
    digInVain();  // a press beside every spot too
  }
}

}  // namespace

void islandVisit() {
  showScreen("pak\\lagoon.pak");
  setPointerClip(kIslandClip);
  if (voyage.port == voyage.treasureIsland) {
    if (showDialog<Dialog::mapMatches>() == kEnter) searchTreasure();
  } else if (voyage.port == voyage.kidnapperIsland) {
    if (showDialog<Dialog::someoneHere>() == kEnter) meetKidnapper();
  } else {
    showDialog<Dialog::nothingHere>();
  }
}
