// The one instance of the battle state.
#include "battle/state.h"

#include "battle/battle.h"
#include "core/reset.h"

BattleState battle;

namespace {
[[maybe_unused]] const bool registered = registerReset([] {
  battle = BattleState{};
  battleCycles = 0;
});
}  // namespace
