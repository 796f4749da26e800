// What every screen of a port shares: its picture, the purse and the
// player's consent to pay.
#pragma once

#include <cstdint>

// The picture alone, pointer hidden.
void showPortPicture(const char* path);
// 1 when the gold covers the price; otherwise the no-credit dialog, and 0.
int16_t canAfford(int32_t price);
// Takes a cost already checked against the gold; the gold never goes negative.
void payGold(int32_t cost);
// True when the player chose `yes`. A quit request answers every dialog with
// its first button; that is no one's consent to pay.
bool agreed(int16_t answer, int16_t yes);
