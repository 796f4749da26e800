// A whole voyage won through the real screens (tests/e2e/won.txt): trading to
// the ransom, the treasure found with the clue bought as news, the ransom paid
// in time and the name entered into the top ten. The checks compare what the
// program dumped and showed with the hidden facts of the voyage (where the
// treasure and the kidnapper are, which clue is true), not with the route.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scores.h"
#include "dialog/texts.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

using namespace e2etest;

// The script dumps the state at these points, in this order.
enum WonDump { atStart, goldTraded, newsHeard, treasureFound, atEnd, dumpCount };

class WonVoyageTest : public VoyageRunTest {
 protected:
  void SetUp() override {
    VoyageRunTest::SetUp();
    run = play("won.txt");
    std::string json = dump();
    size_t at = 0;
    for (int i = 0; i < dumpCount && at != std::string::npos; ++i) {
      at = json.find("\"day\"", at == 0 ? 0 : at + 1);
      if (at != std::string::npos) dumps.push_back(at);
    }
    // The dump at the program's end comes on top of the script's own.
    ASSERT_GE(dumps.size(), size_t(dumpCount)) << json;
  }
  long long at(WonDump which, const std::string& name) { return field(dump(), name, dumps[which]); }

  programtest::ProgramRun run;
  std::vector<size_t> dumps;
};

TEST_F(WonVoyageTest, TheClueBoughtAsNewsFindsTheTreasureOnTheIslandThatMatchesTheMap) {
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  long long clue = at(atStart, "clueIndex");
  ASSERT_GE(clue, 0);
  ASSERT_LE(clue, 5);
  // The news that was bought last told the true clue.
  EXPECT_EQ(at(newsHeard, "lastRumour"), 8);
  EXPECT_LT(at(newsHeard, "gold"), at(goldTraded, "gold"));  // the news was paid for
  std::string news = words(screen("clue"));
  EXPECT_TRUE(has(news, std::string("It's cryptic to me but maybe ye can figure it out: ") + textTable[48 + clue]))
      << news;

  EXPECT_TRUE(has(screen("lagoon"), "This Island matches our treasure map!")) << screen("lagoon");
  EXPECT_GT(differing(pixels("map"), pixels("lagoon"), 0, 199), 10000);  // the map's own picture

  // One press on the map at the spot of the clue: the treasure, a day, four men.
  EXPECT_EQ(at(treasureFound, "port"), at(atStart, "treasureIsland"));
  EXPECT_EQ(at(treasureFound, "clueIndex"), -99);
  EXPECT_EQ(at(treasureFound, "men"), at(newsHeard, "men") - 4);
  long long found = at(treasureFound, "gold") - at(newsHeard, "gold");
  EXPECT_GE(found, 10000);
  EXPECT_LE(found, 14999);
  std::string treasure = words(screen("treasure"));
  EXPECT_TRUE(has(treasure, "WE FOUND THE TREASURE, THERE IS " + std::to_string(found) + " IN GOLD HERE, HURRAH!"))
      << treasure;
}

TEST_F(WonVoyageTest, TheRansomPaidInTimeWinsAndTheNameEntersTheTopTenOnDisk) {
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  // Trading alone raised the ransom; the starting cargo and 5,000 gold began it.
  EXPECT_EQ(at(atStart, "gold"), 5000);
  EXPECT_GT(at(goldTraded, "gold"), 50000);

  EXPECT_TRUE(has(screen("ransom"), "Ye have found RADIRARODUD! He be demanding the ransom!")) << screen("ransom");
  std::string released = words(screen("released"));
  EXPECT_TRUE(has(released, "RADIRARODUD has taken the ransom and has released Katherine. You have won!")) << released;
  EXPECT_EQ(at(atEnd, "gameStatus"), 0);
  EXPECT_EQ(at(atEnd, "ransomSunk"), 0);
  EXPECT_EQ(at(atEnd, "port"), at(atStart, "kidnapperIsland"));
  EXPECT_LE(at(atEnd, "day"), 30);
  long long score = at(atEnd, "gold");
  EXPECT_EQ(score, at(treasureFound, "gold") - 50000);
  ASSERT_GT(score, 0) << "a score of 0 would not enter the table";

  EXPECT_TRUE(has(screen("topten"), "Ye have achieved a score in the top ten rating!")) << screen("topten");
  EXPECT_TRUE(has(screen("name"), "What are ye called?")) << screen("name");
  std::string scores = screen("scores");
  EXPECT_TRUE(has(scores, "Top Ten Players")) << scores;
  EXPECT_TRUE(has(scores, "1) Admiral " + std::to_string(score) + " Anna Lindqvist")) << scores;
  EXPECT_TRUE(has(scores, "2) Captain 0")) << scores;

  // The file, read back by the game's own decoder: the name typed and the gold,
  // every other entry empty.
  std::string file = readFile(dir / "data" / "pak" / "scores.dat");
  ASSERT_EQ(file.size(), size_t(kScoreFileBytes));
  TopTen table;
  decodeTopTen(reinterpret_cast<const uint8_t*>(file.data()), &table);
  EXPECT_STREQ(table.topName[0], "Anna Lindqvist");
  EXPECT_EQ(table.topGold[0], score);
  for (int i = 1; i < kTopTenEntries; ++i) {
    EXPECT_STREQ(table.topName[i], "") << i;
    EXPECT_EQ(table.topGold[i], 0) << i;
  }
  EXPECT_FALSE(fs::exists(dir / "data" / "pak" / "scores.dat.new"));
}

}  // namespace
