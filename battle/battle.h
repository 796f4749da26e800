// The sea battle on which every passage is played.
#pragma once

#include <cstdint>

// The kinds of battle: a passage is played as an encounter or a quiet one.
constexpr int16_t kEncounterBattle = 57;  // an enemy ship comes
constexpr int16_t kQuietPassage = 20;     // no enemy
constexpr int16_t kKidnapperBattle = 40;  // the fight with RADIRARODUD

// Plays a battle of the given kind and returns its outcome as a GameStatus
// value, which it also leaves in voyage.gameStatus.
int16_t seaBattle(int16_t kind);
// The battle screen and state set up; called by seaBattle.
void battleSetup(int16_t kind);
// The exit button's action: leave, ask whether to leave, or start a broadside.
void leaveBattle();

// Machine time (PIT input clocks) of one battle-loop cycle: the loop paces
// itself to this, so that its counts of cycles (the shake) take the same time
// on every machine.
constexpr uint64_t kBattleCycleClocks = 1193;  // about 1 ms
// Loop cycles run by the battles so far (for the benchmark and the tests).
extern uint64_t battleCycles;
