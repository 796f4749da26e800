// The program from its start to its end, headless: the device menu, the logo,
// the booklet question, the title and the captain's log, a voyage, the
// another-voyage question, and Ctrl-Break on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/kestrel.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "machine/host.h"
#include "tests/support/flow_fixture.h"

namespace {

// A screen the game waited on, as text, with a few raw facts beside it.
struct Capture {
  std::string text;
  uint8_t firstByte;
  int16_t quitFlagThen;
  uint8_t videoMode;
  uint32_t clock;
  int16_t gameStatus;
  uint32_t seed;
};
std::vector<Capture> captures;

void capture(const std::string&) {
  captures.push_back({dialogtest::screenText(), platform::screen[0], quitFlag, platform::videoMode(), timer.clockTicks,
                      voyage.gameStatus, lastRandomSeed()});
}
void pressCtrlBreak(const std::string&) { platform::requestBreak(); }

// Every change of two screen bytes, with the clock at which the game made it:
// the top-left byte tells the logo from the title, a byte of row 6 shows when a
// dialog box opens over them. The game changes the screen only between pumps,
// and the clock moves only inside them, so the clock of the pump before the
// change is the clock the game saw when it made it.
struct ScreenChange {
  uint32_t clock;
  uint8_t corner;
  uint8_t boxEdge;
};
std::vector<ScreenChange> screenChanges;
uint32_t clockAtLastPump = 0;
void (*headlessPump)(uint64_t, bool, bool) = nullptr;

void watchScreen(uint64_t nextDue, bool waiting, bool mayWait) {
  uint8_t corner = platform::screen[0], boxEdge = platform::screen[screenOffset(6 * 8 + 2, 1)];
  if (screenChanges.empty() || screenChanges.back().corner != corner || screenChanges.back().boxEdge != boxEdge) {
    screenChanges.push_back({clockAtLastPump, corner, boxEdge});
  }
  clockAtLastPump = timer.clockTicks;
  headlessPump(nextDue, waiting, mayWait);
}

// The clocks at which a picture with this top-left byte came up, and at which
// a box then first opened over it.
struct PictureTimes {
  uint32_t shown, boxOpened;
};
std::vector<PictureTimes> pictureTimes(uint8_t corner) {
  std::vector<PictureTimes> times;
  for (size_t i = 1; i < screenChanges.size(); ++i) {
    const ScreenChange& before = screenChanges[i - 1];
    const ScreenChange& now = screenChanges[i];
    if (now.corner == corner && before.corner != corner) times.push_back({now.clock, 0});
    if (!times.empty() && times.back().boxOpened == 0 && now.corner == corner && before.corner == corner &&
        now.boxEdge != before.boxEdge) {
      times.back().boxOpened = now.clock;
    }
  }
  return times;
}

using dialogtest::rowsOf;

class ProgramTest : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    captures.clear();
    screenChanges.clear();
    clockAtLastPump = 0;
    platform::headless::addScriptCommand("capture", capture);
    platform::headless::addScriptCommand("ctrlbreak", pressCtrlBreak);
    platform::Backend watched = platform::backend();
    headlessPump = watched.pumpEvents;
    watched.pumpEvents = watchScreen;
    platform::setBackend(watched);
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
  // An arrow left on the screen by whatever came before (with the screen under
  // it as it was then) must not come back onto the pictures.
  showPointer(60, 150);
  platform::headless::loadScriptText(kChooseKeypad + kNext + kPressRight +  // booklet: Nay
                                     kNext + "key kp5\n" +                  // Davey Jones
                                     kNext + "key kp5\n" +                  // log: Aye
                                     kNext + "key space\n" +                // the log, hit a key
                                     kNext + "key kp5\n" +                  // the chart's dialog
                                     kNext + "ctrlbreak\n" +                // the chart waits for a place
                                     kSettle + "key space\n" +              // the score screen
                                     kNext + kPressRight);                  // another voyage: Nay
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 7u);

  const Capture& booklet = captures[0];
  EXPECT_TRUE(contains(booklet.text, "read the instruction booklet yet?")) << booklet.text;
  EXPECT_EQ(booklet.firstByte, flowtest::kLogoFill);  // over the logo
  EXPECT_EQ(booklet.videoMode, 4);
  EXPECT_EQ(booklet.seed, 123u);  // the program's first new voyage, at clock 0
  // The logo stands 54 ticks before the booklet question opens over it, the
  // title 90 before the log question.
  std::vector<PictureTimes> logo = pictureTimes(flowtest::kLogoFill), title = pictureTimes(flowtest::kTitleFill);
  ASSERT_EQ(logo.size(), 1u);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(logo[0].boxOpened - logo[0].shown, 54u);
  EXPECT_EQ(title[0].boxOpened - title[0].shown, 90u);

  EXPECT_TRUE(contains(captures[1].text, "Davey Jones that is!")) << captures[1].text;

  const Capture& logQuestion = captures[2];
  EXPECT_TRUE(contains(logQuestion.text, "Do ye need to read the ship's")) << logQuestion.text;
  EXPECT_EQ(logQuestion.firstByte, flowtest::kTitleFill);
  // The voyage's own new voyage ran just before the title: a new seed from the
  // clock then, and the voyage under way.
  EXPECT_EQ(logQuestion.seed, title[0].shown + 123);
  EXPECT_EQ(logQuestion.gameStatus, underWay);
  std::vector<std::string> rows = rowsOf(logQuestion.text);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[21], "  Sail, trade and fight for Katherine:  ");
  EXPECT_EQ(rows[22], "  fifty thousand gold in thirty days    ");
  EXPECT_EQ(rows[23], "  along the Barbary Coast. Godspeed!    ");

  const Capture& log = captures[3];
  // On a cleared screen: nothing of the title (rows 0-3) shows beside the text.
  std::vector<std::string> logRows = rowsOf(log.text);
  ASSERT_EQ(logRows.size(), 25u);
  const char* const titleRows[] = {"CORAL KESTREL", "Captain's Log", "Feb 17, 1798", "Casablanca,"};
  for (int row = 0; row < 4; ++row) {
    std::string expected = titleRows[row];
    EXPECT_EQ(logRows[row], expected + std::string(40 - expected.size(), ' '));
  }
  // The second entry starts on the row after the first one's end.
  auto firstEnd = std::find(logRows.begin(), logRows.end(), "to my efforts." + std::string(26, ' '));
  ASSERT_NE(firstEnd, logRows.end()) << log.text;
  ASSERT_NE(firstEnd + 1, logRows.end());
  EXPECT_EQ(firstEnd[1].rfind("  Once I have the 50,000", 0), 0u) << log.text;
  // The 40-column wrap joins "ransom," and the pirate's name on the screen.
  EXPECT_TRUE(contains(log.text, "50,000 gold ransom,\nRADIRARODUD the pirate kidnapped my")) << log.text;
  EXPECT_TRUE(contains(log.text, "Only time will tell...")) << log.text;
  EXPECT_TRUE(contains(log.text, " Hit a key to continue.")) << log.text;

  EXPECT_TRUE(contains(captures[4].text, "Ye must now select thy")) << captures[4].text;
  EXPECT_EQ(captures[4].firstByte, flowtest::kChartFill);
  // The chart with its status panel, waiting for a place.
  EXPECT_TRUE(contains(captures[5].text, "Day:  1  Port: Casablanca")) << captures[5].text;
  EXPECT_FALSE(contains(captures[5].text, "Ye must now select thy")) << captures[5].text;
  // The voyage broken off at the chart skipped its visit to the port: the next
  // question is the another-voyage one, on a cleared screen (nothing of the
  // chart above the box).
  EXPECT_TRUE(contains(captures[6].text, "Well that was Great!")) << captures[6].text;
  std::vector<std::string> anotherRows = rowsOf(captures[6].text);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(anotherRows[row], std::string(40, ' ')) << "row " << row;

  // Nay restored the mode found at start and took the glyphs away.
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(platform::equipmentByte(), 0x21);
  EXPECT_EQ(platform::glyphTable(), nullptr);
  // The break at the chart ended the voyage unfinished, with nothing sailed;
  // the passage to the destination held since the program started (0, the
  // Azores, 2 days from Casablanca) was charged.
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(voyage.port, 4);
  EXPECT_EQ(voyage.day, 3);
}

TEST_F(ProgramTest, CtrlBreakEndsTheVoyageAndTheNextAnswerIsTakenNormally) {
  platform::headless::loadScriptText(kChooseKeypad + kSettle + "key kp5\n" +  // booklet: Aye
                                     kNext + kPressRight +                    // log: Nay
                                     kNext + "ctrlbreak\n" +                  // at the chart
                                     kSettle + "key space\n" +                // the score screen
                                     kNext + kPressLeft +                     // another voyage: Aye
                                     kNext + kPressRight +                    // log asked again: Nay
                                     kSettle + "key kp5\n" +                  // the chart's dialog
                                     kSettle + "ctrlbreak\n" +                // the chart
                                     kSettle + "key space\n" +                // the score screen
                                     kNext + "ctrlbreak\n");                  // another voyage: break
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
  // The second voyage is a new one: under way again, seeded anew at its title.
  std::vector<PictureTimes> title = pictureTimes(flowtest::kTitleFill);
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(captures[3].gameStatus, underWay);
  EXPECT_EQ(captures[3].seed, title[1].shown + 123);
  EXPECT_EQ(title[1].boxOpened - title[1].shown, 90u);
  EXPECT_TRUE(contains(captures[4].text, "Well that was Great!")) << captures[4].text;
  // The second break, at the question, ended the program.
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(quitFlag, 1);
}

// Ctrl-Break at the another-voyage question ends the program there: no other
// voyage starts, even though the break answers the question's first button, Aye.
// A settle right after a key waits until the game has read the key and waits
// again, even when the key comes during a tick wait of the keypad's poll.
TEST_F(ProgramTest, SettleAfterTheBookletAnswerFindsTheLogQuestion) {
  platform::headless::loadScriptText(kChooseKeypad + kSettle + "key kp5\n" +  // booklet: Aye
                                     "settle\ncapture\n" + kPressRight +      // log: Nay
                                     kSettle + "key kp5\n" +                  // the chart's dialog
                                     kSettle + "ctrlbreak\n" +                // the chart
                                     kSettle + "key space\n" +                // the score screen
                                     kNext + "ctrlbreak\n");                  // another voyage: break
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_TRUE(contains(captures[0].text, "Greetings ya swashbucklin")) << captures[0].text;
}

TEST_F(ProgramTest, CtrlBreakAtAnotherVoyageEndsTheProgram) {
  platform::headless::loadScriptText(kChooseKeypad + kSettle + "key kp5\n" +  // booklet: Aye
                                     kNext + kPressRight +                    // log: Nay
                                     kSettle + "key kp5\n" +                  // the chart's dialog
                                     kSettle + "ctrlbreak\n" +                // the chart: the voyage ends
                                     kSettle + "key space\n" +                // the score screen
                                     kNext + "ctrlbreak\n");                  // another voyage: break
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_TRUE(contains(captures[1].text, "Well that was Great!")) << captures[1].text;
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(platform::videoMode(), 3);
  EXPECT_EQ(voyage.gameStatus, underWay);  // the broken-off voyage, not a new one
  EXPECT_EQ(voyage.day, 3);                // charged 2 days to the Azores, held since the start
  EXPECT_EQ(lastRandomSeed(), captures[0].seed);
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
  platform::headless::loadScriptText(kChooseKeypad + kNext + "key kp5\nwait 30\nctrlbreak\n" + kNext +
                                     "key space\n" +            // no one answered the log question
                                     kSettle + "key space\n" +  // the score screen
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
