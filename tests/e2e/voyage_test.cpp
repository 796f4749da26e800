// Whole voyages played by the real program from its device menu to its end,
// with scripts from tests/e2e: checked by the exit status, the state the
// program dumps at its end and the text its screenshots show.
//
// The scripts move the pointer with the keypad only, and first into a corner
// of the screen's clip, so they depend on the game's regions and pointer
// steps, not on where a picture puts anything. The seed comes from the clock,
// which runs in virtual time: the same script always takes the same course.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

using namespace e2etest;

TEST_F(VoyageRunTest, TradingVoyageToTobrukEndsWithTheCrewStarvedAndTheProgramWithZero) {
  programtest::ProgramRun run = play("voyage.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  EXPECT_TRUE(has(screen("log"), "Captain's Log Feb 17, 1798")) << screen("log");
  EXPECT_TRUE(has(screen("log"), "Hit a key to continue."));
  std::string chart = screen("chart");
  EXPECT_TRUE(has(chart, "Ye must now select thy destination from the chart!")) << chart;
  EXPECT_TRUE(has(chart, "Day: 1 Port: Casablanca Men: 32 Food: 224 Gold: 5000 Cannonball & Powder: 45")) << chart;
  EXPECT_TRUE(has(screen("sail"), "There be a 6 day sail to this port!")) << screen("sail");
  // The battle screen: no dialog and no chart panel, and another picture.
  std::string battle = screen("battle");
  EXPECT_FALSE(has(battle, "Captain")) << battle;
  EXPECT_FALSE(has(battle, "Port:")) << battle;
  EXPECT_GT(differing(pixels("battle"), pixels("sail"), 0, 199), 20000);
  EXPECT_TRUE(has(screen("trader"), "I be the Master Trader Torvaldby from Tobruk.")) << screen("trader");
  EXPECT_TRUE(has(screen("trader"), "Buy Sell Store Repairs Ship"));
  // Six days at sea with 32 men left 32 food; two more starve them.
  std::string starved = screen("starved");
  EXPECT_TRUE(has(starved, "Ye have run out of food and water")) << starved;
  EXPECT_TRUE(has(starved, "Day: 7 Port: Tobruk Men: 32 Food: 32 Gold: 3188")) << starved;
  std::string scores = screen("scores");
  EXPECT_TRUE(has(scores, "To bad you didn't make the top ten!")) << scores;
  EXPECT_TRUE(has(scores, "1) Admiral 0")) << scores;

  // Ten Rum at 180 and one unit of shot at 12 (paid for, though the hold of
  // shot was full); the ship never left Tobruk.
  std::string json = dump();
  EXPECT_EQ(field(json, "gold"), 5000 - 1800 - 12);
  EXPECT_EQ(arrayField(json, "cargo"), "[4, 2, 1, 1, 1, 2, 6, 13]");
  EXPECT_EQ(field(json, "holdRoom"), 170);
  EXPECT_EQ(field(json, "shot"), 45);
  EXPECT_EQ(field(json, "food"), 32 - 2 * 32);
  EXPECT_EQ(field(json, "day"), 9);
  EXPECT_EQ(field(json, "port"), 10);
  EXPECT_EQ(field(json, "destination"), 8);
  EXPECT_EQ(field(json, "gameStatus"), 2);
  EXPECT_FALSE(fs::exists(dir / "data" / "pak" / "scores.dat"));  // no name was entered
}

TEST_F(VoyageRunTest, KidnapperFoughtWithoutTheRansomSinksTheShipAndTheScoreTableFollows) {
  programtest::ProgramRun run = play("kidnapper.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  std::string json = dump();
  ASSERT_EQ(field(json, "kidnapperIsland"), 2) << "the script sails to the Canary Islands";
  EXPECT_TRUE(has(screen("lagoon"), "There is someone else here!")) << screen("lagoon");
  EXPECT_TRUE(has(screen("ransom"), "Ye have found RADIRARODUD!")) << screen("ransom");
  // The final fight is on the battle screen, with its own picture.
  EXPECT_FALSE(has(screen("fight"), "Captain"));
  EXPECT_GT(differing(pixels("fight"), pixels("passage"), 0, 109), 5000);
  EXPECT_LT(differing(pixels("fight"), pixels("passage"), 110, 165),
            differing(pixels("fight"), pixels("passage"), 0, 109));
  EXPECT_TRUE(has(screen("damaged"), "The ship is badly damaged")) << screen("damaged");
  std::string sinking = screen("sinking");
  EXPECT_TRUE(has(sinking, "We be sinking fast.")) << sinking;
  EXPECT_GT(differing(pixels("sinking"), pixels("fight"), 0, 199), 10000);  // the ship going down
  EXPECT_TRUE(has(screen("scores"), "To bad you didn't make the top ten!")) << screen("scores");

  EXPECT_EQ(field(json, "gameStatus"), 1);
  EXPECT_EQ(field(json, "hullDamage"), 12);
  EXPECT_EQ(field(json, "men"), 32 - 12);
  EXPECT_EQ(field(json, "port"), 2);
  EXPECT_EQ(field(json, "day"), 4);
  EXPECT_EQ(field(json, "gold"), 5000);
  EXPECT_EQ(field(json, "food"), 224 - 3 * 32);
}

TEST_F(VoyageRunTest, AnotherVoyageStartsAfreshAndCtrlBreakEndsVoyagesAndTheProgram) {
  programtest::ProgramRun run = play("break.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  std::string json = dump();
  size_t second = json.find("\"day\"", json.find("\"day\"") + 1);
  size_t last = json.find("\"day\"", second + 1);
  ASSERT_NE(last, std::string::npos) << "three dumps: two voyages starting and the end";
  for (size_t at : {size_t(0), second}) {
    EXPECT_EQ(field(json, "day", at), 1);
    EXPECT_EQ(field(json, "gold", at), 5000);
    EXPECT_EQ(field(json, "port", at), 4);
    EXPECT_EQ(field(json, "food", at), 224);
    EXPECT_EQ(field(json, "quitFlag", at), 0);
  }
  // Each voyage is seeded from the clock at its start: the second one later.
  EXPECT_GT(field(json, "lastSeed", second), field(json, "lastSeed"));
  EXPECT_EQ(field(json, "lastSeed", second), field(json, "lastSeed", last));
  EXPECT_EQ(field(json, "quitFlag", last), 1);  // the break at the question

  EXPECT_TRUE(has(screen("scores"), "To bad you didn't make the top ten!")) << screen("scores");
  EXPECT_TRUE(has(screen("title"), "Do ye need to read the ship's")) << screen("title");
  EXPECT_TRUE(has(screen("again"), "How about another voyage my Capitan?")) << screen("again");
}

}  // namespace
