// The narration of whole voyages (the script's `narration` file): what a
// screen reader would hear on every screen, and the proof that telling it
// changes nothing of the run: the same state dumps, line for line.
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_fixture.h"

namespace e2etest {
namespace {

struct Voyage {
  const char* script;
  std::vector<std::string> heard;  // lines the narration must hold
};

void PrintTo(const Voyage& voyage, std::ostream* out) { *out << voyage.script; }

class NarrationVoyageTest : public VoyageRunTest, public ::testing::WithParamInterface<Voyage> {};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_P(NarrationVoyageTest, TheNarrationTellsEveryScreenAndChangesNothing) {
  const Voyage& voyage = GetParam();
  programtest::ProgramRun quiet = play(voyage.script);
  ASSERT_TRUE(quiet.exited) << quiet.errors;
  std::string quietDump = dump();
  fs::remove(dir / "out.json");
  freshData();

  std::ofstream(dir / "narrated.txt") << "narration narration.txt\n" << readFile(scripts / voyage.script);
  programtest::ProgramRun told = runHeadless("--script narrated.txt");
  ASSERT_TRUE(told.exited) << told.errors;
  EXPECT_EQ(told.status, quiet.status);
  EXPECT_EQ(told.errors, quiet.errors);
  EXPECT_EQ(dump(), quietDump) << "the narration changed the course of " << voyage.script;

  std::vector<std::string> lines = linesOf(readFile(dir / "narration.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "dialog: Captain, Well have ye taken the time to read the instruction booklet yet? Buttons: Aye, Nay.");
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.rfind("dialog: ", 0) == 0 || line.rfind("arrow: ", 0) == 0) << line;
  }
  for (const std::string& wanted : voyage.heard) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << voyage.script << ": " << wanted;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Voyages, NarrationVoyageTest,
    ::testing::Values(
        // The chart, the trader's menu, the manifest, the store, the map.
        Voyage{"won.txt",
               {"dialog: Capitano, Ye must now select thy destination from the chart! Button: Continue!",
                "arrow: Casablanca", "arrow: Buy", "arrow: Silk", "arrow: door", "arrow: crew",
                "arrow: shopkeeper (news)", "arrow: the X by the palm trees", "arrow: CLOSE"}},
        // The battle's panel and the loading drill on the deck.
        Voyage{"finalbattle.txt",
               {"arrow: load", "arrow: gun 1, empty", "arrow: gun 1, marked", "arrow: sponge bucket", "arrow: cannon",
                "arrow: powder keg", "arrow: pile of shot", "arrow: rammer", "arrow: volley", "arrow: elevation down"}},
        Voyage{"voyage.txt", {"arrow: escape", "arrow: cannonball and powder", "arrow: window", "arrow: Tobruk"}}),
    [](const ::testing::TestParamInfo<Voyage>& info) {
      std::string name = info.param.script;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace e2etest
