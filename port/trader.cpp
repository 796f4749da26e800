// Placeholder until the real trader screen replaces it: the trader's greeting,
// then back to the ship whatever the answer.
#include "port/trader.h"

#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/texts.h"

void traderScreen() { showDialog<Dialog::traderGreeting>(traderName(voyage.port), placeName(voyage.port)); }
