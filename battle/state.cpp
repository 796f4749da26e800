// The one instance of the battle state and the battle's clock helpers.
#include "battle/state.h"

#include "battle/battle.h"
#include "clock/timer.h"
#include "core/reset.h"

BattleState battle;

uint32_t battleNow() { return readClock(); }

bool battleDue(uint32_t time) { return int32_t(battleNow() - time) >= 0; }

namespace {
[[maybe_unused]] const bool registered = registerReset([] {
  battle = BattleState{};
  battleCycles = 0;
});
}  // namespace
