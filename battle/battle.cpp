// The battle flow: the set-up of the battle screen, the loop with its opening
// tones, the end with its pictures and dialogs, the exit button and the
// kind-40 broadside.
#include "battle/battle.h"

#include "battle/enemy.h"
#include "battle/guns.h"
#include "battle/sound_cues.h"
#include "battle/state.h"
#include "battle/tick.h"
#include "clock/timer.h"
#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/dialog.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "sound/cues.h"
#include "sound/speaker.h"

uint64_t battleCycles = 0;

namespace {
constexpr const char* kSourceName = "battle";

constexpr int16_t kFirstWaitClockTicks = 54;
constexpr int16_t kKidnapperShotEvery = 12;
constexpr int16_t kStartGun = 8;
constexpr int16_t kDeckLine = 110;
constexpr int16_t kDeckWidth = 80, kDeckHeight = 56;

// Opening tones: 5918 Hz, 8372 Hz, 5918 Hz, each 36 clock ticks.
constexpr int16_t kBeeps = 4;
constexpr int16_t kLowBeepDivisor = int16_t(platform::kPitHz / 5918);
constexpr int16_t kHighBeepDivisor = int16_t(platform::kPitHz / 8372);
constexpr int16_t kBeepClockTicks = 36;

constexpr int16_t kSunkWaitClockTicks = 54, kLostWaitClockTicks = 90;
constexpr uint8_t kSyncRegister = 2, kSyncNormal = 45;

void drawDeckOf(int16_t gun) { drawSprite(deckSpriteOf(gun), 0, kDeckLine); }

void showWholePicture(const char* path) {
  loadPicture(picdraw.pictureBuffer, path, kPictureBufferSize);
  clearScreen(0);
  showPicture(picdraw.pictureBuffer);
}

// The loop spins; pacing each cycle to the machine clock makes the cycle counts
// (the shake's 500) last the same on every machine, in real and virtual time.
// The due times are absolute: a cycle that ran late (its reads of input ran
// pumps of their own, or a sleep overshot) is made up by the next ones, which
// pump less or not at all, so the tick and the player's input still go on at
// the machine's pace. While the pointer shows, the loop is waiting for the
// player.
void paceCycle(uint64_t* cycleDue) {
  if (pointer.pointerVisible) waitingForPlayer();
  platform::pumpUntil(*cycleDue);
  *cycleDue += kBattleCycleClocks;
  // After a long stop (a dialog) the cycles do not race to catch up.
  uint64_t now = platform::elapsedClocks();
  if (now > *cycleDue + 50 * kBattleCycleClocks) *cycleDue = now;
}

struct OpeningTones {
  int16_t beepsLeft = kBeeps;
  uint32_t nextBeep = 0;
};

void openingToneStep(OpeningTones& tones) {
  if (tones.beepsLeft <= 0 || !battleDue(tones.nextBeep)) return;
  --tones.beepsLeft;
  if (tones.beepsLeft == 0) {
    speakerIdle();
    return;
  }
  playNote(tones.beepsLeft == 2 ? kHighBeepDivisor : kLowBeepDivisor, 1);
  tones.nextBeep = battleNow() + kBeepClockTicks;
}

void pointerStep() {
  if (!battleDue(battle.nextPoll) || !pointer.pointerVisible) return;
  waitingForPlayer();
  if (pollPointer(1, 0)) buttonPressed();
  platform::dosKeyWaiting();  // lets a Ctrl-Break reach its handler
  battle.nextPoll = battleNow() + 1;
}

// One step of the kind-40 broadside, walking the guns from 1 to 15 and firing
// every loaded one.
void runBroadside() {
  if (battle.broadsideStep) {
    if (!battle.broadsideShotDone) return;
    if (voyage.selectedGun == 15) {
      cues.broadside = 0;
      showPointer(pointer.pointerX, pointer.pointerY);
      return;
    }
    GAME_ASSERT(!battle.moveActive);
    moveToGun(+1);
    battle.broadsideStep = 0;
  } else if (!movePending() && battle.moveDone == 0) {
    battle.broadsideStep = 1;
    if (voyage.gunState[voyage.selectedGun] == kGunLoaded) {
      battle.broadsideShotDone = 0;
      fireGun();
    } else {
      battle.broadsideShotDone = 1;
    }
  }
}

void loopCycle(OpeningTones& tones) {
  openingToneStep(tones);
  pointerStep();
  if (battle.ownHitRequest) {
    battle.ownHitRequest = 0;
    ownShipHit();
  }
  // Looked at here first: most cycles have no shake and no move to finish,
  // and the calls would cost more than the looks.
  if (battle.shakeCount) shakeStep();
  if ((battle.ballInFlight && battleDue(battle.nextBallStep)) || battle.launchRequest) {
    if (battle.launchRequest) stopNoise();
    ballStep();
  }
  if (battle.battleKind == kEncounterBattle) {
    if ((battle.enemyPresent && battleDue(battle.nextEnemyStep)) ||
        (!battle.enemyPresent && battleDue(battle.nextEnemyArrival))) {
      enemyStep();
    }
  }
  if (battle.moveDone) applyMove();
  GAME_ASSERT(voyage.selectedGun >= 1 && voyage.selectedGun <= 15);
  if (battle.battleKind == kKidnapperBattle && battleDue(battle.nextKidnapperShot)) {
    battle.nextKidnapperShot = battleNow() + kKidnapperShotEvery;
    if (cues.whistle == 0 && (randomDraw() & 1) == 1) cues.whistle = 1;  // RADIRARODUD fires
  }
  if (cues.broadside) runBroadside();
}

void endBattle() {
  platform::writeCrtRegister(kSyncRegister, kSyncNormal);  // undoes a shake
  finishMove();
  hidePointer();
  stopNoise();
  installTicker();
  speakerOff();
  timer.battleTicking = 0;
  cues.broadside = 0;
  cues.whistle = 0;
}

void showResult() {
  if (voyage.gameStatus == won) {
    if (battle.battleKind == kKidnapperBattle) {
      showWholePicture(".\\pak\\BLDSUNK.pak");
      waitTicks(kSunkWaitClockTicks);
      showDialog<Dialog::kidnapperVanquished>();
    } else {
      showDialog<Dialog::enemySunk>();
    }
  } else if (voyage.gameStatus == lost) {
    showWholePicture(".\\pak\\KESTDOWN.pak");
    waitTicks(kLostWaitClockTicks);
    showDialog<Dialog::goingDown>();
  }
}
}  // namespace

void battleSetup(int16_t kind) {
  if (battle.firstBattle) {
    // Run last-registered first: the noise stops before the timer is given back.
    platform::atProgramExit(stopNoise);
    platform::atProgramExit(removeTicker);
    platform::atProgramExit(speakerOff);
    seedRandom(readClock() & 0xFFFF);
    battle.firstBattle = 0;
  }
  battle.moveActive = battle.moveRequested = battle.moveDone = 0;
  battle.ballInFlight = battle.launchRequest = battle.flameActive = 0;
  cues.whistle = 0;
  battle.ownHitRequest = battle.enemyPresent = battle.shakeCount = 0;
  timer.battleTickHook = battleTick;
  timer.battleTicking = 1;
  installTicker();

  uint32_t now = battleNow();
  battle.nextKidnapperShot = now + kFirstWaitClockTicks;
  battle.nextPoll = now;
  battle.battleOver = 0;
  voyage.gameStatus = underWay;
  battle.kidnapperHits = 0;
  cues.broadside = 0;
  battle.nextEnemyArrival = now + kFirstWaitClockTicks;
  battle.passCount = 0;
  battle.distance = int16_t((randomDraw() & 15) * 3);

  if (voyage.selectedGun < 1 || voyage.selectedGun > 15) voyage.selectedGun = kStartGun;

  // The arrow of the screen before would otherwise put its old background back
  // onto the new picture.
  hidePointer();
  loadPicture(picdraw.pictureBuffer, kind == kKidnapperBattle ? ".\\pak\\BLDFITE.pak" : ".\\pak\\sea.pak",
              kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  // The deck scroll copies whole band columns out of these images.
  GAME_ASSERT(sprites.goodDeckSprite->width == kDeckWidth && sprites.goodDeckSprite->height == kDeckHeight);
  GAME_ASSERT(sprites.badDeckSprite->width == kDeckWidth && sprites.badDeckSprite->height == kDeckHeight);
  drawDeckOf(voyage.selectedGun);

  drawPanel();
  battle.loadMode = 0;
  for (int16_t gun = 1; gun <= 15; ++gun) {
    int16_t state = voyage.gunState[gun];
    drawGunCell(gun, state == kGunDestroyed ? kCellDestroyed : state == kGunLoaded ? kCellLoaded : kCellEmpty);
  }
  if (voyage.elevation < 1 || voyage.elevation > 48) voyage.elevation = 0;
  drawAimNumber(voyage.elevation);
  drawShotCount(voyage.shot);
  drawBattleKindWord(kind);
  drawGunNumber(voyage.selectedGun, 1);

  setPointerClip(battleRegions::panelClip);
  showPointer(40, 176);
}

int16_t seaBattle(int16_t kind) {
  OpeningTones tones;
  tones.nextBeep = battleNow();
  battle.battleKind = kind;
  battleSetup(kind);
  setTextCursor(2, 0);
  uint64_t cycleDue = platform::elapsedClocks() + kBattleCycleClocks;
  {
    ArrowNaming naming(battleArrowName);
    do {
      loopCycle(tones);
      ++battleCycles;
      paceCycle(&cycleDue);
    } while (!battle.battleOver && !quitFlag);
  }
  endBattle();
  showResult();
  return voyage.gameStatus;
}

void leaveBattle() {
  switch (battle.battleKind) {
    case kQuietPassage:
      battle.battleOver = 1;
      voyage.gameStatus = underWay;
      return;
    case kEncounterBattle:
      toggleSpeakerPause();
      if (showDialog<Dialog::fleeBattle>() == 0) {
        battle.battleOver = 1;
        voyage.gameStatus = underWay;
      }
      toggleSpeakerPause();
      return;
    default:
      hidePointer();
      battle.broadsideStep = 0;
      battle.broadsideShotDone = 1;
      cues.broadside = 1;
      drawGunNumber(voyage.selectedGun, 0);
      voyage.selectedGun = 1;
      drawGunNumber(1, 1);
      drawDeckOf(1);
      return;
  }
}
