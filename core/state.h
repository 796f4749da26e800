// The one record of the game state, read and written by every game layer.
#pragma once

#include <cstdint>

#include "core/program.h"

enum GameStatus : int16_t { won = 0, lost = 1, underWay = 2 };

constexpr int kPlaceCount = 11;  // 0-3 islands, 4-10 trading ports
constexpr int kFirstPort = 4;
constexpr int kGoodsCount = 8;
constexpr int kGunCount = 15;  // gunState is indexed 1-15

// A gun's state in gunState: marked is chosen for loading in the battle's drill.
constexpr int16_t kGunEmpty = 0, kGunLoaded = 1, kGunMarked = 2, kGunDestroyed = 3;

struct VoyageState {
  int16_t day;
  int16_t port;
  int16_t destination;
  int16_t men;
  int16_t food;
  int32_t gold;
  int16_t shot;
  int16_t holdRoom;
  int16_t cargo[kGoodsCount];
  int16_t hullDamage;
  int16_t gunState[kGunCount + 1];
  int16_t selectedGun;
  int16_t elevation;
  int16_t newsPrice;
  int16_t clueIndex;
  int16_t treasureIsland;
  int16_t kidnapperIsland;
  int16_t gameStatus;
  int16_t ransomSunk;
};

extern VoyageState voyage;
