// The narration of whole voyages (the script's `narration` file): what a
// screen reader would hear on every screen, and the proof that telling it
// changes nothing of the run: the same state dumps, line for line.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_fixture.h"

namespace e2etest {
namespace {

struct Voyage {
  const char* script;
  std::vector<std::string> heard;  // lines the narration must hold
  // Screens of text with no box, each heard whole: its lines one after another.
  std::vector<std::vector<std::string>> passages = {};
};

// The device menu, the first thing shown, and the keypad's advice.
const std::vector<std::string> kDeviceMenu = {
    "text: * Pointing device Selection Menu *",
    "text: Version 1.1",
    "text: 1) Keyboard cursor keys",
    "text: 2) Joystick",
    "text: 3) Mouse",
    "text: Selection?",
    "text: 1",
    "text: To use the keyboard to move the cursor simply use the numeric keypad! Use the 5 key to emulate a button "
    "press!",
    "text: Hit a key to continue.",
};

// The top ten at the end, with one entry, and its prompt.
std::vector<std::string> topTen(const std::string& first) {
  std::vector<std::string> lines = {"text: Top Ten Players", "text: Rank Gold Name", "text: 1) " + first,
                                    "text: 2) Captain 0", "text: 3) Pilot 0"};
  for (int rank = 4; rank <= 10; ++rank) lines.push_back("text: " + std::to_string(rank) + ") Swabbie 0");
  lines.push_back("text: Hit a key to continue.");
  return lines;
}

bool holdsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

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
  // The device menu before anything else, then the first dialog.
  ASSERT_GT(lines.size(), kDeviceMenu.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(kDeviceMenu.size())), kDeviceMenu);
  EXPECT_EQ(lines[kDeviceMenu.size()],
            "dialog: Captain, Well have ye taken the time to read the instruction booklet yet? Buttons: Aye, Nay.");
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.rfind("dialog: ", 0) == 0 || line.rfind("arrow: ", 0) == 0 || line.rfind("text: ", 0) == 0)
        << line;
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  for (const std::vector<std::string>& passage : voyage.passages) {
    EXPECT_TRUE(holdsRun(lines, passage)) << voyage.script << ": " << passage.front() << " ... " << passage.back();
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
                "arrow: shopkeeper (news)", "arrow: the X by the palm trees", "arrow: CLOSE",
                // The credits on the title, told once the game stops printing.
                "text: Sail, trade and fight for Katherine: fifty thousand gold in thirty days along the Barbary "
                "Coast. Godspeed!"},
               // The name entry: its prompt, then the name as it is typed.
               {{"dialog: Captain, Ye have achieved a score in the top ten rating! Be ye ready to enter thy name? "
                 "Button: Aye.",
                 "arrow: Aye", "text: What are ye called?", "text: A", "text: An", "text: Ann", "text: Anna",
                 "text: Anna", "text: Anna L"},
                {"text: Anna Lindqvis", "text: Anna Lindqvist", "text: Top Ten Players"},
                topTen("Admiral 15037 Anna Lindqvist")}},
        // The battle's panel and the loading drill on the deck.
        Voyage{"finalbattle.txt",
               {"arrow: load", "arrow: gun 1, empty", "arrow: gun 1, marked", "arrow: sponge bucket", "arrow: cannon",
                "arrow: powder keg", "arrow: pile of shot", "arrow: rammer", "arrow: volley", "arrow: elevation down"},
               {{"text: What are ye called?", "text: K", "text: Ke"},
                {"text: Kestrel", "text: Top Ten Players"},
                topTen("Admiral 5000 Kestrel")}},
        // The captain's log (its rows joined into sentences), a voyage lost and the table.
        Voyage{"voyage.txt",
               {"arrow: escape", "arrow: cannonball and powder", "arrow: window", "arrow: Tobruk"},
               {{"dialog: Greetings ya swashbucklin' swabbie! Do ye need to read the ship's log? Buttons: Aye, Nay.",
                 "arrow: Aye",
                 "text: CORAL KESTREL Captain's Log Feb 17, 1798 Casablanca, Morocco On this day, for a 50,000 gold "
                 "ransom, RADIRARODUD the pirate kidnapped my daughter, Katherine. I must therefore sail the Coral "
                 "Kestrel into the ports of the Barbary Coast and thereby trade goods to raise the money within 30 "
                 "days. I have the map to a buried treasure that, if found, would contribute greatly to my efforts. "
                 "Once I have the 50,000 I must sail to the islands, searching for RADIRARODUD, I wonder...when I do "
                 "find the blackguard should I pay him or will my righteous fury dictate that I blow his ship from "
                 "the water without paying a penny? Only time will tell...",
                 "text: Hit a key to continue."},
                {"text: To bad you didn't make the top ten!"},
                topTen("Admiral 0")}}),
    [](const ::testing::TestParamInfo<Voyage>& info) {
      std::string name = info.param.script;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace e2etest
