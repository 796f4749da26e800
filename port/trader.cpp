// Placeholder until the real trader screen replaces it.
#include "port/trader.h"

void traderScreen() {}
