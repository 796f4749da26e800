// --device answers the pointing device menu at start with the keys a player
// types, one at each of the menu's waits: the run is the one a script typing
// them makes, to its recording's last byte, and a recording holds its own
// answer, so a playback or a continued run takes none. Headless, the real
// executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/flow_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The last state a dump file holds (a script's dumps make a list of them).
std::string lastDump(const fs::path& path) {
  std::ifstream in(path);
  std::string last;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '{') continue;
    if (line.back() == ',') line.pop_back();
    last = line;
  }
  return last;
}

class DeviceAnswerTest : public ::testing::Test {
 protected:
  fs::path dir = testpaths::scratchDirectory("device");
  fs::path data = flowtest::writeGameData();
  std::string quoted(const fs::path& path) { return programtest::shellQuoted(path.string()); }

  // One headless run of the script; its state dump, recording and the
  // screenshot the script takes are NAME.json, NAME.rec and NAME.png.
  programtest::ProgramRun run(const std::string& name, const std::string& script, const std::string& arguments) {
    fs::path scriptPath = dir / (name + ".script");
    std::ofstream(scriptPath, std::ios::binary) << "# " << name << "\n" << script;
    std::string shot = "screenshot " + (dir / (name + ".png")).string() + "\n";
    std::string text = fileBytes(scriptPath);
    std::ofstream(scriptPath, std::ios::binary) << text << shot << "dump\nquit\n";
    return programtest::runKestrel("--headless --data " + quoted(data) + " --script " + quoted(scriptPath) +
                                       " --dump-state " + quoted(dir / (name + ".json")) + " --record " +
                                       quoted(dir / (name + ".rec")) + " " + arguments,
                                   "XDG_STATE_HOME=" + quoted(dir / "state"));
  }
};

// Each answer as a player types it, and what the script does after the menu:
// the booklet question over the logo, answered, then the title's log question.
struct Device {
  const char* name;
  const char* typed;
};
const Device kDevices[] = {
    {"keyboard", "type 1\nkey enter\nkey space\n"},
    {"joystick", "type 2\nkey enter\ntype y\nkey enter\nkey space\n"},
    {"mouse", "type 3\nkey enter\n"},
};

TEST_F(DeviceAnswerTest, EachDeviceIsTheRunOfTheKeysTypedToTheMenu) {
  for (const Device& device : kDevices) {
    SCOPED_TRACE(device.name);
    std::string answered = std::string(device.name) + "-answered", typed = std::string(device.name) + "-typed";
    programtest::ProgramRun a = run(answered, "settle\n", std::string("--device ") + device.name);
    ASSERT_TRUE(a.exited);
    EXPECT_EQ(a.status, 0) << a.errors;
    EXPECT_EQ(a.errors, "");
    programtest::ProgramRun t = run(typed, std::string(device.typed) + "settle\n", "");
    ASSERT_TRUE(t.exited);
    EXPECT_EQ(t.status, 0) << t.errors;
    // The same input at the same waits: the same screen, state and recording.
    ASSERT_FALSE(fileBytes(dir / (typed + ".json")).empty());
    EXPECT_EQ(fileBytes(dir / (answered + ".json")), fileBytes(dir / (typed + ".json")));
    ASSERT_FALSE(fileBytes(dir / (typed + ".png")).empty());
    EXPECT_TRUE(fileBytes(dir / (answered + ".png")) == fileBytes(dir / (typed + ".png")));
    ASSERT_FALSE(fileBytes(dir / (typed + ".rec")).empty());
    EXPECT_TRUE(fileBytes(dir / (answered + ".rec")) == fileBytes(dir / (typed + ".rec")));
  }
  // The menu was answered: without --device the same script stops at it.
  // (The script sees it wait at once: its screenshot is the menu.)
  ASSERT_TRUE(run("asked", "settle\n", "").exited);
  EXPECT_TRUE(fileBytes(dir / "asked.png") != fileBytes(dir / "mouse-answered.png"));
}

// The script goes on past the menu as after typed keys: the whole voyage's
// start plays to the same end, and the recording plays back to it.
TEST_F(DeviceAnswerTest, ARunWithAnAnsweredMenuPlaysBackAndGoesOnAsTyped) {
  const std::string voyage = "wait 20\nsettle\nkey kp5\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\n";
  ASSERT_TRUE(run("answered", voyage, "--device keyboard").exited);
  ASSERT_TRUE(run("typed", std::string(kDevices[0].typed) + voyage, "").exited);
  ASSERT_FALSE(fileBytes(dir / "typed.json").empty());
  EXPECT_EQ(fileBytes(dir / "answered.json"), fileBytes(dir / "typed.json"));
  programtest::ProgramRun played =
      programtest::runKestrel("--headless --data " + quoted(data) + " --playback " + quoted(dir / "answered.rec") +
                              " --dump-state " + quoted(dir / "played.json"));
  ASSERT_TRUE(played.exited);
  EXPECT_EQ(played.status, 0) << played.errors;
  EXPECT_EQ(lastDump(dir / "played.json"), lastDump(dir / "typed.json"));
}

// A recording holds the menu's answer as it was typed: --device with one to
// play or to continue is refused in one line before anything starts.
TEST_F(DeviceAnswerTest, APlaybackOrAContinuedRunTakesNoDevice) {
  const std::string line =
      "kestrel: --device goes with neither --playback nor --continue: the recording holds the answer\n";
  for (std::string arguments : {"--playback " + quoted(dir / "none.rec"), std::string("--continue")}) {
    programtest::ProgramRun r =
        programtest::runKestrel("--headless --data " + quoted(data) + " --device mouse " + arguments,
                                "XDG_STATE_HOME=" + quoted(dir / "state"));
    ASSERT_TRUE(r.exited) << arguments;
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.errors, line) << arguments;
  }
  EXPECT_FALSE(fs::exists(dir / "state"));
}

}  // namespace
