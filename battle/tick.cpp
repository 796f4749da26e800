// The battle's animation tick, run by the timer callback while the battle is
// on: the flickering muzzle flame that ends by launching the ball, the falling
// whistle of an incoming ball that ends in a hit, and the deck band scrolling
// from one gun to the next with the enemy's parallax.
#include "battle/tick.h"

#include "battle/guns.h"
#include "battle/sound_cues.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "core/state.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "machine/machine.h"
#include "sound/cues.h"

namespace {
constexpr const char* kSourceName = "battle";

constexpr int16_t kLastFlamePhase = 4;
constexpr int16_t kBandTop = 110;
constexpr int16_t kBandLines = 56;
constexpr int16_t kEnteringBytes = 2;
constexpr int16_t kParallaxEvery = 15;

void flameStep() {
  --battle.flameTimer;
  if (battle.flameTimer % 4 == 0) {
    hideSprite(sprites.flameSprite);
    if (battle.flameTimer == 0) {
      // The flame drifts down and back from the muzzle as it dies.
      ++battle.flamePhase;
      battle.flameTimer = int16_t(18 * timer.tickDivider / 2);
      battle.flameY = int16_t(battle.flameY + 2);
      if (battle.flamePhase <= 2) battle.flameX = int16_t(battle.flameX - 2);
    }
  } else if (battle.flameTimer % 4 == 2) {
    drawSprite(sprites.flameSprite, battle.flameX, battle.flameY);
  }
  if (battle.flamePhase == kLastFlamePhase + 1) {
    hideSprite(sprites.flameSprite);
    battle.flameActive = 0;
    battle.launchRequest = 1;
  }
}

// Copies two bytes of each deck image line into the band's entering column,
// even screen lines first, as the image stores its lines.
void copyEnteringColumn(const Sprite* deck, int16_t imageOffset, int16_t column) {
  for (int16_t k = 0; k < kBandLines; ++k) {
    int line = k < kBandLines / 2 ? kBandTop + 2 * k : kBandTop + 1 + 2 * (k - kBandLines / 2);
    uint8_t* target = &platform::screen[screenOffset(line, column)];
    const uint8_t* source = deck->image + k * battle.scrollWidth + imageOffset;
    target[0] = source[0];
    target[1] = source[1];
  }
}

void startScroll() {
  battle.reverseRequested = 0;
  battle.moveRequested = 0;
  if (battle.moveDir == -1) {
    if (voyage.selectedGun == 1) {
      battle.moveFault = 1;
      voyage.selectedGun = 8;
    }
    battle.rightDeck = deckSpriteOf(voyage.selectedGun);
    battle.rightOffset = battle.rightDeck->width;
    battle.moveTarget = int16_t(voyage.selectedGun - 1);
    battle.leftDeck = deckSpriteOf(battle.moveTarget);
    battle.leftOffset = battle.leftDeck->width;
  } else {
    if (voyage.selectedGun == 15) {
      battle.moveFault = 1;
      voyage.selectedGun = 8;
    }
    battle.leftDeck = deckSpriteOf(voyage.selectedGun);
    battle.leftOffset = 0;
    battle.moveTarget = int16_t(voyage.selectedGun + 1);
    battle.rightDeck = deckSpriteOf(battle.moveTarget);
    battle.rightOffset = 0;
  }
  battle.scrollWidth = battle.leftDeck->width;
  battle.moveActive = 1;
}

// The enemy on the horizon shifts against the deck as the player walks.
void parallax() {
  if (battle.moveDir != battle.heading) {
    battle.enemyX = int16_t(battle.enemyX + (battle.heading == -1 ? -3 : 2));
  } else {
    battle.enemyX = int16_t(battle.enemyX + (battle.heading == -1 ? 1 : -1));
  }
  battle.nextEnemyStep = battleNow();
}

// One step of the deck scroll: two bytes a tick.
void deckScrollStep() {
  GAME_ASSERT(battle.moveDir == 1 || battle.moveDir == -1);
  if (battle.moveActive && battle.moveRequested) battle.moveFault = 1;
  if (!battle.moveActive) startScroll();
  if (battle.reverseRequested) {
    battle.reverseRequested = 0;
    battle.moveTarget = int16_t(battle.moveTarget - battle.moveDir);
    battle.moveDir = int16_t(-battle.moveDir);
  }
  if (battle.moveDir == 1) {
    scrollBandLeft();
    copyEnteringColumn(battle.rightDeck, battle.rightOffset, 80 - kEnteringBytes);
  } else {
    scrollBandRight();
    copyEnteringColumn(battle.leftDeck, int16_t(battle.leftOffset - kEnteringBytes), 0);
  }
  battle.leftOffset = int16_t(battle.leftOffset + kEnteringBytes * battle.moveDir);
  battle.rightOffset = int16_t(battle.rightOffset + kEnteringBytes * battle.moveDir);
  if (battle.enemyPresent && battle.leftOffset % kParallaxEvery == 0) parallax();
  bool arrived = battle.moveDir == -1 ? battle.leftOffset <= 0 : battle.leftOffset >= battle.scrollWidth;
  if (arrived) {
    battle.moveActive = 0;
    battle.moveDone = 1;
  }
}

}  // namespace

void battleTick() {
  if (battle.flameActive) {
    // While the flame burns, the whistle and the deck wait.
    flameStep();
    return;
  }
  if (cues.whistle != 0) whistleStep();
  if (battle.moveRequested || battle.moveActive) deckScrollStep();
}
