// `settle` and the end of a script, played by the real program: a timed pause
// (the trader's greeting, the yard's pause, a dialog's closing wait) is no wait
// for the player, so one `settle` after the last input runs through it to the
// screen the game then waits on, and a script used up there ends at that
// screen, not inside the pause. The pointer is walked with one keypad key at a
// time, each followed by `settle`, as a test writer drives the game.
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace e2etest {
namespace {

constexpr long long kGreetingPauseTicks = 54, kYardPauseTicks = 54;

// COUNT presses of a key, each taken before the next.
std::string walk(const std::string& key, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "key " + key + "\nsettle\n";
  return out;
}

// From the device menu to the question of leaving the passage's battle, with
// the pointer on its Aye: the leg from Casablanca to Tobruk always meets an enemy.
std::string toTheFleeQuestion() {
  return "type 1\nkey enter\nkey space\nsettle\n" + walk("kp6", 12) + walk("kp5", 1) +  // the booklet: Nay
         walk("kp5", 1) +                                                               // Davey Jones: Continue!
         walk("kp4", 12) + walk("kp5", 1) +                                             // the log: Aye
         walk("space", 1) + walk("kp5", 1) +                   // Hit a key; the chart's Continue!
         walk("kp7", 30) + walk("kp6", 18) + walk("kp2", 9) +  // Tobruk on the chart
         walk("kp5", 1) + walk("kp4", 12) + walk("kp5", 1) +   // weigh anchor: Aye
         walk("kp7", 12) + walk("kp3", 2) + walk("kp5", 1) +   // the battle's exit button
         walk("kp4", 12);                                      // onto Aye
}

// Every clockTicks the run dumped, in order.
std::vector<long long> clocks(const std::string& json) {
  std::vector<long long> out;
  for (size_t at = json.find("\"clockTicks\": "); at != std::string::npos; at = json.find("\"clockTicks\": ", at + 1))
    out.push_back(field(json, "clockTicks", at));
  return out;
}

class SettleTest : public VoyageRunTest {
 protected:
  programtest::ProgramRun playText(const std::string& script) {
    std::ofstream(dir / "play.txt") << script;
    return runHeadless("--script " + programtest::shellQuoted((dir / "play.txt").string()));
  }
};

TEST_F(SettleTest, OneSettleAfterFleeingRunsThroughTheGreetingPauseToTheTradersDialog) {
  programtest::ProgramRun run =
      playText(toTheFleeQuestion() + "dump\nkey kp5\nsettle\ndump\nscreenshot greeting.png\nsettle\ndump\n");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<long long> at = clocks(dump());
  ASSERT_GE(at.size(), 3u) << dump();
  std::string greeting = screen("greeting");
  EXPECT_TRUE(has(greeting, "I be the Master Trader Torvaldby from Tobruk.")) << greeting;
  EXPECT_TRUE(has(greeting, "Buy Sell Store Repairs Ship")) << greeting;
  EXPECT_GE(at[1] - at[0], kGreetingPauseTicks) << "the settle stopped inside the greeting pause";
  EXPECT_EQ(at[2], at[1]) << "a second settle at the dialog has nothing to wait for";
}

TEST_F(SettleTest, AScriptUsedUpInsideTheGreetingPauseEndsAtTheTradersDialog) {
  programtest::ProgramRun run = playText(toTheFleeQuestion() + "dump\nkey kp5\n");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<long long> at = clocks(dump());
  ASSERT_EQ(at.size(), 2u) << dump();  // the script's dump and the final one
  EXPECT_GE(at[1] - at[0], kGreetingPauseTicks) << "the run ended inside the greeting pause";
  EXPECT_EQ(field(dump(), "port", dump().rfind('{')), 10);  // the final dump: at Tobruk
}

TEST_F(SettleTest, OneSettleAfterRepairsWithNoDamageRunsThroughTheYardsPauseToItsDialog) {
  programtest::ProgramRun run = playText(toTheFleeQuestion() + "key kp5\nsettle\n" + walk("kp4", 25) + walk("kp6", 13) +
                                         "dump\nkey kp5\nsettle\ndump\nscreenshot yard.png\n");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<long long> at = clocks(dump());
  ASSERT_GE(at.size(), 2u) << dump();
  EXPECT_EQ(field(dump(), "hullDamage"), 0);
  std::string yard = words(screen("yard"));
  EXPECT_TRUE(has(yard, "You are in luck your ship and riggins need no repairs!")) << yard;
  EXPECT_GE(at[1] - at[0], kYardPauseTicks) << "the settle stopped inside the yard's pause";
}

}  // namespace
}  // namespace e2etest
