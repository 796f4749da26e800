// The voyage step: the crew check, the sea chart, the passage on the battle
// screen and the booty screen after an enemy has been sunk.
#include "world/travel.h"

#include <cstdio>

#include "battle/battle.h"
#include "core/reset.h"
#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/dialog.h"
#include "dialog/regions.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "port/market.h"
#include "sound/cues.h"
#include "world/chart.h"
#include "world/passage.h"

TravelState travel = {seaBattle};

namespace {
[[maybe_unused]] const bool registered = registerReset([] { travel = TravelState{seaBattle}; });
}

const Region kBootyRegions[kBootyRegionCount] = {
    {0, 41, 92, 77},    // the enemy's log
    {96, 41, 188, 77},  // the enemy's gold
};

const char* const kBootyRegionNames[kBootyRegionCount] = {"the enemy's log", "the enemy's gold"};

namespace {

constexpr int16_t kFewestMenToSail = 16;  // 15 or fewer can no longer sail

constexpr int32_t kBootyGoldBase = 4000;
constexpr int16_t kBootyGoldSpread = 1000;

// The whole screen for the pointer on the booty screen.
constexpr Region kBootyClip = {0, 0, 300, 300};

// Waits for a press on the log or the gold; -1 when a quit came first.
int16_t chooseBooty() {
  hidePointer();
  setPointerClip(kBootyClip);
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, "pak\\booty.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  showPointer(pointer.pointerX, pointer.pointerY);
  int16_t choice = -1;
  ArrowNaming naming([] { return nameUnderArrow(kBootyRegions, kBootyRegionNames, kBootyRegionCount); });
  for (;;) {
    pollPointer(1, 1);
    choice = hitRegion(kBootyRegions, kBootyRegionCount);
    if (choice >= 0 || quitFlag) break;
    errorBuzz();
  }
  hidePointer();
  return choice;
}

void takeBootyGold() {
  int16_t amount = int16_t(kBootyGoldBase + randomBelow(kBootyGoldSpread));
  showDialog<Dialog::bootyGold>(amount);
  voyage.gold += amount;
}

void readEnemyLog() {
  // Every rumour is built in one shared buffer: keep the first before asking
  // for the second. The log reads the newer entry first.
  char first[kRumourCapacity];
  std::snprintf(first, sizeof first, "%s", makeRumour());
  const char* second = makeRumour();
  showDialog<Dialog::logEntries>(second, first);
}

void takeBooty() {
  int16_t choice = chooseBooty();
  if (choice == kBootyGold) takeBootyGold();
  if (choice == kBootyLog) readEnemyLog();
}

}  // namespace

void voyageStep() {
  if (voyage.men < kFewestMenToSail) {
    showDialog<Dialog::crewTooWeak>();
    voyage.gameStatus = lost;
    return;
  }
  chooseDestination();
  if (quitFlag) return;                           // a break or a starved crew: the ship stays where it was
  if (voyage.destination == voyage.port) return;  // back into the same place, nothing sailed

  int16_t outcome = travel.playPassage(encounterLikely() ? kEncounterBattle : kQuietPassage);
  voyage.port = voyage.destination;  // arrived, or sunk on the way there
  if (outcome != won) return;

  voyage.gameStatus = underWay;
  takeBooty();
  travel.playPassage(kQuietPassage);  // the rest of the leg
}
