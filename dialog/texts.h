// The text table: every story, place, goods and dialog text of the game.
#pragma once

constexpr int kTextCount = 177;
extern const char* const textTable[kTextCount];

// Dialog n: message text entry 55 + 2n, buttons 56 + 2n.
constexpr int kDialogCount = 61;
inline const char* dialogMessage(int n) { return textTable[55 + 2 * n]; }
inline const char* dialogButtons(int n) { return textTable[56 + 2 * n]; }
