// The voyage step: the crew check, the sea chart, the cost of the passage in
// days and food, the passage on the battle screen and the booty screen after an
// enemy has been sunk.
#include "world/travel.h"

#include <cstdio>

#include "battle/battle.h"
#include "core/reset.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/regions.h"
#include "world/chart.h"
#include "world/voyage.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "port/market.h"
#include "sound/cues.h"

static constexpr const char* kSourceName = "travel";

TravelState travel = {seaBattle};

namespace {
[[maybe_unused]] const bool registered = registerReset([] { travel = TravelState{seaBattle}; });
}

const Region kBootyRegions[kBootyRegionCount] = {
    {0, 41, 92, 77},    // the enemy's log
    {96, 41, 188, 77},  // the enemy's gold
};

namespace {

// Days of sail, row the place sailed from, column the place sailed to.
constexpr uint8_t kSailingDays[kPlaceCount][kPlaceCount] = {
    {0, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8},  // Azores
    {2, 0, 1, 2, 1, 2, 3, 4, 5, 6, 7},  // Madiera
    {3, 1, 0, 1, 3, 4, 5, 6, 7, 8, 8},  // Canary Islands
    {4, 2, 1, 0, 3, 4, 5, 6, 7, 9, 9},  // Cape Verde
    {2, 1, 3, 3, 0, 1, 2, 3, 4, 5, 6},  // Casablanca
    {3, 2, 4, 4, 1, 0, 1, 2, 3, 4, 5},  // Tangier
    {4, 3, 5, 5, 2, 1, 0, 1, 2, 3, 4},  // Algiers
    {5, 4, 6, 6, 3, 2, 1, 0, 1, 2, 3},  // Tunis
    {6, 5, 7, 7, 4, 3, 2, 1, 0, 1, 2},  // Tripoli
    {7, 6, 8, 9, 5, 4, 3, 2, 1, 0, 1},  // Benghazi
    {8, 7, 8, 9, 6, 5, 4, 3, 2, 1, 0},  // Tobruk
};

constexpr int16_t kFewestMenToSail = 16;  // 15 or fewer can no longer sail
constexpr int16_t kEncounterDraws = 6;  // a passage of d days meets an enemy with chance d/6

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

int16_t sailingDays() {
  GAME_ASSERT(voyage.port >= 0 && voyage.port < kPlaceCount);
  GAME_ASSERT(voyage.destination >= 0 && voyage.destination < kPlaceCount);
  return kSailingDays[voyage.port][voyage.destination];
}

int16_t encounterLikely() { return randomBelow(kEncounterDraws) < sailingDays() ? 1 : 0; }

void chargePassage() {
  int16_t days = sailingDays();
  advanceDays(days);
  // In 32 bits: a large crew must not wrap a shortage round into plenty.
  int32_t left = int32_t(voyage.food) - int32_t(days) * voyage.men;
  voyage.food = int16_t(left < INT16_MIN ? INT16_MIN : left);
  if (left < 0) {
    showDialog<Dialog::starved>();
    quitFlag = 1;
  }
}

void voyageStep() {
  if (voyage.men < kFewestMenToSail) {
    showDialog<Dialog::crewTooWeak>();
    voyage.gameStatus = lost;
    return;
  }
  chooseDestination();
  if (quitFlag) return;  // a break or a starved crew: the ship stays where it was
  if (voyage.destination == voyage.port) return;  // back into the same place, nothing sailed

  int16_t outcome = travel.playPassage(encounterLikely() ? kEncounterBattle : kQuietPassage);
  voyage.port = voyage.destination;  // arrived, or sunk on the way there
  if (outcome != won) return;

  voyage.gameStatus = underWay;
  takeBooty();
  travel.playPassage(kQuietPassage);  // the rest of the leg
}
