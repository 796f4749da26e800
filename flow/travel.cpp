// Placeholder until the real sea chart and passage replace it.
#include "flow/travel.h"

#include "dialog/dialog.h"
#include "flow/state.h"

void voyageStep() {
  showDialog<Dialog::chooseDestination>();
  voyage.gameStatus = lost;
}
