// Every whole-voyage script has a recording of its run committed beside it
// (tests/e2e/recordings/NAME.kestrec, made by tools/record-e2e.sh). Played
// back headless, each must end as its script ends now: in the same state dump
// and with the same exit status. A change of the game's course (a draw of the
// random generator more or less, a screen that waits longer) fails here until
// the recordings are made again on purpose.
#include <algorithm>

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
