// Click regions and the quantity chooser that the screens share.
#include "dialog/regions.h"

#include <cstdint>

#include "core/program.h"
#include "dialog/dialog.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"

namespace {
constexpr const char* kSourceName = "dialog";

constexpr int16_t kChooserSteps[] = {-10, -1, 0, 1, 10};  // by the button answered
constexpr int kChooserButtons = sizeof kChooserSteps / sizeof kChooserSteps[0];
}  // namespace

int16_t hitRegion(const Region* table, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    if (pointInRegion(table[i])) return i;
  }
  return -1;
}

int16_t chooseQuantity(int16_t (*showChooser)(int16_t quantity)) {
  int16_t quantity = 0;
  // The pointer stays out of the saved screen, or the restore would bring back
  // a stale arrow that its save-under does not know.
  int16_t wasVisible = pointer.pointerVisible;
  int16_t oldX = pointer.pointerX, oldY = pointer.pointerY;
  hidePointer();
  dialog.dialogSavesScreen = 0;
  swapScreen();
  int16_t step = 0;
  do {
    int16_t answer = showChooser(quantity);
    GAME_ASSERT(answer >= 0 && answer < kChooserButtons);
    step = kChooserSteps[answer];
    // No upper bound here (callers apply their own), but the count must not
    // wrap round to a negative and lose what was chosen.
    int32_t next = int32_t(quantity) + step;
    if (next < 0) next = 0;
    if (next > INT16_MAX) next = INT16_MAX;
    quantity = int16_t(next);
  } while (step != 0 && !quitFlag);
  dialog.dialogSavesScreen = 1;
  swapScreen();
  if (wasVisible) showPointer(oldX, oldY);
  return quantity;
}
