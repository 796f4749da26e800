// Placeholder until the real sea chart and passage replace it.
#include "flow/travel.h"

#include "core/state.h"
#include "dialog/dialog.h"

void voyageStep() {
  showDialog<Dialog::chooseDestination>();
  voyage.gameStatus = lost;
}
