// The program from its start to its end, headless: the device menu, the logo,
// the booklet question, the title and the captain's log, a voyage, the
// another-voyage question, and Ctrl-Break on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog.h"
#include "flow/kestrel.h"
#include "flow_fixture.h"
#include "platform/backend.h"

namespace {

// A screen the game waited on, as text, with a few raw facts beside it.
struct Capture {
  std::string text;
  uint8_t firstByte;
  int16_t quitFlagThen;
  uint8_t videoMode;
  uint32_t clock;
};
std::vector<Capture> captures;

void capture(const std::string&) {
  captures.push_back({dialogtest::screenText(), platform::screen[0], quitFlag, platform::videoMode(), clockTicks});
}
void pressCtrlBreak(const std::string&) { platform::requestBreak(); }

class ProgramTest : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    captures.clear();
    platform::headless::addScriptCommand("capture", capture);
    platform::headless::addScriptCommand("ctrlbreak", pressCtrlBreak);
  }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The keypad key that answers a dialog is taken by the timer tick a little
// before the dialog acts on it: a short wait lets the next screen come first.
const std::string kSettle = "wait 20\nsettle\n";
const std::string kNext = kSettle + "capture\n";
// The keypad chosen in the device menu and its explanation acknowledged.
const std::string kChooseKeypad = "type 1\nkey enter\nkey space\n";
// From anywhere on a row of two buttons, to the right one and press.
std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}
const std::string kPressRight = repeated("key kp6\n", 12) + "key kp5\n";
const std::string kPressLeft = repeated("key kp4\n", 12) + "key kp5\n";

TEST_F(ProgramTest, StartsThroughTheMenuLogoBookletAndLogAndEndsOnNay) {
  platform::headless::loadScriptText(kChooseKeypad +
                                     kNext + kPressRight +      // booklet: Nay
                                     kNext + "key kp5\n" +      // Davey Jones
                                     kNext + "key kp5\n" +      // log: Aye
                                     kNext + "key space\n" +    // the log, hit a key
                                     kNext + "key kp5\n" +      // the chart's dialog
                                     kNext + kPressRight);      // another voyage: Nay
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 6u);

  const Capture& booklet = captures[0];
  EXPECT_TRUE(contains(booklet.text, "read the instruction booklet yet?")) << booklet.text;
  EXPECT_EQ(booklet.firstByte, flowtest::kLogoFill);  // over the logo
  EXPECT_EQ(booklet.videoMode, 4);

  EXPECT_TRUE(contains(captures[1].text, "Davey Jones that is!")) << captures[1].text;

  const Capture& logQuestion = captures[2];
  EXPECT_TRUE(contains(logQuestion.text, "Do ye need to read the ship's")) << logQuestion.text;
  EXPECT_EQ(logQuestion.firstByte, flowtest::kTitleFill);
  std::vector<std::string> rows;
  for (size_t start = 0; start < logQuestion.text.size();) {
    size_t end = logQuestion.text.find('\n', start);
    rows.push_back(logQuestion.text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[21], "  Sail, trade and fight for Katherine:  ");
  EXPECT_EQ(rows[22], "  fifty thousand gold in thirty days    ");
  EXPECT_EQ(rows[23], "  along the Barbary Coast. Godspeed!    ");

  const Capture& log = captures[3];
  EXPECT_EQ(log.text.rfind("CORAL KESTREL", 0), 0u) << log.text;
  EXPECT_TRUE(contains(log.text, "\nCaptain's Log")) << log.text;
  // The 40-column wrap joins "ransom," and the pirate's name on the screen.
  EXPECT_TRUE(contains(log.text, "50,000 gold ransom,\nRADIRARODUD the pirate kidnapped my")) << log.text;
  EXPECT_TRUE(contains(log.text, "Only time will tell...")) << log.text;
  EXPECT_TRUE(contains(log.text, " Hit a key to continue.")) << log.text;

  EXPECT_TRUE(contains(captures[4].text, "Ye must now select thy")) << captures[4].text;
  EXPECT_TRUE(contains(captures[5].text, "Well that was Great!")) << captures[5].text;

  // Nay restored the mode found at start and took the glyphs away.
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(platform::equipmentByte(), 0x21);
  EXPECT_EQ(platform::glyphTable(), nullptr);
  EXPECT_EQ(voyage.gameStatus, lost);
}

TEST_F(ProgramTest, CtrlBreakEndsTheVoyageAndTheNextAnswerIsTakenNormally) {
  platform::headless::loadScriptText(kChooseKeypad +
                                     kSettle + "key kp5\n" +    // booklet: Aye
                                     kNext + kPressRight +      // log: Nay
                                     kNext + "ctrlbreak\n" +    // at the chart
                                     kNext + kPressLeft +       // another voyage: Aye
                                     kNext + kPressRight +      // log asked again: Nay
                                     kSettle + "key kp5\n" +    // the chart
                                     kNext + "ctrlbreak\n");    // another voyage: break
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 5u);
  // Aye to the booklet skips Davey Jones: the title's log question comes next.
  EXPECT_TRUE(contains(captures[0].text, "Do ye need to read the ship's")) << captures[0].text;
  // Nay to the log goes straight to the voyage step.
  EXPECT_TRUE(contains(captures[1].text, "Ye must now select thy")) << captures[1].text;
  // The break ended the voyage; the flag was cleared before the score screen,
  // so the question waits for its answer.
  EXPECT_TRUE(contains(captures[2].text, "Well that was Great!")) << captures[2].text;
  EXPECT_EQ(captures[2].quitFlagThen, 0);
  EXPECT_TRUE(contains(captures[3].text, "Do ye need to read the ship's")) << captures[3].text;
  EXPECT_EQ(captures[3].firstByte, flowtest::kTitleFill);
  EXPECT_TRUE(contains(captures[4].text, "Well that was Great!")) << captures[4].text;
  // The second break, at the question, ended the program.
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(quitFlag, 1);
}

// Ctrl-Break at the another-voyage question ends the program there: no other
// voyage starts, even though the break answers the question's first button, Aye.
TEST_F(ProgramTest, CtrlBreakAtAnotherVoyageEndsTheProgram) {
  platform::headless::loadScriptText(kChooseKeypad +
                                     kSettle + "key kp5\n" +   // booklet: Aye
                                     kNext + kPressRight +     // log: Nay
                                     kSettle + "key kp5\n" +   // the chart
                                     kNext + "ctrlbreak\n");   // another voyage: break
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_TRUE(contains(captures[1].text, "Well that was Great!")) << captures[1].text;
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(voyage.gameStatus, lost);  // the finished voyage, not a new one
}

// A test that ends the program by mistake fails instead of passing by the exit.
TEST_F(ProgramTest, AnExitInsideATestIsAnExceptionTheTestSees) {
  platform::headless::loadScriptText("");
  EXPECT_THROW(platform::biosReadKey(), platform::ProgramExit);  // a wait after the input is used up
  try {
    platform::exitProgram(3);
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
}

TEST_F(ProgramTest, CtrlBreakDuringTheTitleEndsItsWaitAndAnswersItsDialogs) {
  // The break comes a while after the booklet's answer, in the title's wait.
  platform::headless::loadScriptText(kChooseKeypad + kNext + "key kp5\nwait 30\nctrlbreak\n" +
                                     kNext + "key space\n" +  // no one answered the log question
                                     kNext + kPressRight);
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 3u);
  EXPECT_TRUE(contains(captures[0].text, "read the instruction booklet yet?")) << captures[0].text;
  // The flag answered Aye to the log question; the log waits for its key.
  EXPECT_TRUE(contains(captures[1].text, "CORAL KESTREL")) << captures[1].text;
  EXPECT_TRUE(contains(captures[1].text, " Hit a key to continue.")) << captures[1].text;
  EXPECT_GE(captures[1].clock - captures[0].clock, 30u);
  EXPECT_LT(captures[1].clock - captures[0].clock, 90u);  // the title's 90 ticks did not run out
  // The chart's dialog answered at once too, and the score screen cleared the flag.
  EXPECT_TRUE(contains(captures[2].text, "Well that was Great!")) << captures[2].text;
  EXPECT_EQ(captures[2].quitFlagThen, 0);
  EXPECT_EQ(platform::videoMode(), 3);
}

}  // namespace
