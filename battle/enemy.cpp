// The enemy ship: pass after pass across the horizon at a distance of its
// class, damaged by hits and sunk by the third; the incoming balls that
// destroy guns and men; the screen shake of a hit.
#include "battle/enemy.h"

#include "battle/guns.h"
#include "battle/sound_cues.h"
#include "battle/state.h"
#include "core/state.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "sound/cues.h"

namespace {
constexpr const char* kSourceName = "battle";

constexpr int16_t kScreenColumns = 80;
constexpr int16_t kStepClockTicks = 10;
constexpr int16_t kNextPassClockTicks = 90;
constexpr int16_t kHorizonOffset = 22;
constexpr int16_t kFireThreshold = 30000;  // 2768 chances in 32768 a step
constexpr int16_t kShakeCycles = 500;
constexpr int16_t kShakeEvery = 50;
constexpr uint8_t kSyncRegister = 2;
constexpr uint8_t kSyncNormal = 45;
constexpr int16_t kWarningDamage = 8, kSinkingDamage = 12;
constexpr int16_t kSmallestCrew = 16;

Sprite* shipSprite() {
  int facing = battle.heading == 1 ? 0 : 1;
  return sprites.shipSprites[battle.rangeClass][facing][battle.enemyDamage];
}

bool rectanglesTouch(int16_t ax, int16_t ay, int16_t aw, int16_t ah, int16_t bx, int16_t by, int16_t bw, int16_t bh) {
  return ay + ah >= by && by + bh >= ay && ax + aw >= bx && bx + bw >= ax;
}

void arrive() {
  battle.enemyPresent = 1;
  ++battle.passCount;
  if (battle.passCount == 1) {
    battle.rangeClass = 0;
    battle.enemyDamage = 0;
    battle.heading = -1;
    battle.enemyHit = 0;
  } else if (battle.passCount == 2) {
    battle.rangeClass = int16_t((randomDraw() & 1) + 1);
    GAME_ASSERT(battle.rangeClass >= 1 && battle.rangeClass <= 2);
  } else {
    do battle.rangeClass = int16_t(randomDraw() & 3);
    while (battle.rangeClass > 2);
  }
  GAME_ASSERT(battle.rangeClass >= 0 && battle.rangeClass <= 2);
  battle.heading = battle.heading == 1 ? -1 : 1;
  battle.enemySprite = shipSprite();
  battle.enemyX = battle.heading == 1 ? kScreenColumns : int16_t(-battle.enemySprite->width);
  battle.distance = int16_t((randomDraw() & 15) + (2 - battle.rangeClass) * 16);
  GAME_ASSERT(battle.distance >= 0 && battle.distance <= 49);
  // On the horizon where balls of its distance land.
  battle.enemyY = int16_t(arcLanding(int16_t(battle.distance / 5)) - battle.enemySprite->height + kHorizonOffset);
}

bool pastTheMiddle() {
  return (battle.heading == -1 && battle.enemyX > 40) || (battle.heading == 1 && battle.enemyX < 30);
}

bool leftTheScreen() {
  return (battle.heading == -1 && battle.enemyX >= kScreenColumns) ||
         (battle.heading == 1 && battle.enemyX <= -battle.enemySprite->width);
}

void writeSync(uint8_t value) { platform::writeCrtRegister(kSyncRegister, value); }
}  // namespace

void enemyStep() {
  if (!battle.enemyPresent) arrive();
  Sprite* ship = battle.enemySprite;
  if (battle.ballInFlight) {
    // The ship is composed over the screen: a ball under it would be saved into
    // its background and left behind. It is drawn again at its next step.
    Sprite* ball = sprites.ballSprites[battle.ballSize];
    if (rectanglesTouch(ball->lastX, ball->lastY, ball->width, ball->height, battle.enemyX, battle.enemyY, ship->width,
                        ship->height)) {
      hideSprite(ball);
    }
  }
  if (battle.enemyHit) {
    battle.enemyHit = 0;
    hideSprite(ship);
    ++battle.enemyDamage;
    if (battle.enemyDamage > 2) {
      battle.battleOver = 1;
      voyage.gameStatus = won;
      return;
    }
    battle.enemySprite = ship = shipSprite();
  }
  battle.enemyX = int16_t(battle.enemyX + (battle.heading == -1 ? 1 : -1));
  if (pastTheMiddle() && cues.whistle == 0 && (randomDraw() & 32767) >= kFireThreshold) cues.whistle = 1;
  battle.nextEnemyStep = battleNow() + kStepClockTicks;
  if (leftTheScreen()) {
    hideSprite(ship);
    battle.enemyPresent = 0;
    battle.nextEnemyArrival = battleNow() + kNextPassClockTicks;
  } else {
    drawSprite(ship, battle.enemyX, battle.enemyY);
  }
}

void ownShipHit() {
  // Never the gun the player stands at, nor the one he is moving to. A state
  // with no such gun left (only bad saved data could make one) takes the first
  // draw rather than searching for ever.
  int16_t eligible = 0;
  for (int16_t g = 1; g <= 15; ++g) {
    if (g != battle.moveTarget && g != voyage.selectedGun && voyage.gunState[g] != kGunDestroyed) ++eligible;
  }
  int16_t gun = int16_t(randomDraw() % 15 + 1);
  while (!quitFlag && eligible > 0 &&
         (gun == battle.moveTarget || gun == voyage.selectedGun || voyage.gunState[gun] == kGunDestroyed)) {
    gun = int16_t(randomDraw() % 15 + 1);
  }
  voyage.gunState[gun] = kGunDestroyed;
  ++voyage.hullDamage;

  int16_t wasVisible = pointer.pointerVisible;
  hidePointer();
  drawGunCell(gun, kCellDestroyed);
  battle.shakeCount = kShakeCycles;
  if (wasVisible) showPointer(pointer.pointerX, pointer.pointerY);

  int16_t menBefore = voyage.men;
  --voyage.men;
  if (menBefore < kSmallestCrew) {
    showDialog<Dialog::crewTooWeak>();
    voyage.gameStatus = lost;
    battle.battleOver = 1;
  }
  if (voyage.hullDamage == kWarningDamage) {
    finishMove();
    toggleSpeakerPause();
    showDialog<Dialog::badlyDamaged>();
    toggleSpeakerPause();
  }
  if (voyage.hullDamage == kSinkingDamage) {
    voyage.gameStatus = lost;
    battle.battleOver = 1;
  }
}

void shakeStep() {
  if (battle.shakeCount == 0) return;
  --battle.shakeCount;
  if (battle.shakeCount == 0 || movePending()) {
    battle.shakeCount = 0;
    writeSync(kSyncNormal);
    return;
  }
  if (battle.shakeCount % kShakeEvery != 0) return;
  battle.shakePhase = uint8_t(~battle.shakePhase);
  uint8_t value = kSyncNormal;
  if (battle.shakePhase == 0) {
    battle.shakeSide = uint8_t(~battle.shakeSide);
    value = uint8_t(kSyncNormal + battle.shakeSide);
  }
  writeSync(value);
}
