// Counters of the game that the page's benchmark reads (tests/web/bench_page.mjs):
// the battle loop's cycles so far, to measure its rate in the browser. Reading
// a counter needs no part of the game's stack, so it is safe at any moment.
#include "battle/battle.h"

extern "C" __attribute__((used, visibility("default"))) double kestrel_battle_cycles() { return double(battleCycles); }
