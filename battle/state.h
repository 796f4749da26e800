// The battle's state, shared by the battle loop and the animation tick. The
// tick runs inside the machine's pump on the main thread, so plain fields
// suffice: no field is ever touched by another thread.
#pragma once

#include <cstdint>

#include "clock/timer.h"

struct Sprite;

struct BattleState {
  // Flow.
  int16_t battleKind = 0;
  int16_t battleOver = 0;
  uint32_t nextPoll = 0;
  int16_t firstBattle = 1;  // exit actions and the seed are still due

  // Loading and the moves along the deck.
  int16_t loadMode = 0;
  int16_t moveRequested = 0, moveActive = 0, reverseRequested = 0, moveDone = 0;
  int16_t moveDir = 1;
  int16_t moveTarget = -17;  // -17: no move waits to be applied
  int16_t moveFault = 0;

  // The deck scroll.
  Sprite* leftDeck = nullptr;
  Sprite* rightDeck = nullptr;
  int16_t leftOffset = 0, rightOffset = 0;
  int16_t scrollWidth = 0;

  // The muzzle flame.
  int16_t flameActive = 0, flamePhase = 0, flameTimer = 0;
  int16_t flameX = 0, flameY = 0;

  // The cannonball.
  int16_t ballInFlight = 0, launchRequest = 0;
  int16_t arcRow = 0, arcStep = 0;
  int16_t ballSize = 0;
  int16_t overShot = 0, shortShot = 0;
  int16_t descending = 0, descentCount = 0;
  uint32_t nextBallStep = 0;

  // The enemy.
  int16_t enemyPresent = 0, passCount = 0;
  int16_t distance = 0;
  int16_t heading = 0;  // +1 sails leftwards (enters at the right), -1 rightwards
  int16_t rangeClass = 0, enemyDamage = 0;
  Sprite* enemySprite = nullptr;
  int16_t enemyX = 0, enemyY = 0;
  int16_t enemyHit = 0;
  uint32_t nextEnemyStep = 0, nextEnemyArrival = 0;
  uint32_t nextKidnapperShot = 0;
  int16_t kidnapperHits = 0;

  // Incoming fire and the screen shake. The two shake bytes carry over from one
  // shake to the next, never reset by a battle.
  int16_t ownHitRequest = 0;
  int16_t shakeCount = 0;
  uint8_t shakePhase = 0, shakeSide = 1;

  // The kind-40 broadside (its on/off flag is `broadside`, beside the cues).
  int16_t broadsideStep = 0, broadsideShotDone = 0;
};

extern BattleState battle;

// Clock helpers of the battle: the clock now, and whether a time has come
// (compared as signed 32-bit values, so a wrap never stalls). Inline: the loop
// asks several of them on every cycle, a thousand times a second of game time.
inline uint32_t battleNow() { return readClock(); }
inline bool battleDue(uint32_t time) { return int32_t(battleNow() - time) >= 0; }
