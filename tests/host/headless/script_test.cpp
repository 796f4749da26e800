#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "machine/machine.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/png_read.h"

namespace {

namespace fs = std::filesystem;

using headlesstest::echoProgram;
using headlesstest::readFile;

class ScriptTest : public headlesstest::Fixture {
 protected:
  ScriptTest() : headlesstest::Fixture("kestrel_script_") {}
};

TEST_F(ScriptTest, KeysArriveOneAtATimeAndTheRunEndsWhenTheScriptIsUsedUp) {
  platform::headless::loadScriptText("key H\ntype i there # not a comment\nsettle\nscreenshot " +
                                     (dir / "a.png").string() + "\n");
  echoProgram();
  EXPECT_TRUE(platform::quitRequested());
  EXPECT_EQ(platform::cursorColumn(), 24);  // "Hi there # not a comment"
  // The screenshot is the screen as presented: the text on the first row, in
  // its 24 cells and nowhere after them.
  std::vector<uint32_t> png = pngtest::readScreenshot((dir / "a.png").string());
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(png == pngtest::presentedScreen());
  auto litInRow = [&](int firstX, int lastX) {
    int lit = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = firstX; x <= lastX; ++x) lit += png[y * 320 + x] != png[199 * 320];
    return lit;
  };
  EXPECT_GT(litInRow(0, 24 * 8 - 1), 100);
  EXPECT_EQ(litInRow(24 * 8, 319), 0);
}

TEST_F(ScriptTest, AKeyWithACountIsThatManyPressesEachTakenOnItsOwn) {
  platform::headless::loadScriptText("key a 3\nkey space\nkey b 1\nkey 7 2\n");
  platform::setVideoMode(4);
  std::string taken;
  bool twoAtOnce = false;
  while (!platform::quitRequested()) {
    if (platform::biosKeyWaiting()) {
      taken += char(platform::biosReadKey() & 0xFF);
      twoAtOnce = twoAtOnce || platform::biosKeyWaiting();
      continue;
    }
    platform::waitingForInput();
    platform::pump();
  }
  EXPECT_EQ(taken, "aaa b77");
  EXPECT_FALSE(twoAtOnce);
}

TEST_F(ScriptTest, TheSameScriptGivesTheSameScreenshotEveryTime) {
  std::string script = "type Kestrel\nwait 5\nkey enter\nsettle\nscreenshot " + (dir / "s.png").string() + "\n";
  platform::headless::loadScriptText(script);
  echoProgram();
  std::string first = readFile(dir / "s.png");
  platform::headless::startForTests();
  platform::headless::loadScriptText(script);
  echoProgram();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, readFile(dir / "s.png"));
}

TEST_F(ScriptTest, WaitLetsClockTicksPass) {
  platform::headless::loadScriptText("wait 20\nquit\n");
  while (!platform::quitRequested()) platform::pump();
  double ticks = double(platform::elapsedClocks()) / 65536.0;
  EXPECT_NEAR(ticks, 20.0, 0.1);
}

TEST_F(ScriptTest, CommandsFromLaterModulesCanBeAdded) {
  static std::string seen;
  seen.clear();
  platform::headless::addScriptCommand("note", [](const std::string& rest) { seen = rest; });
  platform::headless::loadScriptText("note hello world\nquit\n");
  while (!platform::quitRequested()) platform::pump();
  EXPECT_EQ(seen, "hello world");
}

// With the mouse chosen, the script goes on only once the game has read the
// motion and presses it gave, so that a press lands where the motion put the
// pointer. A wait for a console key reads no mouse, though: counts left in the
// driver there must not hold the next key back (a random player's mouse
// motion before a "Hit a key" froze the run), and they stay for later.
TEST_F(ScriptTest, AWaitForAConsoleKeyTakesTheNextKeyWhateverTheMouseHolds) {
  platform::setVideoMode(4);  // the console echoes into the screen, not onto the terminal
  platform::setMouseInUse(true);
  platform::headless::loadScriptText("mouse 7 3\nbutton down\nkey a\nmouse 5 0\ntype bc\nkey enter\n");
  EXPECT_EQ(platform::dosReadKey(), 'a');
  char line[8] = {};
  platform::consoleReadLine(line, sizeof line);
  EXPECT_STREQ(line, "bc");
  int16_t dx = 0, dy = 0;
  platform::mouseMotion(&dx, &dy);
  EXPECT_EQ(dx, 12);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(platform::mouseButtons() & 1, 1);
}

TEST_F(ScriptTest, AWaitThatIsNoKeyWaitHoldsTheNextInputUntilTheGameReadsTheMouse) {
  platform::setMouseInUse(true);
  platform::headless::loadScriptText("mouse 7 3\nkey a\n");
  for (int i = 0; i < 1000; ++i) {
    platform::waitingForInput();
    platform::pump();
  }
  EXPECT_FALSE(platform::biosKeyWaiting());
  int16_t dx = 0, dy = 0;
  platform::mouseMotion(&dx, &dy);
  EXPECT_EQ(dx, 7);
  for (int i = 0; i < 3 && !platform::biosKeyWaiting(); ++i) {
    platform::waitingForInput();
    platform::pump();
  }
  EXPECT_TRUE(platform::biosKeyWaiting());
}

// The battle marks each of its paced cycles as a wait for the player; a cycle
// that is already late paces with no pump at all. The mark must end there:
// left standing, it made the next pump (the trader's greeting pause after the
// battle) a wait, and the script fed its next input inside the pause.
TEST_F(ScriptTest, AWaitMarkedForAPacingThatNeedsNoPumpDoesNotMakeALaterPauseAWait) {
  platform::headless::loadScriptText("key a\n");
  platform::pump();
  platform::waitingForInput();
  platform::pumpUntil(platform::elapsedClocks());  // due already: no pump
  for (int i = 0; i < 100; ++i) platform::pump();  // a timed pause
  EXPECT_FALSE(platform::biosKeyWaiting()) << "the key came inside the pause";
  platform::waitingForInput();
  platform::pump();
  EXPECT_TRUE(platform::biosKeyWaiting()) << "the key came at the next wait";
}

}  // namespace

namespace {

// The whole game, run twice from the same script: the same screens and the same
// sound, byte for byte.
TEST_F(ScriptTest, TheGameRunsTheSameWayTwice) {
  ASSERT_TRUE(fs::exists(testpaths::kestrelExecutable()) && fs::exists(testpaths::pakFile("LOGO.pak")))
      << "the built game and its data are not here";
  std::ofstream(dir / "play.txt") << "type 1\nkey enter\nsettle\nkey space\nsettle\nscreenshot "
                                  << (dir / "%1.png").string() << "\nkey kp5\nwait 60\nsettle\nscreenshot "
                                  << (dir / "%2.png").string() << "\n";
  std::string outputs[2];
  for (int run = 0; run < 2; ++run) {
    std::string script = readFile(dir / "play.txt");
    for (const char* mark : {"%1", "%2"}) {
      size_t at = script.find(mark);
      script.replace(at, 2, std::string(mark + 1) + "-" + std::to_string(run));
    }
    std::ofstream(dir / "run.txt") << script;
    std::string wav = (dir / ("sound-" + std::to_string(run) + ".wav")).string();
    std::string command = testpaths::kestrelExecutable().string() + " --headless --script " +
                          (dir / "run.txt").string() + " --wav " + wav + " --data " +
                          testpaths::dataDirectory().string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    outputs[run] = readFile(dir / ("1-" + std::to_string(run) + ".png")) +
                   readFile(dir / ("2-" + std::to_string(run) + ".png")) + readFile(wav);
  }
  EXPECT_GT(outputs[0].size(), 10000u);
  EXPECT_TRUE(outputs[0] == outputs[1]);
}

}  // namespace
