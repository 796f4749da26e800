// Continuing the last run (--continue): the recorded run replayed, then live
// from exactly where it ended, recording itself again; what cannot be
// continued is named and left as it is. Headless, with scripts for the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/flow_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;

// Keypad, Aye to the booklet, the chart; then Tangier and its day of sail.
const std::string kToTheChart = "type 1\nkey enter\nkey space\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\n";
std::string toTangier() {
  std::string s;
  for (int i = 0; i < 12; ++i) s += "key kp6\n";
  s += "key kp5\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\n";
  for (int i = 0; i < 5; ++i) s += "key kp3\n";
  for (int i = 0; i < 6; ++i) s += "key kp6\n";
  s += "key kp5\nwait 20\nsettle\n";
  for (int i = 0; i < 12; ++i) s += "key kp4\n";
  s += "key kp5\nwait 20\nsettle\n";
  return s;
}

class ContinueTest : public headlesstest::Fixture {
 protected:
  ContinueTest() : headlesstest::Fixture("kestrel_continue_") {}
  fs::path state() { return dir / "state" / "kestrel"; }
  fs::path last(int back = 0) {
    return state() / (back == 0 ? "last.kestrec" : "last-" + std::to_string(back) + ".kestrec");
  }
  std::string quoted(const fs::path& path) { return programtest::shellQuoted(path.string()); }
  fs::path data = flowtest::writeGameData();
  programtest::ProgramRun run(const std::string& script, const std::string& arguments) {
    std::ofstream(dir / "run.script", std::ios::binary) << script;
    return programtest::runKestrel(
        "--headless --data " + quoted(data) + " --script " + quoted(dir / "run.script") + " " + arguments,
        "XDG_STATE_HOME=" + programtest::shellQuoted((dir / "state").string()));
  }
  // A run recorded as the last run, as the window records itself.
  void recordLastRun(const std::string& script, const std::string& dump) {
    fs::create_directories(state());
    programtest::ProgramRun first = run(script, "--record " + quoted(last()) + " --dump-state " + quoted(dir / dump));
    ASSERT_TRUE(first.exited);
    ASSERT_EQ(first.status, 0) << first.errors;
  }
  // The state dumps of a file, in order (one, or a script's several).
  std::vector<std::string> dumps(const std::string& name) {
    std::ifstream in(dir / name);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != '{') continue;
      if (line.back() == ',') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
};

// Ended by a quit request (a closed window, a signal) on the chart, in port,
// after a day of sail: continued, the game stands where it stood just before
// the request, and played on it ends where one unbroken run ends.
TEST_F(ContinueTest, ARunEndedByAQuitGoesOnFromExactlyWhereItStoodAndEndsAsAnUnbrokenRun) {
  const std::string whole = kToTheChart + toTangier() + "key kp5\nwait 20\nsettle\n";
  ASSERT_TRUE(run(whole, "--dump-state " + quoted(dir / "whole.json")).exited);
  struct Cut {
    std::string before, after;
  } cuts[] = {{kToTheChart, toTangier() + "key kp5\nwait 20\nsettle\n"},
              {kToTheChart + toTangier(), "key kp5\nwait 20\nsettle\n"}};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.before.size());
    fs::remove_all(dir / "state");
    recordLastRun(cut.before + "dump\nquit\n", "first.json");
    programtest::ProgramRun continued = run("dump\n" + cut.after, "--continue --dump-state " + quoted(dir / "on.json"));
    ASSERT_TRUE(continued.exited);
    ASSERT_EQ(continued.status, 0) << continued.errors;
    EXPECT_EQ(continued.errors, "");
    ASSERT_FALSE(dumps("first.json").empty());
    ASSERT_FALSE(dumps("on.json").empty());
    EXPECT_EQ(dumps("on.json").front(), dumps("first.json").front());  // where the run stood
    EXPECT_EQ(dumps("on.json").back(), dumps("whole.json").back());    // and on as one run
    // The continued run is one run again: it plays back to the same end, and
    // the run it continued is kept behind it.
    EXPECT_TRUE(fs::exists(last(1)));
    programtest::ProgramRun played =
        programtest::runKestrel("--headless --data " + quoted(flowtest::writeGameData()) + " --playback " +
                                quoted(last()) + " --dump-state " + quoted(dir / "played.json"));
    ASSERT_TRUE(played.exited);
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_EQ(dumps("played.json").back(), dumps("whole.json").back());
  }
}

// Continued twice: the second continue takes the first one's whole run.
TEST_F(ContinueTest, AContinuedRunCanBeContinuedAgain) {
  const std::string whole = kToTheChart + toTangier();
  ASSERT_TRUE(run(whole + "dump\n", "--dump-state " + quoted(dir / "whole.json")).exited);
  recordLastRun(kToTheChart + "quit\n", "first.json");
  ASSERT_EQ(run(toTangier().substr(0, 48) + "quit\n", "--continue").status, 0);
  programtest::ProgramRun again =
      run(toTangier().substr(48) + "dump\n", "--continue --dump-state " + quoted(dir / "on.json"));
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(dumps("on.json").front(), dumps("whole.json").front());
}

// A file the last run's own recording left while it still ran (no end mark):
// a killed game goes on from its last checkpoint.
TEST_F(ContinueTest, ARecordingWithoutItsEndMarkIsContinuedUpToItsLastRecord) {
  recordLastRun(kToTheChart + "dump\nquit\n", "first.json");
  std::ifstream in(last(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  ASSERT_EQ(bytes.back(), 3);  // the end record
  bytes.pop_back();
  std::ofstream(last(), std::ios::binary | std::ios::trunc) << bytes;
  programtest::ProgramRun continued = run("dump\n", "--continue --dump-state " + quoted(dir / "on.json"));
  ASSERT_EQ(continued.status, 0) << continued.errors;
  ASSERT_FALSE(dumps("on.json").empty());
  EXPECT_EQ(dumps("on.json").front(), dumps("first.json").front());
}

// Nothing to continue, or nothing that can be: one line naming the file, the
// game as usual, the file where it was.
TEST_F(ContinueTest, WhatCannotBeContinuedIsNamedInOneLineAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    const char* said;
  } cases[] = {{"none", "", "there is no last run to continue"},
               {"damaged", std::string("KESTREC\x1a\x03\x01\x00\x02\xff", 13), "cannot be continued"},
               {"foreign", "a letter, not a recording", "cannot be continued: not a recording"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "state");
    fs::create_directories(state());
    if (!c.bytes.empty()) std::ofstream(last(), std::ios::binary) << c.bytes;
    programtest::ProgramRun started = run(kToTheChart + "dump\n", "--continue --dump-state " + quoted(dir / "on.json"));
    ASSERT_TRUE(started.exited);
    EXPECT_EQ(started.status, 0);
    EXPECT_NE(started.errors.find(c.said), std::string::npos) << started.errors;
    EXPECT_EQ(std::count(started.errors.begin(), started.errors.end(), '\n'), 1) << started.errors;
    EXPECT_NE(started.errors.find(last().string()), std::string::npos) << started.errors;
    EXPECT_FALSE(dumps("on.json").empty());  // the game started as usual and played the script
    if (!c.bytes.empty()) {
      std::ifstream in(last(), std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.bytes);
    }
  }
}

// Made with other data files: named, and the game starts as usual with the
// files it has.
TEST_F(ContinueTest, ALastRunMadeWithOtherDataFilesIsRefusedAndKept) {
  fs::path copy = dir / "data";
  fs::copy(data, copy, fs::copy_options::recursive);
  data = copy;
  recordLastRun(kToTheChart + "quit\n", "first.json");
  std::ofstream(data / "pak" / "title.pak", std::ios::binary | std::ios::app) << "x";
  std::ifstream before(last(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(before)), {});
  programtest::ProgramRun started = run(kToTheChart + "dump\n", "--continue --dump-state " + quoted(dir / "on.json"));
  ASSERT_TRUE(started.exited);
  EXPECT_EQ(started.status, 0);
  EXPECT_EQ(started.errors,
            "kestrel: the recording " + last().string() + " was made with other data files: pak/title.pak differs\n");
  EXPECT_FALSE(dumps("on.json").empty());
  std::ifstream after(last(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
}

// A run that ended by the game's own rules (Ctrl-Break at the another-voyage
// question ends the program) has nothing to continue, and says so.
TEST_F(ContinueTest, ARunEndedByTheGameItselfHasNothingToContinue) {
  // The built data files, which the end-to-end scripts are written for.
  data = dir / "data";
  fs::create_directories(data);
  fs::copy(testpaths::dataDirectory() / "pak", data / "pak", fs::copy_options::recursive);
  // Its screenshots are left out: they would land in the working directory, and
  // change nothing of the run.
  std::ifstream script(testpaths::sourceDirectory() / "tests" / "e2e" / "break.txt");
  std::string played;
  for (std::string line; std::getline(script, line);) {
    if (line.rfind("screenshot ", 0) != 0) played += line + "\n";
  }
  recordLastRun(played, "first.json");
  programtest::ProgramRun continued = run("dump\n", "--continue");
  ASSERT_TRUE(continued.exited);
  EXPECT_NE(continued.errors.find("ended by the game's own rules: there is nothing to continue"), std::string::npos)
      << continued.errors;
}

}  // namespace
