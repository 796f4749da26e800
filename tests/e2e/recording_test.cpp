// Every whole-voyage script has a recording of its run committed beside it
// (tests/e2e/recordings/NAME.kestrec, made by tools/record-e2e.sh). Played
// back headless, each must end as its script ends now: in the same state dump
// and with the same exit status. A change of the game's course (a draw of the
// random generator more or less, a screen that waits longer) fails here until
// the recordings are made again on purpose.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "app/scores.h"
#include "host/recording/recording.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/paths.h"

namespace e2etest {
namespace {

// The scripts of tests/e2e by name; each needs its recording.
const char* const kRecordedVoyages[] = {"voyage", "kidnapper", "break", "won", "finalbattle", "shiplost"};

// The state dumped last (a script's own dumps come before it in one array).
std::string lastDump(const std::string& json) {
  size_t begin = json.rfind('{');
  size_t end = json.rfind('}');
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
  return json.substr(begin, end - begin + 1);
}

class RecordedVoyageTest : public VoyageRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordedVoyageTest, PlaysBackToTheStateAndExitStatusOfItsScriptNow) {
  std::string name = GetParam();
  fs::path recording = scripts / "recordings" / (name + ".kestrec");
  ASSERT_TRUE(fs::exists(recording)) << recording << ": run tools/record-e2e.sh";

  programtest::ProgramRun scripted = play(name + ".txt");
  ASSERT_TRUE(scripted.exited) << scripted.errors;
  std::string scriptEnd = lastDump(dump());
  ASSERT_NE(scriptEnd, "");

  freshData();  // the score table as the recording found it: none
  fs::remove(dir / "out.json");
  programtest::ProgramRun played = runHeadless("--playback " + programtest::shellQuoted(recording.string()));
  ASSERT_TRUE(played.exited) << played.errors;
  EXPECT_EQ(played.status, scripted.status) << played.errors;
  EXPECT_EQ(played.errors, scripted.errors);
  EXPECT_EQ(lastDump(dump()), scriptEnd)
      << name << ": the game no longer takes the recorded course; if that is meant, run tools/record-e2e.sh";
}

INSTANTIATE_TEST_SUITE_P(Voyages, RecordedVoyageTest, ::testing::ValuesIn(kRecordedVoyages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What a recording depends on besides its input: the score table the game
// found (none, as the recordings were made) and the data files it read.
class RecordingDependsTest : public VoyageRunTest {
 protected:
  fs::path won = scripts / "recordings" / "won.kestrec";
  fs::path pak() { return dir / "data" / "pak"; }
  // The state the won voyage's script ends in, from no table.
  std::string scriptEnd() {
    programtest::ProgramRun scripted = play("won.txt");
    EXPECT_TRUE(scripted.exited && scripted.status == 0) << scripted.errors;
    std::string end = lastDump(dump());
    freshData();
    fs::remove(dir / "out.json");
    return end;
  }
  programtest::ProgramRun playBack(const fs::path& recording) {
    return runHeadless("--playback " + programtest::shellQuoted(recording.string()));
  }
  std::set<std::string> pakFiles() {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(pak())) names.insert(entry.path().filename());
    return names;
  }
};

// Ten captains, each far richer than the won voyage: the table refuses its entry.
std::string fullTopTen() {
  TopTen table{};
  for (int i = 0; i < kTopTenEntries; ++i) {
    std::snprintf(table.topName[i], kNameField, "Captain %d", i);
    table.topGold[i] = 900000 - 1000 * i;
  }
  std::string bytes(kScoreFileBytes, '\0');
  encodeTopTen(table, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

TEST_F(RecordingDependsTest, TheWonVoyagePlaysAsRecordedAgainstAFullTopTenAndLeavesItByteForByte) {
  const std::string end = scriptEnd();
  ASSERT_NE(end, "");
  ASSERT_EQ(field(end, "gameStatus"), 0);  // won, with a score that enters an empty table
  ASSERT_GT(field(end, "gold"), 0);
  const std::string table = fullTopTen();
  std::ofstream(pak() / "scores.dat", std::ios::binary) << table;
  const std::set<std::string> before = pakFiles();

  programtest::ProgramRun played = playBack(won);
  ASSERT_TRUE(played.exited) << played.errors;
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_EQ(played.errors, "");
  const std::string playedEnd = lastDump(dump());
  EXPECT_EQ(field(playedEnd, "day"), field(end, "day"));
  EXPECT_EQ(field(playedEnd, "gold"), field(end, "gold"));
  EXPECT_EQ(field(playedEnd, "gameStatus"), field(end, "gameStatus"));
  EXPECT_EQ(playedEnd, end);
  // The name it entered went nowhere: the player's table as it was, and no file beside it.
  EXPECT_EQ(readFile(pak() / "scores.dat"), table);
  EXPECT_EQ(pakFiles(), before);
}

TEST_F(RecordingDependsTest, APlaybackWithOneDataFileChangedIsRefusedInOneLine) {
  struct Case {
    const char* file;
    bool remove;
    const char* says;
  };
  const Case cases[] = {{"title.pak", false, "pak/title.pak differs"},
                        {"ship00.spr", false, "pak/ship00.spr differs"},
                        {"fonts.fnt", true, "pak/fonts.fnt is missing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    freshData();
    fs::remove(dir / "out.json");
    if (c.remove) {
      fs::remove(pak() / c.file);
    } else {
      std::string bytes = readFile(pak() / c.file);
      ASSERT_FALSE(bytes.empty());
      bytes.back() = char(bytes.back() ^ 1);
      std::ofstream(pak() / c.file, std::ios::binary) << bytes;
    }
    programtest::ProgramRun played = playBack(won);
    ASSERT_TRUE(played.exited) << played.errors;
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.errors.find("won.kestrec was made with other data files: " + std::string(c.says)),
              std::string::npos)
        << played.errors;
    EXPECT_EQ(std::count(played.errors.begin(), played.errors.end(), '\n'), 1) << played.errors;
    EXPECT_FALSE(fs::exists(dir / "out.json"));  // the game never ran
  }
}

// A recording of the version before: no table and no data files in it. It
// plays with the player's table as it always did, and writes none of it.
TEST_F(RecordingDependsTest, ARecordingOfTheVersionBeforeStillPlaysAndWritesNoTable) {
  const std::string end = scriptEnd();
  std::string bytes = readFile(won);
  platform::recording::Recording recording;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), &recording, &error))
      << error;
  ASSERT_EQ(recording.version, platform::recording::kVersion) << "run tools/record-e2e.sh";
  recording.version = 2;
  std::vector<uint8_t> older = platform::recording::serialize(recording);
  ASSERT_EQ(older[8], 2);
  std::ofstream(dir / "won-v2.kestrec", std::ios::binary)
      .write(reinterpret_cast<const char*>(older.data()), std::streamsize(older.size()));

  programtest::ProgramRun played = playBack(dir / "won-v2.kestrec");
  ASSERT_TRUE(played.exited) << played.errors;
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_EQ(lastDump(dump()), end);
  EXPECT_FALSE(fs::exists(pak() / "scores.dat"));  // the name entered was kept in memory
}

// A script added to tests/e2e without a row above would go unreplayed.
TEST(RecordedVoyageTableTest, HoldsEveryScriptOfTheWholeVoyages) {
  fs::path scripts = testpaths::sourceDirectory() / "tests" / "e2e";
  for (const fs::directory_entry& entry : fs::directory_iterator(scripts)) {
    if (entry.path().extension() != ".txt") continue;
    std::string name = entry.path().stem().string();
    EXPECT_NE(std::find(std::begin(kRecordedVoyages), std::end(kRecordedVoyages), name), std::end(kRecordedVoyages))
        << name << ".txt is not in kRecordedVoyages";
  }
}

}  // namespace
}  // namespace e2etest
