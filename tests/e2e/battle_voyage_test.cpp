// Whole voyages decided in battle, played by the real program from its device
// menu to its end with scripts from tests/e2e: the final battle won through
// the battle's own controls, and the ship sunk by an enemy on a passage.
#include "tests/e2e/e2e_fixture.h"

namespace e2etest {
namespace {

using BattleVoyageTest = VoyageRunTest;

TEST_F(BattleVoyageTest, TheFinalBattleWonByABroadsideAtTheRightElevationFreesKatherineWithAllTheGold) {
  programtest::ProgramRun run = play("finalbattle.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  std::string json = dump();
  ASSERT_EQ(field(json, "kidnapperIsland"), 2) << "the script sails to the Canary Islands";
  EXPECT_TRUE(has(screen("ransom"), "Ye have found RADIRARODUD!")) << screen("ransom");
  EXPECT_FALSE(has(screen("fight"), "Captain"));
  // Every gun still whole loaded: their cells changed, the shot count too.
  EXPECT_GT(differing(pixels("loaded"), pixels("fight"), 192, 199), 100);
  std::string vanquished = screen("vanquished");
  EXPECT_TRUE(has(vanquished, "The greedy fool RADIRARODUD has been vanquished! Wish ye to rescue Katherine?"))
      << vanquished;
  EXPECT_TRUE(has(screen("topten"), "Ye have achieved a score in the top ten rating!")) << screen("topten");
  std::string scores = screen("scores");
  EXPECT_TRUE(has(scores, "Top Ten Players")) << scores;
  EXPECT_TRUE(has(scores, "1) Admiral 5000 Kestrel")) << scores;
  EXPECT_FALSE(has(scores, "To bad")) << scores;
  // The picture of RADIRARODUD sunk above the table, not the one of the ransom paid.
  EXPECT_GT(differing(pixels("scores"), pixels("topten"), 0, 80), 5000);

  EXPECT_EQ(field(json, "gameStatus"), 0);
  EXPECT_EQ(field(json, "ransomSunk"), 1);
  EXPECT_EQ(field(json, "gold"), 5000) << "nothing paid";
  EXPECT_EQ(field(json, "elevation"), 14) << "the distance row of 12";
  EXPECT_EQ(field(json, "shot"), 45 - 15) << "every gun marked, one shot each";
  EXPECT_LT(field(json, "hullDamage"), 8) << "won before the warning";
  EXPECT_EQ(field(json, "men"), 32 - field(json, "hullDamage"));
  EXPECT_EQ(field(json, "port"), 2);
  EXPECT_EQ(field(json, "day"), 4);
  // The top ten as stored: the name in entry 0's 18 bytes, its gold at 180.
  std::string table = scoreTable();
  ASSERT_EQ(table.size(), 220u);
  EXPECT_EQ(std::string(table.c_str()), "Kestrel");
  EXPECT_EQ(uint8_t(table[180]) | uint8_t(table[181]) << 8, 5000);
}

TEST_F(BattleVoyageTest, AnEnemyLeftToFireSinksTheShipOnThePassageAndItEndsAtTheDestinationLost) {
  programtest::ProgramRun run = play("shiplost.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  EXPECT_TRUE(has(screen("sail"), "There be a 6 day sail to this port!")) << screen("sail");
  EXPECT_FALSE(has(screen("battle"), "Port:"));
  std::string damaged = screen("damaged");
  EXPECT_TRUE(has(damaged, "The ship is badly damaged")) << damaged;
  EXPECT_TRUE(has(damaged, "know not how much more we can take of this bombardment!")) << damaged;
  std::string sinking = screen("sinking");
  EXPECT_TRUE(
      has(sinking, "We be sinking fast. The crew voted and ye shall have the honour of going down with the ship!"))
      << sinking;
  EXPECT_GT(differing(pixels("sinking"), pixels("battle"), 0, 199), 10000);  // the ship going down
  EXPECT_TRUE(has(screen("scores"), "To bad you didn't make the top ten!")) << screen("scores");

  std::string json = dump();
  EXPECT_EQ(field(json, "gameStatus"), 1);
  EXPECT_EQ(field(json, "hullDamage"), 12);
  EXPECT_EQ(field(json, "men"), 32 - 12);
  EXPECT_EQ(arrayField(json, "gunState"), "[0, 3, 3, 0, 3, 3, 3, 3, 0, 3, 3, 0, 3, 3, 3, 3]")
      << "twelve guns lost, never gun 8 where the player stands";
  EXPECT_EQ(field(json, "selectedGun"), 8);
  EXPECT_EQ(field(json, "port"), 10) << "a ship lost at sea still ends at its destination";
  EXPECT_EQ(field(json, "day"), 7);
  EXPECT_EQ(field(json, "food"), 224 - 6 * 32);
  EXPECT_EQ(field(json, "gold"), 5000);
  EXPECT_EQ(field(json, "shot"), 45) << "no gun fired";
  EXPECT_FALSE(fs::exists(dir / "data" / "pak" / "scores.dat"));
}

}  // namespace
}  // namespace e2etest
