// The guns: the panel's controls with the loading drill, firing the gun the
// player stands at, the moves along the deck as the loop applies them, and the
// cannonball's flight along its arc to an over, short, hit or wide result.
#include "battle/guns.h"

#include <cstdio>

#include "battle/battle.h"
#include "battle/sound_cues.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "core/state.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "sound/cues.h"

namespace {
// Button presses are routed by battle.loadMode, either to the panel's controls or to the current
// step of the loading drill. Walking and firing only start here: moveToGun and fireGun set fields
// in the shared battle state, and the animation tick scrolls the deck or burns the flame. A
// finished scroll raises moveDone, and applyMove then makes the target gun the selected one. A
// finished flame raises launchRequest; ballStep then launches the ball, reads one arc entry a step
// and lets endFlight judge the shot. Anything that depends on the selected gun must therefore call
// finishMove or applyMove first.
constexpr const char* kSourceName = "battle";

constexpr int16_t kLastGun = 15;
// Divided by 5 this gives row 9, the last row of arcTable, so a larger limit would read past the
// table.
constexpr int16_t kMaxElevation = 49;
// The ball stays in this column for its whole flight; only its line and size change. endFlight
// tests the enemy's position against the same column.
constexpr int16_t kBallColumn = 34;
constexpr int16_t kBallLineOffset = 14;

// Result words of the panel font.
constexpr int16_t kWordOver = 46, kWordShort = 52, kWordHit = 110, kWordWide = 115;
// Kind-40 arcs: an over shot flies high, a short one low, a true one between.
constexpr int16_t kKidnapperOverArc = 9, kKidnapperShortArc = 0, kKidnapperTrueArc = 5;
constexpr int16_t kKidnapperHitsToSink = 6, kKidnapperHitsLate = 8;
constexpr int16_t kRansomDeadline = 30;
constexpr int16_t kLastNoisyDescent = 9;

// Loading-drill steps: after drillStart the cannon and the three stations take
// turns until the last cannon click loads the marked guns.
constexpr int16_t kChoosing = 2, kFirstDrillStep = 4, kLastDrillStep = 10;

void showPointerAgain() { showPointer(pointer.pointerX, pointer.pointerY); }

// Leaves the loading: every gun number dim, the load icon off, the pointer back
// in the panel.
void endLoadingDisplay() {
  drawLeftIcon(0);
  setPointerClip(battleRegions::panelClip);
}

// Marked guns fall back to empty and every number is dimmed, then the selected gun's number is lit
// again, since during loading a lit number means a marked gun.
void cancelLoading() {
  hidePointer();
  for (int16_t i = 1; i <= kLastGun; ++i) {
    drawGunNumber(i, 0);
    if (voyage.gunState[i] == kGunMarked) {
      // The shot taken for it is spilt, not given back.
      voyage.gunState[i] = kGunEmpty;
      drawGunCell(i, kCellEmpty);
    }
  }
  battle.loadMode = 0;
  endLoadingDisplay();
  drawGunNumber(voyage.selectedGun, 1);
  click();
  showPointerAgain();
}

// The shot was already deducted when each gun was marked, so only the gun states change here.
void completeLoading() {
  battle.loadMode = 0;
  hidePointer();
  for (int16_t i = 1; i <= kLastGun; ++i) {
    drawGunNumber(i, 0);
    if (voyage.gunState[i] == kGunMarked) {
      voyage.gunState[i] = kGunLoaded;
      drawGunCell(i, kCellLoaded);
    }
  }
  drawGunNumber(voyage.selectedGun, 1);
  endLoadingDisplay();
  click();
  showPointerAgain();
}

// The shot is paid at marking, not at the end of the drill, so the count can never be overdrawn by
// marking more guns than there is shot for.
void markGun(int16_t i) {
  if (voyage.shot == 0) {
    toggleSpeakerPause();
    showDialog<Dialog::noShotLeft>();
    toggleSpeakerPause();
    setPointerClip(battleRegions::deckClip);
    click();
    return;
  }
  hidePointer();
  drawGunNumber(i, 1);
  --voyage.shot;
  drawShotCount(voyage.shot);
  voyage.gunState[i] = kGunMarked;
  click();
  showPointerAgain();
}

// Reverses markGun exactly, refund included: with 12 shot, marking leaves 11 and unmarking
// restores 12. Cancelling the whole loading gives no such refund.
void unmarkGun(int16_t i) {
  hidePointer();
  drawGunNumber(i, 0);
  ++voyage.shot;
  drawShotCount(voyage.shot);
  voyage.gunState[i] = kGunEmpty;
  click();
  showPointerAgain();
}

void chooseGuns() {
  // The drill may begin with no gun marked; it then runs its full course and loads nothing. Once
  // it has begun, presses no longer reach this method, so the choice of guns is fixed.
  if (pointInRegion(battleRegions::drillStart)) {
    battle.loadMode = kFirstDrillStep;
    click();
    return;
  }
  for (int16_t i = 1; i <= kLastGun; ++i) {
    if (!pointInRegion(battleRegions::gunRegion(i))) continue;
    switch (voyage.gunState[i]) {
      case kGunEmpty: markGun(i); return;
      case kGunMarked: unmarkGun(i); return;
      case kGunLoaded:
      case kGunDestroyed:
        // Buzzes here and, finding no other gun, once more below.
        errorBuzz();
        break;
      default: platform::fatalMessage("Bad gun %i, %i in buttonPressed\n", int(i), int(voyage.gunState[i]));
    }
  }
  errorBuzz();
}

// Handles the even steps 4, 6, 8 and 10. A press elsewhere buzzes but keeps the step, so a mistake
// costs no progress.
void cannonStep() {
  if (!pointInRegion(battleRegions::cannonRegion)) {
    errorBuzz();
    return;
  }
  if (battle.loadMode == kLastDrillStep) {
    completeLoading();
    return;
  }
  ++battle.loadMode;
  click();
}

void stationStep() {
  static constexpr Region kStations[3] = {battleRegions::stationA, battleRegions::stationB, battleRegions::stationC};
  // The odd steps map onto the array: 5 gives index 0, 7 gives 1 and 9 gives 2. Changing the step
  // numbers means changing this formula too.
  const Region& station = kStations[(battle.loadMode - 5) / 2];
  if (!pointInRegion(station)) {
    errorBuzz();
    return;
  }
  ++battle.loadMode;
  click();
}

void startLoading() {
  // A scroll under way must end first: selectedGun changes only when the move is applied, and the
  // number dimmed below has to be the new gun's.
  finishMove();
  hidePointer();
  battle.loadMode = kChoosing;
  drawGunNumber(voyage.selectedGun, 0);
  drawLeftIcon(1);
  setPointerClip(battleRegions::deckClip);
  click();
  showPointerAgain();
}

void setElevation(int16_t elevation) {
  // The arrow may stand over the number's cells: drawn under it, the digits
  // would come back stale when the arrow moves.
  int16_t wasVisible = pointer.pointerVisible;
  hidePointer();
  voyage.elevation = elevation;
  drawAimNumber(voyage.elevation);
  click();
  // A pointer that was already hidden stays hidden, because showing it would also make
  // buttonPressed accept presses again.
  if (wasVisible) showPointerAgain();
}

void pressFire() {
  // The loaded test must see the gun the player is walking to, not the one being left.
  finishMove();
  if (voyage.gunState[voyage.selectedGun] != kGunLoaded) {
    errorBuzz();
    return;
  }
  // The pointer stays hidden through flame and flight, which makes buttonPressed ignore presses
  // until endFlight shows it again.
  hidePointer();
  fireGun();
}

void panelControls() {
  using namespace battleRegions;
  if (pointInRegion(loadButton)) {
    startLoading();
  } else if (pointInRegion(elevationUp)) {
    setElevation(voyage.elevation + 1 < kMaxElevation ? int16_t(voyage.elevation + 1) : kMaxElevation);
  } else if (pointInRegion(elevationDown)) {
    setElevation(voyage.elevation - 1 > 0 ? int16_t(voyage.elevation - 1) : int16_t(0));
  } else if (pointInRegion(exitButton)) {
    click();
    finishMove();
    leaveBattle();
  } else if (pointInRegion(fireButton)) {
    pressFire();
  } else if (pointInRegion(moveLeftA) || pointInRegion(moveLeftB)) {
    moveToGun(-1);
  } else if (pointInRegion(moveRightA) || pointInRegion(moveRightB)) {
    moveToGun(+1);
  }
}

// The ball's rectangle as last drawn overlaps the enemy ship's (edges touching
// count).
bool ballTouchesEnemy() {
  const Sprite* ball = sprites.ballSprites[battle.ballSize];
  const Sprite* ship = battle.enemySprite;
  return battle.enemyY + ship->height >= ball->lastY && ball->lastY + ball->height >= battle.enemyY &&
         battle.enemyX + ship->width >= ball->lastX && ball->lastX + ball->width >= battle.enemyX;
}

// Range is judged in bands of five. With elevation 27 (row 5), distance 25 to 29 is true, 31 (row
// 6) falls short and 24 (row 4) is over. The size starts at 3 because each arc holds three shrink
// markers, bringing it to 0.
void launchBall() {
  battle.launchRequest = 0;
  battle.ballInFlight = 1;
  battle.ballSize = 3;
  battle.arcStep = 0;
  int16_t elevationRow = int16_t(voyage.elevation / 5);
  int16_t distanceRow = int16_t(battle.distance / 5);
  battle.overShot = distanceRow < elevationRow;
  battle.shortShot = distanceRow > elevationRow;
  battle.arcRow = elevationRow;
  if (battle.battleKind == kKidnapperBattle) {
    // Only the drawn arc is replaced; the over and short flags still come from the real elevation
    // and distance.
    battle.arcRow = battle.overShot ? kKidnapperOverArc : battle.shortShot ? kKidnapperShortArc : kKidnapperTrueArc;
  }
  battle.descending = 0;
  startBoom();
  battle.descentCount = 0;
}

void scoreHit() {
  battle.enemyHit = 1;
  if (battle.battleKind != kKidnapperBattle) return;
  ++battle.kidnapperHits;
  // Through day 30 six hits win the game; from day 31 it takes eight.
  int16_t needed = voyage.day > kRansomDeadline ? kKidnapperHitsLate : kKidnapperHitsToSink;
  if (battle.kidnapperHits >= needed) {
    voyage.gameStatus = won;
    battle.battleOver = 1;
  }
}

void endFlight() {
  stopNoise();
  battle.ballInFlight = 0;
  drawRightIcon(0);
  if (battle.battleKind == kKidnapperBattle) battle.broadsideShotDone = 1;
  int16_t word;
  if (battle.overShot) {
    word = kWordOver;
  } else if (battle.shortShot) {
    // A true range still needs the ship to span columns 34 to 38, except in the kidnapper battle,
    // where range alone decides. A ship 10 wide is hit with enemyX from 28 to 34; at 27 its right
    // edge reaches only 37 and the shot is wide.
    word = kWordShort;
  } else if (battle.battleKind == kKidnapperBattle || (battle.enemyPresent && battle.enemyX <= kBallColumn &&
                                                       battle.enemyX + battle.enemySprite->width >= kBallColumn + 4)) {
    word = kWordHit;
    scoreHit();
  } else {
    word = kWordWide;
  }
  drawResultWord(word);
  // During a broadside the pointer stays hidden between shots, so the player's presses remain
  // locked out.
  if (!cues.broadside) showPointerAgain();
}

// Each call consumes an entry. launchBall resets arcStep, and reading must stop at kArcEnd, since
// the row has only filler beyond it.
uint8_t nextArcEntry() { return arcTable[battle.arcRow][battle.arcStep++]; }
}  // namespace

// Smaller values are higher on the screen: row 0 peaks at 37, row 9 at 10. Each row needs its
// three shrink markers and one top marker, and a height must follow each of them, because ballStep
// draws the entry after a marker without testing it. Rows shorter than kArcLength are padded with
// zeros, so the 255 is essential.
const uint8_t arcTable[kArcRows][kArcLength] = {
    {75, 72, 68,  64, 61, 58, 254, 55, 52, 50, 48, 46,  44, 42, 41, 40, 253, 39, 38,
     38, 37, 252, 37, 37, 39, 40,  41, 42, 44, 46, 251, 48, 50, 52, 55, 58,  60, 255},
    {75, 71,  67, 62, 59, 254, 56, 52, 49, 47, 44,  42, 40, 253, 39, 37, 36, 35, 35,
     34, 252, 34, 34, 35, 35,  36, 37, 39, 40, 251, 42, 44, 47,  49, 52, 57, 255},
    {75, 70, 66, 62, 58, 254, 54, 51,  48, 45, 43, 40, 253, 38, 37, 35, 34, 33, 252,
     33, 32, 32, 32, 33, 33,  34, 251, 35, 37, 38, 40, 43,  45, 48, 51, 54, 255},
    {75, 69, 64, 60, 254, 56, 52, 49, 45, 42, 40,  253, 37, 35, 33, 32, 30, 252, 29,
     29, 28, 28, 28, 28,  29, 29, 30, 32, 33, 251, 35,  37, 40, 42, 45, 49, 51,  255},
    {75, 68, 63, 58, 254, 54, 50, 46, 42, 39,  253, 36, 34, 31, 29, 252, 28, 26, 25,
     25, 24, 24, 24, 25,  25, 26, 28, 29, 251, 31,  34, 36, 39, 42, 45,  48, 255},
    // The 20 between 32 and 28 belongs to the arc: the ball jumps 12 lines once.
    {75, 68, 62, 57, 254, 53, 49, 45, 41, 38, 253, 35, 32, 20, 28, 26, 252, 25,
     23, 23, 22, 22, 22,  23, 23, 25, 26, 28, 251, 30, 32, 35, 38, 41, 46,  255},
    {75, 72, 66, 61, 254, 56, 46, 42, 38, 253, 35, 32,  29, 26, 24, 252, 22, 21,
     20, 19, 18, 18, 18,  19, 20, 21, 22, 24,  26, 251, 29, 32, 35, 38,  43, 255},
    {75, 72, 66, 60, 254, 54, 49, 45, 40, 253, 36, 33,  29, 26, 24, 252, 21, 19, 18,
     17, 16, 15, 15, 15,  16, 17, 18, 19, 21,  24, 251, 26, 29, 33, 36,  40, 255},
    {75, 71, 65, 59, 254, 53, 48, 43, 38, 253, 34,  30, 27, 24, 252, 21, 19, 17, 15,
     14, 13, 12, 12, 12,  13, 14, 15, 17, 19,  251, 21, 24, 27, 30,  34, 37, 255},
    {75, 71, 64, 58, 254, 52, 47, 42, 37, 253, 33, 29, 25,  22, 19, 252, 17, 15,
     13, 12, 11, 10, 10,  10, 11, 12, 13, 15,  17, 19, 251, 22, 25, 29,  34, 255},
};

// Looks one entry ahead for the end mark: row 0 lands at 60, row 9 at 34.
int16_t arcLanding(int16_t row) {
  GAME_ASSERT(row >= 0 && row < kArcRows);
  int i = 0;
  while (arcTable[row][i + 1] != kArcEnd) ++i;
  return arcTable[row][i];
}

Sprite* deckSpriteOf(int16_t gun) {
  return voyage.gunState[gun] == kGunDestroyed ? sprites.badDeckSprite : sprites.goodDeckSprite;
}

const char* battleArrowName() {
  using namespace battleRegions;
  struct Named {
    Region region;
    const char* name;
  };
  // The exit's word as the panel shows it for the kind of passage.
  const char* exitName = battle.battleKind == kQuietPassage      ? "onward"
                         : battle.battleKind == kEncounterBattle ? "escape"
                                                                 : "volley";
  // The thing the drill's step presses, where two overlap.
  const char* stepName = nullptr;
  Region stepRegion{};
  switch (battle.loadMode) {
    case kChoosing: stepRegion = drillStart, stepName = "sponge bucket"; break;
    case 4:
    case 6:
    case 8:
    case 10: stepRegion = cannonRegion, stepName = "cannon"; break;
    case 5: stepRegion = stationA, stepName = "powder keg"; break;
    case 7: stepRegion = stationB, stepName = "pile of shot"; break;
    case 9: stepRegion = stationC, stepName = "rammer"; break;
    default: break;
  }
  if (battle.loadMode != 0 && pointInRegion(cancelButton)) return "stop";
  // The drill's region wins over the panel's: at (170, 38) in step 4 both the cannon and the
  // elevation-down control match, and a press would act on the cannon.
  if (stepName && pointInRegion(stepRegion)) return stepName;
  const Named panel[] = {
      {loadButton, "load"},     {elevationUp, "elevation up"}, {elevationDown, "elevation down"},
      {exitButton, exitName},   {fireButton, "fire"},          {moveLeftA, "walk left"},
      {moveLeftB, "walk left"}, {moveRightA, "walk right"},    {moveRightB, "walk right"},
      {cancelButton, "stop"},
  };
  for (const Named& thing : panel) {
    if (pointInRegion(thing.region)) return thing.name;
  }
  // The deck is in reach only while loading.
  const Named deck[] = {
      {cannonRegion, "cannon"},   {drillStart, "sponge bucket"}, {stationA, "powder keg"},
      {stationB, "pile of shot"}, {stationC, "rammer"},
  };
  for (const Named& thing : deck) {
    if (battle.loadMode != 0 && pointInRegion(thing.region)) return thing.name;
  }
  for (int16_t i = 1; i <= kLastGun; ++i) {
    if (!pointInRegion(gunRegion(i))) continue;
    // The buffer is shared between calls, so a returned gun name lasts only until the next gun is
    // named.
    static char name[32];
    const int16_t state = voyage.gunState[i];
    const char* how = state == kGunLoaded      ? "loaded"
                      : state == kGunMarked    ? "marked"
                      : state == kGunDestroyed ? "destroyed"
                                               : "empty";
    std::snprintf(name, sizeof name, "gun %d, %s", int(i), how);
    return name;
  }
  return "";
}

void buttonPressed() {
  if (!pointer.pointerVisible) return;
  // Tested before the step is dispatched, so loading can be stopped at any point of the drill.
  if (pointInRegion(battleRegions::cancelButton) && battle.loadMode != 0) {
    cancelLoading();
    return;
  }
  switch (battle.loadMode) {
    case 0: panelControls(); return;
    case kChoosing: chooseGuns(); return;
    case 4:
    case 6:
    case 8:
    case 10: cannonStep(); return;
    case 5:
    case 7:
    case 9: stationStep(); return;
    default: GAME_ASSERT(false);
  }
}

// The gun counts as empty from this moment, though the ball leaves only when the flame has burnt
// out.
void fireGun() {
  GAME_ASSERT(voyage.gunState[voyage.selectedGun] == kGunLoaded);
  GAME_ASSERT(!battle.ballInFlight && !battle.flameActive);
  voyage.gunState[voyage.selectedGun] = kGunEmpty;
  drawGunCell(voyage.selectedGun, kCellEmpty);
  drawRightIcon(1);
  battle.flameY = 124;
  battle.flameX = 40;
  battle.flameTimer = 1;
  battle.flamePhase = 0;
  battle.flameActive = 1;
  startHiss();
}

bool movePending() { return battle.moveRequested + battle.moveActive != 0; }

void moveToGun(int16_t dir) {
  if (movePending()) {
    // Asking again for the current direction changes nothing; presses are not queued as further
    // moves.
    if (dir == battle.moveDir) return;
    // Walking from gun 5 towards 6 and turning back makes the target 6 - 1 = 5, so the move still
    // ends normally, at the gun it started from.
    battle.reverseRequested = 1;  // the tick turns the scroll around
    click();
    return;
  }
  // A completed move may still be waiting; without applying it, the end-of-deck test below would
  // use the old gun.
  applyMove();
  if ((dir > 0 && voyage.selectedGun == kLastGun) || (dir < 0 && voyage.selectedGun == 1)) {
    errorBuzz();
    return;
  }
  battle.moveDir = dir;
  GAME_ASSERT(!movePending());
  battle.moveRequested = 1;
  click();
}

// Blocks until the scroll has ended, then applies it. With no move pending it still applies one
// that finished earlier.
void finishMove() {
  GAME_ASSERT(!battle.moveFault);
  if (movePending()) {
    // The tick scrolls the deck inside the pump.
    while (movePending()) platform::pump();
    GAME_ASSERT(!battle.moveFault);
    GAME_ASSERT(battle.moveDone == 1);
  }
  applyMove();
  GAME_ASSERT(!battle.moveFault);
}

void applyMove() {
  // With no finished move this is a no-op, so callers need not check first.
  if (battle.moveDone == 0) return;
  GAME_ASSERT(!movePending());
  GAME_ASSERT(!battle.moveFault);
  GAME_ASSERT(battle.moveTarget >= 1 && battle.moveTarget <= kLastGun);
  hidePointer();
  // The old number must be dimmed before selectedGun changes, or it would stay lit beside the new
  // one.
  drawGunNumber(voyage.selectedGun, 0);
  voyage.selectedGun = battle.moveTarget;
  drawGunNumber(voyage.selectedGun, 1);
  battle.moveDone = 0;
  battle.moveTarget = -17;
  if (!cues.broadside) showPointerAgain();
}

void ballStep() {
  battle.nextBallStep = battleNow() + 1;
  // The launching step goes on to draw the ball's first position as well.
  if (!battle.ballInFlight) launchBall();
  uint8_t v = nextArcEntry();
  if (battle.descending) {
    // The count runs from 0, so nine descending steps narrow the noise and the tenth silences it.
    if (battle.descentCount == kLastNoisyDescent) {
      stopNoise();
    } else {
      shiftNoiseBand(100, -1000);  // the roar narrows as the ball falls
    }
    ++battle.descentCount;
    // The overlap test uses the ball's last drawn place, before this step's height is shown. In
    // the kidnapper battle an over shot ends at its first counted descending step, ship or no
    // ship.
    if (battle.overShot) {
      // Over the target the ball passes behind the ship and is lost from view.
      if (battle.battleKind == kKidnapperBattle || (battle.enemyPresent && ballTouchesEnemy())) v = kArcEnd;
    }
  }
  if (v >= kArcTop) {
    // Must come before ballSize changes, while the index still names the sprite on the screen.
    hideSprite(sprites.ballSprites[battle.ballSize]);
    if (v == kArcEnd) {
      endFlight();
      return;
    }
    if (v == kArcTop) {
      battle.descending = 1;
    } else {
      --battle.ballSize;
    }
    // A marker takes no time of its own: the height after it is drawn in the same step.
    v = nextArcEntry();
  }
  GAME_ASSERT(battle.ballSize >= 0);
  drawSprite(sprites.ballSprites[battle.ballSize], kBallColumn, int16_t(v + kBallLineOffset));
}
