// The passage from one place to another: its days of sail, the chance of an
// enemy on the way, and its cost in days and food.
#include "world/passage.h"

#include "core/state.h"
#include "dialog/dialog.h"
#include "machine/machine.h"
#include "world/voyage.h"

// The passage's checks report under the voyage step's source name.
static constexpr const char* kSourceName = "travel";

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

constexpr int16_t kEncounterDraws = 6;  // a passage of d days meets an enemy with chance d/6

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
