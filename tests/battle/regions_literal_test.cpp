// The battle screen's controls end at their numbers: in each step of play, a
// press just inside and just outside every edge of every control does what the
// control under it (by the numbers) does, or what a press on nothing does. The
// pointer stands on even lines within its clip (lines 168 to 188 in the panel,
// 110 to 188 while loading, columns 0 to 77), so an edge past those is pressed
// from the reachable side only.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/battle/battle_fixture.h"
#include "tests/battle/battle_regions_literal.h"

namespace battletest {
namespace {

namespace L = battleliteral;

struct Role {
  Region region;
  std::string effect;
};

// What a press does, by loadMode, as the first control holding the pointer
// decides (in the order the handler tests them); a press on none does
// `elsewhere`.
struct Step {
  int16_t loadMode;
  std::vector<Role> roles;
  std::string elsewhere;
  std::vector<Region> pressed;  // the controls whose edges are pressed here
};

std::vector<Step> steps() {
  std::vector<Role> choosing = {{L::cancelButton, "cancel"}, {L::drillStart, "drill"}};
  std::vector<Region> choosingPressed = {L::cancelButton, L::drillStart};
  for (int16_t gun = 1; gun <= 15; ++gun) {
    choosing.push_back({L::gunRegion(gun), "mark " + std::to_string(gun)});
    choosingPressed.push_back(L::gunRegion(gun));
  }
  return {
      {0,
       {{L::loadButton, "load"},
        {L::elevationUp, "up"},
        {L::elevationDown, "down"},
        {L::exitButton, "leave"},
        {L::fireButton, "fire"},
        {L::moveLeftA, "left"},
        {L::moveLeftB, "left"},
        {L::moveRightA, "right"},
        {L::moveRightB, "right"}},
       "none",
       {L::loadButton, L::elevationUp, L::elevationDown, L::exitButton, L::fireButton, L::moveLeftA, L::moveLeftB,
        L::moveRightA, L::moveRightB, L::cancelButton}},
      {2, choosing, "buzz", choosingPressed},
      {4, {{L::cancelButton, "cancel"}, {L::cannonRegion, "next"}}, "buzz", {L::cancelButton, L::cannonRegion}},
      {5, {{L::cancelButton, "cancel"}, {L::stationA, "next"}}, "buzz", {L::cancelButton, L::stationA}},
      {7, {{L::cancelButton, "cancel"}, {L::stationB, "next"}}, "buzz", {L::cancelButton, L::stationB}},
      {9, {{L::cancelButton, "cancel"}, {L::stationC, "next"}}, "buzz", {L::cancelButton, L::stationC}},
  };
}

std::string expectedAt(const Step& step, int16_t x, int16_t y) {
  for (const Role& role : step.roles) {
    const Region& r = role.region;
    if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) return role.effect;
  }
  return step.elsewhere;
}

struct Point {
  int16_t x, y;
};

// The corners and the middles of the edges, inside and one step out, of the
// part of the region the pointer can reach, on the even lines it stands on.
std::vector<Point> reachableEdgePoints(Region r, const Region& reach) {
  r = {std::max(r.top, reach.top), std::max(r.left, reach.left), std::min(r.bottom, reach.bottom),
       std::min(r.right, reach.right)};
  int16_t top = int16_t((r.top + 1) / 2 * 2), bottom = int16_t(r.bottom / 2 * 2);
  int16_t midX = int16_t((r.left + r.right) / 2), midY = int16_t((top + bottom) / 4 * 2);
  return {{r.left, top},    {r.right, top},
          {r.left, bottom}, {r.right, bottom},
          {r.left, midY},   {int16_t(r.left - 1), midY},
          {r.right, midY},  {int16_t(r.right + 1), midY},
          {midX, top},      {midX, int16_t(top - 2)},
          {midX, bottom},   {midX, int16_t(bottom + 2)}};
}

class BattleRegionsLiteralTest : public BattleTest {
 protected:
  // A fresh passage battle in the given step, the pointer on (x, y); the press,
  // and what it did. "" when the pointer cannot stand there.
  std::string pressIn(int16_t loadMode, Point p) {
    voyage.elevation = 25;
    voyage.shot = 45;
    voyage.selectedGun = 8;
    for (int16_t& gun : voyage.gunState) gun = kGunEmpty;
    if (loadMode == 0) voyage.gunState[8] = kGunLoaded;  // so that fire shows
    setUpBattle(20);
    if (loadMode != 0) {
      battle.loadMode = loadMode;
      setPointerClip(L::deckClip);
    }
    movePointer(int16_t(p.x - pointer.pointerX), int16_t(p.y - pointer.pointerY));
    if (pointer.pointerX != p.x || pointer.pointerY != p.y) return "";
    battle.moveDir = 0;
    uint32_t callbacks = callbacksDuring([] { buttonPressed(); });
    stopNoise();

    std::string effect;
    if (battle.loadMode != loadMode) {
      effect = battle.loadMode == 0                    ? "cancel"
               : battle.loadMode == 2                  ? "load"
               : battle.loadMode == 4 && loadMode == 2 ? "drill"
                                                       : "next";
    } else if (voyage.elevation != 25) {
      effect = voyage.elevation == 26 ? "up" : "down";
    } else if (battle.battleOver) {
      effect = "leave";
    } else if (battle.flameActive) {
      effect = "fire";
    } else if (battle.moveRequested) {
      effect = battle.moveDir == -1 ? "left" : "right";
    } else {
      for (int16_t gun = 1; gun <= 15; ++gun) {
        if (voyage.gunState[gun] == kGunMarked) effect = "mark " + std::to_string(gun);
      }
      if (effect.empty()) effect = callbacks >= 4 ? "buzz" : "none";
    }
    return effect;
  }
};

TEST_F(BattleRegionsLiteralTest, EveryControlEndsAtItsNumbersInEveryStep) {
  int pressed = 0;
  for (const Step& step : steps()) {
    for (const Region& control : step.pressed) {
      // Where the pointer goes: the panel, or the deck and the panel while loading.
      Region reach = step.loadMode == 0 ? Region{168, 0, 188, 77} : Region{110, 0, 188, 77};
      for (Point p : reachableEdgePoints(control, reach)) {
        std::string did = pressIn(step.loadMode, p);
        if (did.empty()) continue;
        ++pressed;
        EXPECT_EQ(did, expectedAt(step, p.x, p.y))
            << "loadMode " << step.loadMode << ", the press at column " << p.x << ", line " << p.y;
      }
    }
  }
  EXPECT_GT(pressed, 300);
}

// The pointer's clips, as the pointer holds them: the panel's bottom 199 and
// right 79 are clamped to 188 and 77, which keep the arrow on the screen.
TEST_F(BattleRegionsLiteralTest, ThePanelAndTheDeckClipThePointer) {
  setUpBattle(20);
  auto clipIs = [](int16_t top, int16_t left, int16_t bottom, int16_t right) {
    const Region& c = pointer.pointerClip;
    return c.top == top && c.left == left && c.bottom == bottom && c.right == right;
  };
  EXPECT_TRUE(clipIs(168, 0, 188, 77)) << "at the start";
  pressAt(28, 168);  // the load button's corner
  EXPECT_EQ(battle.loadMode, 2);
  EXPECT_TRUE(clipIs(110, 0, 188, 77)) << "choosing guns";
  pressAt(64, 176);  // the cancel button's corner
  EXPECT_EQ(battle.loadMode, 0);
  EXPECT_TRUE(clipIs(168, 0, 188, 77)) << "after cancelling";
}

}  // namespace
}  // namespace battletest
