// The ransom meeting: the money is tested before the day, so a player short of
// gold hears that even after the deadline.
#include "world/ransom.h"

#include "battle/battle.h"
#include "core/reset.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"

RansomState ransom = {};

namespace {
constexpr int16_t kPay = 0;  // "Aye"
[[maybe_unused]] const bool registered = registerReset([] { ransom = RansomState{}; });
}  // namespace

void meetKidnapper() {
  hidePointer();
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, "pak\\ransom.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);

  int16_t answer = showDialog<Dialog::ransomDemand>();
  // A quit request answers the question with its first button; it must not pay
  // the ransom and win the voyage on the player's behalf.
  if (quitFlag) return;
  if (answer == kPay) {
    if (voyage.gold < kRansom) {
      showDialog<Dialog::ransomShort>();
    } else if (voyage.day > kRansomDeadline) {
      showDialog<Dialog::ransomTooLate>();
    } else {
      voyage.gold -= kRansom;
      voyage.gameStatus = won;
      showDialog<Dialog::ransomPaid>();
      voyage.ransomSunk = 0;
      return;
    }
  }
  int16_t outcome = ransom.fight(kKidnapperBattle);
  voyage.gameStatus = outcome;
  if (outcome == won) voyage.ransomSunk = 1;
}
