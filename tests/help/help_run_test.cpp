// The help (F1) and the pause for the player away in the real program,
// headless: they change nothing of the course (the same state dumps, sound
// and recordings as without them), the clock stands still in them, and F1 on
// each screen shows that screen's page. With KESTREL_HELP_SHOTS=DIR in the
// environment the screenshots of F1 on every screen are kept in DIR.
#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/paths.h"

namespace e2etest {
namespace {

// Opened, paged, waited in and closed; then the window left and come back to.
constexpr const char* kHelpAndAway =
    "key f1\nkey pgdn\nkey space\nwait 50\nkey pgup\nkey esc\n"
    "focus lost\nwait 50\nfocus gained\nkey space\n";

// The lines of a script, with `inserted` after every line that is `after`.
std::string withInserted(const std::string& script, const std::string& after, const std::string& inserted) {
  std::string out;
  size_t at = 0;
  while (at < script.size()) {
    size_t end = script.find('\n', at);
    std::string line = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
    out += line + "\n";
    if (line == after) out += inserted;
    at = end == std::string::npos ? script.size() : end + 1;
  }
  return out;
}

// The state dumped last (a script's own dumps come before it in one array).
std::string lastDump(const std::string& json) {
  size_t begin = json.rfind('{');
  return begin == std::string::npos ? "" : json.substr(begin, json.rfind('}') - begin + 1);
}

class HelpRunTest : public VoyageRunTest {
 protected:
  // Runs a script given as text, with these options too.
  programtest::ProgramRun playText(const std::string& text, const std::string& options = "") {
    fs::path path = dir / "script.txt";
    std::ofstream(path) << text;
    return runHeadless("--script " + programtest::shellQuoted(path.string()) + " " + options);
  }
  std::string scriptText(const std::string& name) { return readFile(scripts / (name + ".txt")); }
  std::string file(const std::string& name) { return readFile(dir / name); }
};

class HelpCourseTest : public HelpRunTest, public ::testing::WithParamInterface<const char*> {};

// At every point where a script waits for the game to settle, help is opened
// and paged and the player goes away and comes back: the voyage ends in the
// same state, with the same sound, and its recording is the one made without.
TEST_P(HelpCourseTest, HelpAndAbsencesAtEveryWaitChangeNothing) {
  std::string name = GetParam();
  std::string plain = scriptText(name);
  std::string helped = withInserted(plain, "settle", kHelpAndAway);
  ASSERT_NE(helped, plain);

  programtest::ProgramRun without = playText(plain, "--wav plain.wav");
  ASSERT_TRUE(without.exited) << without.errors;
  std::string plainDump = dump();
  freshData();
  programtest::ProgramRun with = playText(helped, "--wav helped.wav --record helped.kestrec");
  ASSERT_TRUE(with.exited) << with.errors;
  EXPECT_EQ(with.status, without.status);
  EXPECT_EQ(dump(), plainDump) << name;
  EXPECT_EQ(file("helped.wav"), file("plain.wav")) << name << ": the sound differs";
  EXPECT_EQ(file("helped.kestrec"), readFile(scripts / "recordings" / (name + ".kestrec")))
      << name << ": the recording holds something of the help";

  // The recording made with help opened plays back to the same end.
  freshData();
  fs::remove(dir / "out.json");
  programtest::ProgramRun played = runHeadless("--playback helped.kestrec");
  ASSERT_TRUE(played.exited) << played.errors;
  EXPECT_EQ(lastDump(dump()), lastDump(plainDump)) << name;
}

INSTANTIATE_TEST_SUITE_P(Voyages, HelpCourseTest,
                         ::testing::Values("voyage", "kidnapper", "break", "won", "finalbattle", "shiplost"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The start of tests/e2e/voyage.txt up to the battle on the way to Tobruk,
// where the opening tones sound.
std::string toTheBattle(const std::string& voyage) {
  size_t at = voyage.find("screenshot battle.png");
  return at == std::string::npos ? "" : voyage.substr(0, at);
}

TEST_F(HelpRunTest, TheClockAndTheSoundStandStillWhilePaused) {
  std::string start = toTheBattle(scriptText("voyage"));
  ASSERT_NE(start, "");
  // Dumps before, inside and after each pause, with time waited inside.
  ASSERT_TRUE(playText(start + "dump\nkey f1\nwait 300\ndump\nkey pgdn\nwait 300\ndump\nkey esc\ndump\n"
                               "focus lost\nwait 300\ndump\nkey kp7\ndump\nquit\n",
                       "--wav paused.wav")
                  .exited);
  std::string dumps = dump();
  std::vector<std::string> each;
  for (size_t at = dumps.find('{'); at != std::string::npos; at = dumps.find('{', at + 1)) {
    each.push_back(dumps.substr(at, dumps.find('}', at) - at + 1));
  }
  ASSERT_GE(each.size(), 6u);
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(each[i], each[0]) << "dump " << i;
  EXPECT_GT(field(each[0], "clockTicks"), 0);
  // The sound is the battle's up to the quit, as long as without the pauses.
  freshData();
  ASSERT_TRUE(playText(start + "dump\nquit\n", "--wav plain.wav").exited);
  EXPECT_EQ(file("paused.wav"), file("plain.wav"));
  EXPECT_GT(file("plain.wav").size(), 44u + 48000u);
}

// The title of the help that F1 shows on each screen the booklet pictures.
struct Expected {
  const char* picture;  // a regular expression of the booklet's picture names
  const char* title;
};
const Expected kTitles[] = {
    {"start-menu", "THE POINTING DEVICE"},
    {"start-(booklet|log)", "THE STORY"},
    {"voyage-(chart|sail)", "THE SEA CHART"},
    {"voyage-trader", "THE MASTER TRADER"},
    {"voyage-(manifest|haggle|dicker|quantity|bargain)|haggle-.*", "THE MANIFEST"},
    {"voyage-(store|food|news|clue)", "THE GENERAL STORE"},
    {"battle-yard", "THE SHIPYARD"},
    {"battle-(hit|panel|aim|damage|flee|word-.*)|drill-(01|1[1-4]|wide)", "THE BATTLE SCREEN"},
    {"drill-02", "NEXT: STEP 2 OF 10"},
    {"drill-03", "NEXT: STEP 3 OF 10"},
    {"drill-04", "NEXT: STEP 4 OF 10"},
    {"drill-05", "NEXT: STEP 5 OF 10"},
    {"drill-06", "NEXT: STEP 6 OF 10"},
    {"drill-07", "NEXT: STEP 7 OF 10"},
    {"drill-08", "NEXT: STEP 8 OF 10"},
    {"drill-09", "NEXT: STEP 9 OF 10"},
    {"drill-10", "NEXT: STEP 10 OF 10"},
    {"voyage-lagoon", "THE ISLANDS"},
    {"voyage-map", "THE TREASURE MAP"},
    {"voyage-ransom", "RADIRARODUD"},
    {"final-fight", "THE FINAL FIGHT"},
    {"voyage-(released|scores)|final-(vanquished|scores)", "THE END OF A VOYAGE"},
};

const char* titleFor(const std::string& picture) {
  for (const Expected& e : kTitles) {
    if (std::regex_match(picture, std::regex(e.picture))) return e.title;
  }
  return nullptr;
}

class HelpOnEveryScreenTest : public HelpRunTest, public ::testing::WithParamInterface<const char*> {};

// The booklet's picture scripts, with F1 pressed where each picture is taken.
TEST_P(HelpOnEveryScreenTest, F1ShowsThePageOfTheScreenThePlayerIsOn) {
  std::string name = GetParam();
  std::string script = readFile(testpaths::sourceDirectory() / "docs" / "pictures" / (name + ".txt"));
  std::string helped;
  std::vector<std::string> shots;
  std::regex shot("screenshot (.*)\\.png");
  size_t at = 0;
  while (at < script.size()) {
    size_t end = script.find('\n', at);
    std::string line = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
    helped += line + "\n";
    std::smatch match;
    if (std::regex_match(line, match, shot)) {
      shots.push_back(match[1]);
      helped += "key f1\nscreenshot help-" + match[1].str() + ".png\nkey esc\n";
    }
    at = end == std::string::npos ? script.size() : end + 1;
  }
  ASSERT_FALSE(shots.empty());
  programtest::ProgramRun run = playText(helped);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  const char* keep = std::getenv("KESTREL_HELP_SHOTS");
  for (const std::string& picture : shots) {
    const char* title = titleFor(picture);
    ASSERT_NE(title, nullptr) << picture << " has no expected page";
    std::string text = screen("help-" + picture);
    // The title stands first, on the box's second row after its frame.
    EXPECT_EQ(text.rfind(std::string(title) + " ", 0), 0u) << picture << ": " << text.substr(0, 60);
    if (keep) {
      fs::create_directories(keep);
      fs::copy_file(dir / ("help-" + picture + ".png"), fs::path(keep) / ("help-" + picture + ".png"),
                    fs::copy_options::overwrite_existing);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BookletPictures, HelpOnEveryScreenTest,
                         ::testing::Values("start", "voyage", "haggle", "battle", "drill", "final"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(HelpRunTest, LeavingTheWindowPausesUnlessTurnedOff) {
  // The chart's first dialog, which any key answers.
  std::string voyage = scriptText("voyage");
  std::string start = voyage.substr(0, voyage.find("screenshot chart.png"));
  std::string away = start + "focus lost\nscreenshot away.png\nkey kp5\nsettle\nscreenshot back.png\nquit\n";
  ASSERT_TRUE(playText(away).exited);
  EXPECT_TRUE(has(screen("away"), "Paused click or press a key to go on")) << screen("away");
  EXPECT_FALSE(has(screen("back"), "Paused"));
  EXPECT_TRUE(has(screen("back"), "destination")) << "the key that ended the pause answered the dialog";
  // Turned off, the loss of focus is nothing, and the key goes to the game.
  freshData();
  ASSERT_TRUE(playText(away, "--no-pause-on-focus-loss").exited);
  EXPECT_FALSE(has(screen("away"), "Paused"));
  EXPECT_FALSE(has(screen("back"), "destination"));
}

TEST_F(HelpRunTest, AFocusLineThatIsNeitherLostNorGainedIsAScriptError) {
  programtest::ProgramRun run = playText("focus away\n");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(has(run.errors, "script line 1: focus needs lost or gained")) << run.errors;
}

}  // namespace
}  // namespace e2etest
