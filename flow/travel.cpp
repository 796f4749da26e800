// Placeholder until the real sea chart and passage replace it.
#include "flow/travel.h"

#include "core/state.h"
#include "dialog/dialog.h"

void voyageStep() {
  showDialog(4);  // "select thy destination from the chart"
  voyage.gameStatus = lost;
}
