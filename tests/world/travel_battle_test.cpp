// The voyage step with the real battle on its passages: a won encounter shows
// the battle screen twice, the booty between the two, and a quiet passage ends
// by the exit button.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "sound/cues.h"
#include "tests/support/paths.h"
#include "tests/world/travel_fixture.h"

namespace {

using traveltest::messages;
using traveltest::standIn;

// The battles the step played, each seen on its own screen while it ran.
struct SeenBattle {
  int16_t kind, outcome;
  bool screenSeen;
};
std::vector<SeenBattle> seen;

int16_t watchedBattle(int16_t kind) {
  seen.push_back({kind, -1, false});
  int16_t outcome = seaBattle(kind);
  seen.back().outcome = outcome;
  return outcome;
}

// `look`: the battle's screen is up and its tick runs.
void lookForBattle(const std::string&) {
  if (!seen.empty() && timer.battleTicking && battle.battleKind == seen.back().kind) seen.back().screenSeen = true;
}
// `hit`: a ball of the player's strikes the enemy (aiming is the battle's own
// business); `calm`: no ball comes at us.
void strikeEnemy(const std::string&) {
  if (battle.enemyPresent) battle.enemyHit = 1;
}
void calmSea(const std::string&) { cues.whistle = 0; }
// `point X Y`: the mouse pointer to (X, Y), inside the screen's clip.
void pointAt(const std::string& arguments) {
  int x = 0, y = 0;
  if (std::sscanf(arguments.c_str(), "%d %d", &x, &y) == 2) {
    movePointer(int16_t(x - pointer.pointerX), int16_t(y - pointer.pointerY));
  }
}

// `release`: the button comes up at once, the press staying latched until the
// game reads it, as a quick click does (a held button would repeat).
void releaseButton(const std::string&) { platform::headless::setMouseButton(false); }

std::string clickAt(int x, int y) {
  return "wait 20\nsettle\npoint " + std::to_string(x) + " " + std::to_string(y) + "\nbutton down\nrelease\n";
}
// The pointer waits on a dialog's button row: its far left picks the first.
const std::string kAnswerFirst = clickAt(0, 0);

class RealBattleTest : public traveltest::Fixture {
 protected:
  void SetUp() override {
    traveltest::Fixture::SetUp();
    travel.playPassage = watchedBattle;
    seen.clear();
    pointer.useKeypad = 0;
    pointer.useMouse = 1;
    platform::headless::addScriptCommand("look", lookForBattle);
    platform::headless::addScriptCommand("hit", strikeEnemy);
    platform::headless::addScriptCommand("calm", calmSea);
    platform::headless::addScriptCommand("point", pointAt);
    platform::headless::addScriptCommand("release", releaseButton);
  }
};

TEST_F(RealBattleTest, WonEncounterShowsTheBattleScreenTwiceWithTheBootyBetween) {
  const std::filesystem::path shots = testpaths::scratchDirectory("leg");
  std::string script = kAnswerFirst +     // the chart's dialog
                       clickAt(54, 60) +  // Tobruk, six days: an enemy for certain
                       kAnswerFirst +     // Aye
                       "wait 30\nlook\nscreenshot " + (shots / "leg_encounter.png").string() + "\n";
  for (int i = 0; i < 30; ++i) script += "wait 20\ncalm\nhit\n";
  script += kAnswerFirst +                                 // the enemy sunk
            clickAt(54, 120) +                             // the booty: her gold
            "wait 20\nsettle\nmessage\n" + kAnswerFirst +  // the gold found
            "wait 30\nlook\nscreenshot " + (shots / "leg_rest.png").string() + "\n" +
            clickAt(8, 178) +  // the rest of the leg, left by its exit button
            "wait 1000\n";     // (the script outlives the step)
  platform::headless::addScriptCommand("message", traveltest::captureMessage);
  platform::headless::loadScriptText(script);

  voyageStep();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, kEncounterBattle);
  EXPECT_EQ(seen[0].outcome, won);
  EXPECT_TRUE(seen[0].screenSeen);
  EXPECT_EQ(seen[1].kind, kQuietPassage);
  EXPECT_EQ(seen[1].outcome, underWay);
  EXPECT_TRUE(seen[1].screenSeen);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(traveltest::contains(messages[0], "pieces of GOLD!")) << messages[0];
  EXPECT_GE(voyage.gold, 5000 + 4000);
  EXPECT_LE(voyage.gold, 5000 + 4999);
  EXPECT_EQ(voyage.port, 10);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(quitFlag, 0) << "the player's answers ended it, not the end of the script";
  EXPECT_EQ(timer.battleTicking, 0);
  EXPECT_TRUE(std::filesystem::exists(shots / "leg_encounter.png"));
  EXPECT_TRUE(std::filesystem::exists(shots / "leg_rest.png"));
}

TEST_F(RealBattleTest, QuietPassageIsLeftByItsExitButtonAndTheShipArrives) {
  // Tangier is one day: the draw after the news price decides. A voyage whose
  // draw is not 0 sails there without an enemy.
  for (uint32_t clock = 1;; ++clock) {
    flowtest::RandomModel model(randomState());
    model.draw();
    if (model.draw() % 6 != 0) break;
    timer.clockTicks = clock;
    newVoyage();
  }
  std::string script =
      kAnswerFirst + clickAt(33, 30) + kAnswerFirst + "wait 30\nlook\n" + clickAt(8, 178) + "wait 1000\n";
  platform::headless::loadScriptText(script);
  voyageStep();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, kQuietPassage);
  EXPECT_TRUE(seen[0].screenSeen);
  EXPECT_EQ(seen[0].outcome, underWay);
  EXPECT_EQ(voyage.port, 5);
  EXPECT_EQ(voyage.day, 2);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(quitFlag, 0);
}

}  // namespace
