// Shared set-up of the battle tests: a headless machine with the build's own
// data files (the real sea, decks, ships and panel font), the mouse as the
// pointing device, every module back at its program-start state, a fixed
// random seed, and helpers that drive the battle the way a player does: a
// scripted pointer (`point X Y`, then button presses), probes run by the script
// at chosen moments, and a small flight loop for the tests of one shot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/enemy.h"
#include "battle/guns.h"
#include "battle/sound_cues.h"
#include "battle/state.h"
#include "battle/tick.h"
#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "host/headless/headless.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "sound/cues.h"
#include "sound/speaker.h"
#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"

namespace battletest {

using Bytes = std::vector<uint8_t>;

inline std::map<std::string, std::function<void()>>& probes() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}

// Script commands of the battle tests: `point X Y` puts the pointer there (the
// clip still holds), `probe NAME` runs the test's probe of that name.
inline void pointCommand(const std::string& arguments) {
  int x = 0, y = 0;
  if (std::sscanf(arguments.c_str(), "%d %d", &x, &y) == 2)
    movePointer(int16_t(x - pointer.pointerX), int16_t(y - pointer.pointerY));
}
inline void probeCommand(const std::string& arguments) {
  auto it = probes().find(arguments);
  if (it != probes().end()) it->second();
}

// `release`: the button comes up at once; the press stays latched until the
// game reads it, as a quick click does.
inline void releaseCommand(const std::string&) { platform::headless::setMouseButton(false); }

inline void quitOnBreak() { quitFlag = 1; }

inline Bytes screenBytes() { return Bytes(platform::screen, platform::screen + platform::kScreenBytes); }

// Bytes of a screen rectangle, lines top..bottom-1 and columns left..right-1.
inline Bytes screenArea(int top, int left, int bottom, int right) {
  Bytes out;
  for (int line = top; line < bottom; ++line)
    for (int column = left; column < right; ++column) out.push_back(platform::screen[screenOffset(line, column)]);
  return out;
}

// What a drawing operation puts into a screen rectangle, drawn on a copy of the
// screen that is put back afterwards.
inline Bytes drawnArea(const std::function<void()>& draw, int top, int left, int bottom, int right) {
  Bytes saved = screenBytes();
  draw();
  Bytes area = screenArea(top, left, bottom, right);
  std::memcpy(platform::screen, saved.data(), saved.size());
  return area;
}

// The panel's result word (row 0, cells 15-19) as it stands now, and as a word
// would draw it.
inline Bytes resultWordNow() { return screenArea(168, 60, 176, 80); }
inline Bytes resultWordOf(int16_t word) {
  return drawnArea([word] { drawResultWord(word); }, 168, 60, 176, 80);
}
// The deck band, lines 110-165.
inline Bytes bandNow() { return screenArea(110, 0, 166, 80); }
inline Bytes bandOf(Sprite* deck) {
  return drawnArea([deck] { drawSprite(deck, 0, 110); }, 110, 0, 166, 80);
}

class BattleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    platform::setDataDirectory(testpaths::dataDirectory().c_str());
    ASSERT_TRUE(std::filesystem::exists(testpaths::pakFile("sea.pak"))) << "the data files are not built";
    resetForTests();
    probes().clear();
    platform::headless::addScriptCommand("point", pointCommand);
    platform::headless::addScriptCommand("probe", probeCommand);
    platform::headless::addScriptCommand("release", releaseCommand);
    platform::setVideoMode(4);
    platform::setBreakHandler(quitOnBreak);
    pointer.deviceChosen = 1;
    pointer.useMouse = 1;
    // As the menu tells the machine: the script then waits until the game has
    // read each press before it goes on.
    platform::setMouseInUse(true);
    installTicker();
    loadAllSprites();
    voyage = VoyageState{};
    voyage.day = 10;
    voyage.men = 32;
    voyage.shot = 45;
    voyage.selectedGun = 8;
    voyage.elevation = 25;
    voyage.gameStatus = underWay;
    battle.firstBattle = 0;  // the tests seed the generator themselves
    seedRandom(12345);
  }
  void TearDown() override {
    if (noiseTimerActive()) removeNoiseTimer();
    platform::clearExitRoutines();
    resetForTests();
  }

  // Runs a battle with the script as the player's input; the battle ends as
  // with quit when the script is used up.
  int16_t play(int16_t kind, const std::string& script) {
    platform::headless::loadScriptText(script);
    return seaBattle(kind);
  }

  // Set-up only, for tests that call the battle's steps themselves. The timer
  // callback stays without the battle tick, so that the test runs every tick.
  void setUpBattle(int16_t kind) {
    battle.battleKind = kind;
    battleSetup(kind);
    timer.battleTickHook = nullptr;
  }

  // A press with the pointer at (x, y), as the loop hands it on.
  static void pressAt(int16_t x, int16_t y) {
    movePointer(int16_t(x - pointer.pointerX), int16_t(y - pointer.pointerY));
    buttonPressed();
  }

  // Timer callbacks that ran during fn (an error buzz takes four, a click at
  // most two).
  static uint32_t callbacksDuring(const std::function<void()>& fn) {
    uint32_t before = timer.fastTicks;
    fn();
    return timer.fastTicks - before;
  }

  // The battle loop's shot steps alone: the tick runs the flame from the pump,
  // and the ball flies when its step is due. Returns the flight steps drawn.
  static int flyShot() {
    timer.battleTickHook = battleTick;
    int steps = 0;
    while (battle.flameActive || battle.launchRequest || battle.ballInFlight) {
      if ((battle.ballInFlight && battleDue(battle.nextBallStep)) || battle.launchRequest) {
        if (battle.launchRequest) stopNoise();
        ballStep();
        ++steps;
      }
      platform::pump();
    }
    timer.battleTickHook = nullptr;
    return steps;
  }

  // An enemy ship standing still at column x (its distance as given).
  static void placeEnemy(int16_t x, int16_t distance, int16_t rangeClass = 2) {
    battle.enemyPresent = 1;
    battle.rangeClass = rangeClass;
    battle.heading = 1;
    battle.enemyDamage = 0;
    battle.enemySprite = sprites.shipSprites[rangeClass][0][0];
    battle.enemyX = x;
    battle.distance = distance;
    battle.enemyY = int16_t(arcLanding(int16_t(distance / 5)) - battle.enemySprite->height + 22);
    drawSprite(battle.enemySprite, battle.enemyX, battle.enemyY);
  }
};

// Script lines that click at (x, y).
inline std::string clickAt(int x, int y) {
  return "point " + std::to_string(x) + " " + std::to_string(y) + "\nbutton down\nrelease\n";
}
// Dialog answers: the pointer is held in the dialog's button row, so a far
// corner picks its first or its last button.
inline std::string answerFirst() { return clickAt(0, 0); }
inline std::string answerLast() { return clickAt(79, 199); }

}  // namespace battletest
