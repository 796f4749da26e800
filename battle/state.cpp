// The one instance of the battle state and the battle's clock helpers.
#include "battle/state.h"

#include "battle/sound_cues.h"
#include "sound/timer.h"

BattleState battle;

uint32_t battleNow() { return readClock(); }

bool battleDue(uint32_t time) { return int32_t(battleNow() - time) >= 0; }

void resetBattleForTests() {
  battle = BattleState{};
  broadside = 0;
  whistle = 0;
}
