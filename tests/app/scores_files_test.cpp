// The top-ten table on disk among other programs and players: a second game
// saving while this one waits at the name entry, a table the player made
// read-only, links and FIFOs put where the table, its new copy or its lock
// file go. No entry is lost and nothing outside the table is ever written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/support/file_helpers.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"
#include "tests/world/islands_fixture.h"

namespace {

using namespace islandstest;
namespace fs = std::filesystem;
using dialogtest::rowsOf;

const char* kUnable = "Sorry, But I was unable to write the new file \"pak\\scores.dat\" for high scores to the disk.";

// A row of the table as drawn over the picture: the text, then the picture's
// own pixels (read as '?') where the text ends.
std::string rowText(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '?')) row.pop_back();
  return row;
}

// The file's bytes for a table of these entries, the rest empty.
std::string tableBytes(const std::vector<std::pair<std::string, int32_t>>& entries) {
  TopTen table = {};
  for (size_t i = 0; i < entries.size(); ++i) {
    std::strncpy(table.topName[i], entries[i].first.c_str(), kNameLongest);
    table.topGold[i] = entries[i].second;
  }
  uint8_t bytes[kScoreFileBytes];
  encodeTopTen(table, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Another game of this program, started while this one runs: the won voyage
// of tests/e2e/won.txt, its captain named "Fast Writer".
void anotherGameSaves(const std::string&) {
  fs::path script = fs::temp_directory_path() / ("kestrel_fast_writer_" + std::to_string(getpid()) + ".txt");
  {
    std::ifstream in(testpaths::sourceDirectory() / "tests" / "e2e" / "won.txt");
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("screenshot", 0) == 0) continue;
      out << (line == "type Anna Lindqvist" ? "type Fast Writer" : line) << "\n";
    }
  }
  programtest::ProgramRun run =
      programtest::runKestrel("--headless --data " + programtest::shellQuoted(flowtest::writeGameData().string()) +
                              " --script " + programtest::shellQuoted(script.string()));
  fs::remove(script);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.errors;
}

class ScoreFilesTest : public IslandsFixture {
 protected:
  fs::path pak = flowtest::writeGameData() / "pak";
  fs::path victim = flowtest::writeGameData() / "victim.txt";
  void SetUp() override {
    IslandsFixture::SetUp();
    std::ofstream(victim) << "precious";
    platform::headless::addScriptCommand("anothergame", anotherGameSaves);
  }
  void TearDown() override {
    for (const char* name : {"scores.dat", "scores.dat.new", "scores.dat.lock"}) {
      std::error_code ignored;
      fs::permissions(pak / name, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
      fs::remove(pak / name, ignored);
    }
    fs::remove(victim);
    IslandsFixture::TearDown();
  }
  void wonWith(int32_t gold) {
    voyage.gameStatus = won;
    voyage.gold = gold;
    voyage.ransomSunk = 1;
  }
  // The question answered and the name typed; `between` runs while the game
  // waits at the name entry.
  void enterAs(const std::string& name, const std::string& between = "") {
    captures().clear();
    platform::headless::loadScriptText(kNext + kPress + kSettle + between + "type " + name + "\nsettle\nkey enter\n" +
                                       kNext + kPress + kNext + "key space\n");
    showScores();
  }
  bool dialogEightShown() {
    for (const Capture& c : captures()) {
      if (contains(messageOf(c.text), kUnable)) return true;
    }
    return false;
  }
  std::vector<std::string> tableRows() { return rowsOf(captures().back().text); }
  std::vector<std::string> scoreFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pak)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("scores", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Game A reads the table at its score screen and waits at the name entry;
// game B saves its entry meanwhile; A saves then, and B's entry stays.
TEST_F(ScoreFilesTest, TwoGamesSavingOneTableKeepBothEntries) {
  if (!fs::exists(testpaths::kestrelExecutable())) GTEST_SKIP() << "no kestrel executable";
  std::string before = tableBytes({{"Anne Bonny", 64210}, {"Mary Read", 3180}});
  flowtest::writeBytes(scoreFile(), std::vector<uint8_t>(before.begin(), before.end()));
  wonWith(20000);
  enterAs("Slow Writer", "anothergame\n");

  TopTen onDisk;
  std::string bytes = filetest::readFile(scoreFile());
  ASSERT_EQ(bytes.size(), size_t(kScoreFileBytes));
  decodeTopTen(reinterpret_cast<const uint8_t*>(bytes.data()), &onDisk);
  EXPECT_STREQ(onDisk.topName[0], "Anne Bonny");
  EXPECT_STREQ(onDisk.topName[1], "Slow Writer");
  EXPECT_EQ(onDisk.topGold[1], 20000);
  EXPECT_STREQ(onDisk.topName[2], "Fast Writer");
  EXPECT_GT(onDisk.topGold[2], 3180);
  EXPECT_LT(onDisk.topGold[2], 20000);
  EXPECT_STREQ(onDisk.topName[3], "Mary Read");
  EXPECT_EQ(onDisk.topGold[4], 0);
  // The table shown is the one saved.
  std::vector<std::string> rows = tableRows();
  EXPECT_EQ(rowText(rows[15]), " 1) Admiral  64210 Anne Bonny");
  EXPECT_EQ(rowText(rows[16]), " 2) Captain  20000 Slow Writer");
  EXPECT_EQ(rowText(rows[17]), " 3)   Pilot  " + std::to_string(onDisk.topGold[2]) + " Fast Writer");
  EXPECT_EQ(rowText(rows[18]), " 4) Swabbie   3180 Mary Read");
  EXPECT_EQ(scoreFiles(), std::vector<std::string>{"scores.dat"});  // no lock file or copy left
}

TEST_F(ScoreFilesTest, AReadOnlyTableIsNeverReplacedAndDialogEightSaysSo) {
  std::string before = tableBytes({{"Anne Bonny", 64210}});
  flowtest::writeBytes(scoreFile(), std::vector<uint8_t>(before.begin(), before.end()));
  fs::permissions(scoreFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  wonWith(70000);
  enterAs("Kidd");
  EXPECT_TRUE(dialogEightShown());
  EXPECT_EQ(filetest::readFile(scoreFile()), before);
  EXPECT_EQ(fs::status(scoreFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The game goes on with the entry in memory, shown.
  EXPECT_EQ(rowText(tableRows()[15]), " 1) Admiral  70000 Kidd");
  EXPECT_EQ(scoreFiles(), std::vector<std::string>{"scores.dat"});
}

// Every name beside the table the game ever used or uses, a link to another
// file of the player's: that file stays as it was.
TEST_F(ScoreFilesTest, ALinkBesideTheTableIsNeverWrittenThrough) {
  struct Case {
    const char* link;
    bool saved;  // the table is still saved
  } cases[] = {{"scores.dat.new", true}, {"scores.dat.lock", true}, {"scores.dat", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TearDown();
    SetUp();
    fs::create_symlink(victim, pak / c.link);
    wonWith(70000);
    enterAs("Kidd");
    EXPECT_EQ(filetest::readFile(victim), "precious");
    EXPECT_EQ(dialogEightShown(), !c.saved);
    if (c.saved) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scoreFile())));
      EXPECT_EQ(filetest::readFile(scoreFile()), tableBytes({{"Kidd", 70000}}));
    } else {
      EXPECT_TRUE(fs::is_symlink(scoreFile()));
    }
  }
}

TEST_F(ScoreFilesTest, AFifoAtTheTableIsAnEmptyTableAndNotReplaced) {
  ASSERT_EQ(mkfifo(scoreFile().c_str(), 0644), 0);
  wonWith(70000);
  enterAs("Kidd");
  EXPECT_TRUE(dialogEightShown());
  EXPECT_TRUE(fs::is_fifo(scoreFile()));
  EXPECT_EQ(rowText(tableRows()[15]), " 1) Admiral  70000 Kidd");
  EXPECT_EQ(rowText(tableRows()[16]), " 2) Captain      0");
}

}  // namespace
