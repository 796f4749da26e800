// Placeholder until the real trader screen replaces it: the trader's greeting,
// then back to the ship whatever the answer.
#include "port/trader.h"

#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/texts.h"

namespace {
constexpr int kTraderGreeting = 7;
}

void traderScreen() { showDialog(kTraderGreeting, textTable[23 + voyage.port], textTable[12 + voyage.port]); }
