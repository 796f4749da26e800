// The port's purse and its pictures, shared by the trader, the store and the yard.
#include "port/purse.h"

#include "core/state.h"
#include "dialog/dialog.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"

static constexpr const char* kSourceName = "port";

void showPortPicture(const char* path) {
  hidePointer();
  loadPicture(picdraw.pictureBuffer, path, kPictureBufferSize);
  clearScreen(0);
  showPicture(picdraw.pictureBuffer);
}

int16_t canAfford(int32_t price) {
  if (price <= voyage.gold) return 1;
  showDialog<Dialog::noCredit>();
  return 0;
}

void payGold(int32_t cost) {
  voyage.gold -= cost;
  GAME_ASSERT(voyage.gold >= 0);
}

bool agreed(int16_t answer, int16_t yes) { return answer == yes && !quitFlag; }
