/*
 * Tests the script that stands in for a player when the platform runs headless. Each test starts
 * the platform afresh, loads a script as text and then pumps, either through echoProgram or in a
 * bare loop, until quitRequested reports that the script is used up or has said quit. What the
 * script did is then read from the cursor, the clock, the screenshot files or a variable set by an
 * added command.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small program of the kind the game is: it waits for keys and draws what it
// is given, until the script is used up.
void echoProgram() {
  platform::setVideoMode(4);
  while (!platform::quitRequested()) {
    if (platform::biosKeyWaiting()) {
      platform::consolePutChar(char(platform::biosReadKey() & 0xFF));
      continue;
    }
    platform::waitingForInput();
    platform::pump();
  }
}

class ScriptTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_script_" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    platform::headless::startForTests();
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ScriptTest, KeysArriveOneAtATimeAndTheRunEndsWhenTheScriptIsUsedUp) {
  platform::headless::loadScriptText("key H\ntype i there # not a comment\nsettle\nscreenshot " +
                                     (dir / "a.png").string() + "\n");
  echoProgram();
  EXPECT_TRUE(platform::quitRequested());
  // H and 23 typed characters: the # inside a type line belongs to the text.
  EXPECT_EQ(platform::cursorColumn(), 24);  // "Hi there # not a comment"
  EXPECT_TRUE(fs::exists(dir / "a.png"));
}

TEST_F(ScriptTest, TheSameScriptGivesTheSameScreenshotEveryTime) {
  std::string script = "type Kestrel\nwait 5\nkey enter\nsettle\nscreenshot " + (dir / "s.png").string() + "\n";
  platform::headless::loadScriptText(script);
  echoProgram();
  std::string first = readFile(dir / "s.png");
  // The second run needs the same starting point as the first, clock and screen included.
  platform::headless::startForTests();
  platform::headless::loadScriptText(script);
  echoProgram();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, readFile(dir / "s.png"));
}

TEST_F(ScriptTest, WaitLetsClockTicksPass) {
  platform::headless::loadScriptText("wait 20\nquit\n");
  while (!platform::quitRequested()) platform::pump();
  // 65536 clocks make one tick, so the margin of 0.1 is about 6554 clocks.
  double ticks = double(platform::elapsedClocks()) / 65536.0;
  EXPECT_NEAR(ticks, 20.0, 0.1);
}

TEST_F(ScriptTest, CommandsFromLaterModulesCanBeAdded) {
  // Static, so the added command, which may outlive this test, does not refer to a dead variable.
  static std::string seen;
  seen.clear();
  platform::headless::addScriptCommand("note", [](const std::string& rest) { seen = rest; });
  platform::headless::loadScriptText("note hello world\nquit\n");
  while (!platform::quitRequested()) platform::pump();
  EXPECT_EQ(seen, "hello world");
}

}  // namespace
