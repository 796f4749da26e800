// The sea battle on which every passage is played.
#pragma once

#include <cstdint>

// Plays a battle of the given kind (57 an encounter, 20 a quiet passage, 40 the
// fight with RADIRARODUD) and returns its outcome as a GameStatus value, which
// it also leaves in voyage.gameStatus.
int16_t seaBattle(int16_t kind);
