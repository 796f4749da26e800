// The dialog box: button rows, message wrapping, the box layout, the answers by
// each pointing device, and what the dialog leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialog/texts.h"
#include "sound/cues.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/png_read.h"

namespace {

using dialogtest::messageLine;
using dialogtest::rowText;

// Clears the screen after the common setup, so that rows a test does not draw on read back as
// spaces.
class DialogTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    std::memset(platform::screen, 0, platform::kScreenBytes);
  }
};

// The label fills characters s up to but not including e of the row text. left and right are
// pointer columns, two to a text column, and take in the frame: left = 2s + 2 and right = 2e + 5.
// For "Aye" at 6 to 9 that gives 14 and 23.
struct Button {
  std::string label;
  int s, e, left, right;
};

// The button geometry of every row text of the table.
const std::map<std::string, std::vector<Button>>& buttonTable() {
  // The key is the whole row text with its spaces, because the spaces decide where each button
  // stands.
  static const std::map<std::string, std::vector<Button>> table = {
      {"      Aye        Nay", {{"Aye", 6, 9, 14, 23}, {"Nay", 17, 20, 36, 45}}},
      {"        Continue!", {{"Continue!", 8, 17, 18, 39}}},
      {"           Aye", {{"Aye", 11, 14, 24, 33}}},
      {"    -10   -1   CLOSE   +1   +10",
       {{"-10", 4, 7, 10, 19},
        {"-1", 10, 12, 22, 29},
        {"CLOSE", 15, 20, 32, 45},
        {"+1", 23, 25, 48, 55},
        {"+10", 28, 31, 58, 67}}},
      {"  Buy  Sell  Store  Repairs  Ship",
       {{"Buy", 2, 5, 6, 15},
        {"Sell", 7, 11, 16, 27},
        {"Store", 13, 18, 28, 41},
        {"Repairs", 20, 27, 42, 59},
        {"Ship", 29, 33, 60, 71}}},
      {"  Accept   Dicker    Pass", {{"Accept", 2, 8, 6, 21}, {"Dicker", 11, 17, 24, 39}, {"Pass", 21, 25, 44, 55}}},
      {"     Sail          Enter", {{"Sail", 5, 9, 12, 23}, {"Enter", 19, 24, 40, 53}}},
      {"      HIRE        PASS", {{"HIRE", 6, 10, 14, 25}, {"PASS", 18, 22, 38, 49}}},
      {"     BUY        PASS", {{"BUY", 5, 8, 12, 21}, {"PASS", 16, 20, 34, 45}}},
      {"      Well Done!", {{"Well", 6, 10, 14, 25}, {"Done!", 11, 16, 24, 37}}},
  };
  return table;
}

TEST_F(DialogTest, EveryButtonRowOfTheTableHasItsGeometryAndItsDrawing) {
  std::map<std::string, int> seen;
  for (int n = 0; n < kDialogCount; ++n) {
    const char* row = dialogButtons(n);
    auto expected = buttonTable().find(row);
    ASSERT_NE(expected, buttonTable().end()) << "dialog " << n << " row \"" << row << "\"";
    // Counts the rows used, so that the check after the loop can find a table entry which no
    // dialog has any more.
    ++seen[row];
    std::memset(platform::screen, 0, platform::kScreenBytes);
    // The text cursor and dialogRow are set together for each row, so every drawing starts at the
    // same place whatever the one before left behind.
    setTextCursor(10, 0);
    dialog.dialogRow = 10;
    Region rects[6];
    int16_t count = drawButtonRow(rects, row);
    // A button row takes three text rows, 10 to 12, and leaves dialogRow on the next.
    EXPECT_EQ(dialog.dialogRow, 13);
    // Fatal to the test, because the loop below uses the same index for the drawn and the expected
    // buttons.
    ASSERT_EQ(count, int16_t(expected->second.size())) << row;
    std::string top = rowText(10, 0, 38), middle = rowText(11, 0, 38), bottom = rowText(12, 0, 38);
    EXPECT_EQ(top.front(), '#');
    EXPECT_EQ(top.back(), '#');
    for (int i = 0; i < count; ++i) {
      const Button& b = expected->second[i];
      EXPECT_EQ(rects[i].top, 80) << b.label;
      EXPECT_EQ(rects[i].bottom, 102) << b.label;
      EXPECT_EQ(rects[i].left, b.left) << b.label;
      EXPECT_EQ(rects[i].right, b.right) << b.label;
      // The label inside its frame, at text columns s + 1 to e + 2.
      EXPECT_EQ(middle.substr(b.s + 2, b.e - b.s), b.label);
      EXPECT_EQ(middle[b.s + 1], '|') << b.label;
      EXPECT_EQ(middle[b.e + 2], '|') << b.label;
      EXPECT_EQ(top[b.s + 1], '+');
      EXPECT_EQ(bottom[b.e + 2], '+');
      EXPECT_EQ(top.substr(b.s + 2, b.e - b.s), std::string(b.e - b.s, '-'));
    }
  }
  EXPECT_EQ(seen.size(), buttonTable().size());  // every row of the geometry table occurs
}

TEST_F(DialogTest, WellAndDoneShareOneColumnWhereDoneStarts) {
  setTextCursor(10, 0);
  dialog.dialogRow = 10;
  Region rects[6];
  ASSERT_EQ(drawButtonRow(rects, "      Well Done!"), 2);
  // Column 12 is Well's right edge and Done!'s left edge; the later button wins.
  EXPECT_EQ(dialogtest::cellCode(10, 12), 218);
  // The corners 218 and 192 are left-hand ones in the PC character set. If Well's frame were drawn
  // last, the right-hand 191 and 217 would stand there; the bar 179 is the same for both.
  EXPECT_EQ(dialogtest::cellCode(11, 12), 179);
  EXPECT_EQ(dialogtest::cellCode(12, 12), 192);
  EXPECT_EQ(rowText(11, 7, 18), "|Well|Done!|");
}

struct WrapCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // the framed lines drawn, the closing empty one included
};

// The limit is 35 characters: 29 letters, a space and "abcde" make exactly 35 and stay together,
// while 30, a space and "abcdef" make 37 and are split. In the last case the only space among the
// first 36 characters is the leading one, so the break falls there and leaves an empty line before
// the 35 letters.
std::vector<WrapCase> wrapCases() {
  std::string a35(35, 'A');
  return {
      {"line of 35 and a space", a35 + " BB", {a35, "BB", ""}},
      {"35 characters with a word at the end fit",
       std::string(29, 'x') + " abcde",
       {std::string(29, 'x') + " abcde", ""}},
      {"a 36th character moves the word", std::string(30, 'x') + " abcdef", {std::string(30, 'x'), "abcdef", ""}},
      {"spaces at a break are dropped", a35 + "     BB", {a35, "BB", ""}},
      {"spaces after a line break stay", "Hi\n    there", {"Hi", "    there", ""}},
      {"a final line break adds no line", "Hi\n", {"Hi", ""}},
      {"leading line breaks give empty lines", "\n\nHi", {"", "", "Hi", ""}},
      {"the empty message is one empty line", "", {""}},
      {"breaks at the last space of 36",
       "one two three four five six seven eight nine ten",
       {"one two three four five six seven", "eight nine ten", ""}},
      {"a space starting the buffer is a break", "\n " + a35, {"", "", a35, ""}},
  };
}

TEST_F(DialogTest, WrappingFollowsSpacesLineBreaksAndTheThirtyFiveColumnLimit) {
  for (const WrapCase& c : wrapCases()) {
    std::memset(platform::screen, 0, platform::kScreenBytes);
    setTextCursor(2, 0);
    dialog.dialogRow = 2;
    wrapMessage(c.text.c_str());
    // dialogRow moves on by one for each line drawn, the closing empty line included.
    EXPECT_EQ(dialog.dialogRow, 2 + int(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(messageLine(2 + int(i)), c.lines[i]) << c.name << ", line " << i;
      std::string framed = rowText(2 + int(i), 0, 38);
      EXPECT_EQ(framed.front(), '#') << c.name;
      EXPECT_EQ(framed.back(), '#') << c.name;
      // Columns 1 and 37 are margins inside the border, which leaves columns 2 to 36 for the 35
      // characters.
      EXPECT_EQ(framed[1], ' ') << c.name;
      EXPECT_EQ(framed[37], ' ') << c.name;
    }
    // The row below the last line must be untouched, which catches a line too many that the row
    // count alone could hide.
    EXPECT_EQ(rowText(2 + int(c.lines.size())), std::string(40, ' ')) << c.name;
  }
}

TEST_F(DialogTest, OverLongWordsLinesAndRowsAreFatal) {
  const std::string word36(36, 'W');
  // A word of 36 letters has no space to break at, whether it opens the message or follows words
  // that fit.
  EXPECT_EXIT(wrapMessage(word36.c_str()), ::testing::ExitedWithCode(1), "Assertion failed: file dialog, line");
  EXPECT_EXIT(wrapMessage(("a few words then " + word36).c_str()), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  EXPECT_EXIT(drawMessageLine(std::string(36, 'x').c_str()), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  Region rects[6];
  // A label may not begin at the first character of the row.
  EXPECT_EXIT(drawButtonRow(rects, "Aye  Nay"), ::testing::ExitedWithCode(1), "Assertion failed: file dialog, line");
  // Two spaces and 34 letters end at character 36, which would put the right side of the frame on
  // column 38, where the box has its own border.
  EXPECT_EXIT(drawButtonRow(rects, ("  " + std::string(34, 'B')).c_str()), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  // Seven buttons are one more than the six that rects can hold; the call with six just below is
  // the largest that passes.
  EXPECT_EXIT(drawButtonRow(rects, " a b c d e f g"), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  EXPECT_EQ(drawButtonRow(rects, " a b c d e f"), 6);
  EXPECT_EQ(drawButtonRow(rects, "   "), 0);
}

TEST_F(DialogTest, FormattedMessageOfFiveHundredCharactersIsFatalWithoutOverrunningTheBuffer) {
  // Dialog 56 is 40 characters around its %s; words of 9 and a space.
  auto words = [](size_t length) {
    // Every tenth character is a space, so the text can always be wrapped and the exits below come
    // from its length, not from a word that is too long.
    std::string s;
    while (s.size() < length) s += (s.size() % 10 == 9) ? ' ' : 'r';
    s.resize(length);
    return s;
  };
  std::string longest = words(459);  // 499 characters in all
  quitFlag = 1;
  EXPECT_EQ(showDialog<Dialog::news>(longest.c_str()), 0);
  // One character more makes 500 with the 40 around it, the first length refused.
  std::string over = words(460);
  EXPECT_EXIT(showDialog<Dialog::news>(over.c_str()), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  // Far longer than the buffer: the program must still leave through its assertion with exit code
  // 1, not crash on memory written past the end.
  std::string huge = words(100000);
  EXPECT_EXIT(showDialog<Dialog::news>(huge.c_str()), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
}

// A dialog drawn and left on the screen: quitFlag answers it at once.
void drawDialogAndKeepIt(int16_t n) {
  // Both settings are put back afterwards, so a later dialog in the same test waits for an answer
  // and restores the screen. The null argument list limits this helper to dialogs whose message
  // takes no arguments.
  dialog.dialogSavesScreen = 0;
  quitFlag = 1;
  showDialogWith(Dialog(n), nullptr, 0);
  quitFlag = 0;
  dialog.dialogSavesScreen = 1;
}

TEST_F(DialogTest, BoxOfDialog33StartsWithTwoEmptyLines) {
  drawDialogAndKeepIt(33);
  // The box runs from row 6 to row 16: border, five message lines, three button rows, an empty row
  // and the closing border. The rows just outside, 5 and 17, must stay blank.
  EXPECT_EQ(rowText(6, 0, 38), std::string(39, '#'));
  EXPECT_EQ(messageLine(7), "");
  EXPECT_EQ(messageLine(8), "");
  EXPECT_EQ(messageLine(9), "Well that was Great! How about");
  EXPECT_EQ(messageLine(10), "another voyage my Capitan?");
  EXPECT_EQ(messageLine(11), "");  // the line before the buttons, and no other
  EXPECT_EQ(rowText(12, 0, 38), "#      +---+      +---+               #");
  EXPECT_EQ(rowText(13, 0, 38), "#      |Aye|      |Nay|               #");
  EXPECT_EQ(rowText(14, 0, 38), "#      +---+      +---+               #");
  EXPECT_EQ(rowText(15, 0, 38), "#" + std::string(37, ' ') + "#");
  EXPECT_EQ(rowText(16, 0, 38), std::string(39, '#'));
  EXPECT_EQ(rowText(17), std::string(40, ' '));
  EXPECT_EQ(rowText(5), std::string(40, ' '));
  // dialogRow is left on the empty row under the buttons, not on the bottom border.
  EXPECT_EQ(dialog.dialogRow, 15);
}

TEST_F(DialogTest, LongestDialogOfTheTableEndsOnRow22) {
  drawDialogAndKeepIt(9);
  EXPECT_EQ(messageLine(7), "Ah a live customer, bless my soul!");
  EXPECT_EQ(messageLine(9), "    Welcome to my humble store");
  EXPECT_EQ(messageLine(15), "I mean! (grin).");
  EXPECT_EQ(messageLine(16), "");
  EXPECT_EQ(messageLine(17), "");
  EXPECT_EQ(rowText(19, 0, 38), "#        |Continue!|                  #");
  // The box always starts on row 6, so this message brings the bottom border to row 22 of the 25
  // on the screen.
  EXPECT_EQ(rowText(22, 0, 38), std::string(39, '#'));
  EXPECT_EQ(rowText(23), std::string(40, ' '));
}

TEST_F(DialogTest, ArgumentsFollowTheTextsIntAndLongAndStrings) {
  dialog.dialogSavesScreen = 0;
  quitFlag = 1;
  showDialog<Dialog::goldLeft>(int32_t(123456789));
  EXPECT_EQ(messageLine(7), "Very good sir! It seems ye have");
  EXPECT_EQ(messageLine(8), "123456789 in gold still.");
  // The values go in the order of the message: count, text, count, money, text, count. -70000 does
  // not fit in 16 bits, so it would come out changed if the money were cut to a count.
  showDialog<Dialog::cargoOrder>(3, "Silk", 17, int32_t(-70000), "buy", 5);
  EXPECT_EQ(messageLine(7), "captain,");
  EXPECT_EQ(messageLine(8), "   Ye have a 3 bundle supply of");
  EXPECT_EQ(messageLine(9), "Silk in the hold with room for 17");
  EXPECT_EQ(messageLine(10), "more. After this transaction you'll");
  EXPECT_EQ(messageLine(11), "have -70000 in gold. Care to buy");
  EXPECT_EQ(messageLine(12), "more than 5?");
  EXPECT_EQ(messageLine(13), "");
}

// ---------------------------------------------------------------------------
// Answers by pointing.

// Script input for a dialog; the closing wait keeps the used-up script from
// quitting (which would answer the dialog by itself) while the dialog runs.
void feed(const std::string& lines) { platform::headless::loadScriptText(lines + "wait 500\n"); }

// The pointer position while the dialog waits, recorded by the script.
int16_t seenX = -1, seenY = -1;
// Called from the script while showDialog is still waiting. After the answer the pointer goes back
// to its old place, so the position inside the dialog can only be caught here.
void recordPointer(const std::string&) {
  seenX = pointer.pointerX;
  seenY = pointer.pointerY;
}

TEST_F(DialogTest, KeypadAnswersAndTheFirstButtonIsWhereThePointerArrives) {
  useDevice(&pointer.useKeypad);
  feed("key kp5\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);  // from 0, 0 the clip brings it onto "Aye"
  std::string moves;
  // Each step is 3 columns, so eight of them lead from 14 to 38, inside "Nay" (36 to 45).
  for (int i = 0; i < 8; ++i) moves += "key kp6\n";
  feed(moves + "key kp5\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);
}

// The first press falls on column 29 and must leave the dialog waiting. Three more steps reach
// column 38, where the second press answers 1; had the first press counted, the answer would have
// been different.
TEST_F(DialogTest, ClickBetweenTwoButtonsAnswersNothing) {
  useDevice(&pointer.useKeypad);
  platform::headless::addScriptCommand("where", recordPointer);
  // Five steps right end on column 29, between "Aye" (14-23) and "Nay" (36-45).
  feed(
      "key kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nwait 3\nwhere\nkey kp5\n"
      "key kp6\nkey kp6\nkey kp6\nkey kp5\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);
  EXPECT_EQ(seenX, 29);
}

TEST_F(DialogTest, MouseMotionCountsAnswer) {
  useDevice(&pointer.useMouse);
  // 160 counts at 20 to a step make the eight steps; the second script stays one count short of a
  // single step.
  feed("mouse 160 0\nbutton down\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);  // 8 steps of 3 columns: 14 to 38
  // The button is still down from the first script and must come up before another "button down"
  // can be a new press.
  platform::headless::setMouseButton(false);
  feed("mouse 19 0\nbutton down\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);  // 19 counts move nothing
}

TEST_F(DialogTest, JoystickAxesAnswer) {
  useDevice(&pointer.useJoystick);
  // The stick has to be calibrated before the dialog opens, since its positions are judged against
  // the centre found here.
  dialogtest::calibrateStickAtCentre();
  // The stick is held over long enough to carry the pointer to the other button, then centred, so
  // that the pointer is at rest when fire is pressed.
  feed("stick 1 0\nwait 40\nstick 0 0\nfire down\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);
  platform::headless::setFire(false);
  pointer.pointerX = 60;  // on "Nay" once clamped
  feed("stick -1 0\nwait 40\nstick 0 0\nfire down\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);
}

TEST_F(DialogTest, WellAndDoneAnswerByTheirOwnColumnsAndTheSharedOneIsWell) {
  useDevice(&pointer.useKeypad);
  // Well covers columns 14 to 25 and Done! 24 to 37. On the shared columns 24 and 25 the first
  // rectangle that contains the pointer gives the answer, although the frame drawn there belongs
  // to Done!.
  struct Case {
    int16_t x;
    int16_t answer;
  } cases[] = {{14, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 1}, {37, 1}};
  for (const Case& c : cases) {
    pointer.pointerX = c.x;
    // Far above the buttons on purpose: the dialog's own clip brings the pointer down to their row
    // and leaves the column as it is.
    pointer.pointerY = 0;
    feed("key kp5\n");
    EXPECT_EQ(showDialog<Dialog::ransomPaid>(), c.answer) << "column " << c.x;
  }
}

TEST_F(DialogTest, PointerFarFromTheBoxWaitsOnTheButtonRowAndGoesBackAfter) {
  useDevice(&pointer.useKeypad);
  platform::headless::addScriptCommand("where", recordPointer);
  Region clip = {10, 4, 170, 70};
  setPointerClip(clip);
  dialogtest::fillScreen(0x33);
  // Two copies are kept: picture without the arrow and before with it. The first comparison shows
  // that the dialog put the arrow back, and the last that hiding it uncovers the original pixels
  // and not a piece of the box.
  uint8_t picture[platform::kScreenBytes];
  std::memcpy(picture, platform::screen, sizeof picture);
  showPointer(70, 170);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  feed("settle\nwhere\nkey kp5\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);
  // Dialog 2 has three message lines: the buttons are on rows 11 to 13.
  EXPECT_EQ(seenX, 45);
  EXPECT_EQ(seenY, 88 + 22);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  EXPECT_EQ(pointer.pointerVisible, 1);
  EXPECT_EQ(pointer.pointerX, 70);
  EXPECT_EQ(pointer.pointerY, 170);
  // The caller's clip must come back too, because the dialog replaces it with one around its
  // buttons.
  EXPECT_EQ(pointer.pointerClip.top, clip.top);
  EXPECT_EQ(pointer.pointerClip.left, clip.left);
  EXPECT_EQ(pointer.pointerClip.bottom, clip.bottom);
  EXPECT_EQ(pointer.pointerClip.right, clip.right);
  EXPECT_EQ(platform::cursorRow(), 0);
  EXPECT_EQ(platform::cursorColumn(), 0);
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, picture, sizeof picture), 0) << "the arrow's save-under was stale";
}

TEST_F(DialogTest, HiddenPointerStaysHiddenAfterTheDialog) {
  useDevice(&pointer.useKeypad);
  dialogtest::fillScreen(0x44);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  // Set directly without showing the pointer, so the dialog has to remember that it was hidden as
  // well as where it was.
  pointer.pointerX = 30;
  pointer.pointerY = 40;
  feed("key kp5\n");
  showDialog<Dialog::chooseDestination>();
  EXPECT_EQ(pointer.pointerVisible, 0);
  EXPECT_EQ(pointer.pointerX, 30);
  EXPECT_EQ(pointer.pointerY, 40);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
}

TEST_F(DialogTest, QuitFlagAnswersTheFirstButtonAtOnce) {
  useDevice(&pointer.useKeypad);
  dialogtest::fillScreen(0x21);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  showPointer(60, 150);
  hidePointer();
  showPointer(60, 150);
  quitFlag = 1;
  // Read just before the call; the bound of one tick allows only for a tick that happens to fall
  // during the drawing.
  uint32_t start = readClock();
  EXPECT_EQ(showDialog<Dialog::endTrading>(), 0);
  EXPECT_LE(readClock() - start, 1u);  // neither the click nor the closing wait waits
  EXPECT_EQ(pointer.pointerX, 60);
  EXPECT_EQ(pointer.pointerY, 150);
  // The saved screen was taken without the arrow, so the arrow has to go before the comparison.
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
}

TEST_F(DialogTest, QuitRequestWhileWaitingAnswersTheFirstButton) {
  useDevice(&pointer.useMouse);
  // Loaded without feed and its long closing wait, because here the script itself ends the wait.
  // The pointer has reached column 38, so an answer of 0 shows that quitting does not take the
  // button under the pointer.
  platform::headless::loadScriptText("mouse 160 0\nwait 5\nquit\n");  // the pointer rests on "Nay"
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);
  EXPECT_EQ(quitFlag, 1);
}

TEST_F(DialogTest, WithoutScreenSavingTheBoxStaysAfterTheAnswer) {
  useDevice(&pointer.useKeypad);
  dialogtest::fillScreen(0x12);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  dialog.dialogSavesScreen = 0;
  feed("key kp5\n");
  showDialog<Dialog::chooseDestination>();
  // The opposite of the hidden-pointer test: with saving off the screen must differ from what it
  // was, and the message can still be read.
  EXPECT_NE(std::memcmp(platform::screen, before, sizeof before), 0);
  EXPECT_EQ(messageLine(7), "Capitano,");
  dialog.dialogSavesScreen = 1;
}

uint32_t markedClock = 0;
void markClock(const std::string&) { markedClock = readClock(); }

TEST_F(DialogTest, AnswerIsFollowedByTheClosingPauseOfNineTicks) {
  useDevice(&pointer.useKeypad);
  platform::headless::addScriptCommand("mark", markClock);
  // The settle puts the mark at a moment when the dialog is already waiting, so the time for
  // drawing the box is not counted.
  feed("settle\nmark\nkey kp5\n");
  showDialog<Dialog::chooseDestination>();
  // The key is taken at the next clock tick; the click lasts at most one more.
  uint32_t took = readClock() - markedClock;
  // Nine ticks of pause are the least possible; the upper bound adds one for taking the key, one
  // for the click and one to spare.
  EXPECT_GE(took, 9u);
  EXPECT_LE(took, 12u);
}

// Kept from inside the script, since both dialogs are gone by the time the test can look.
std::string textAtMark;
void markText(const std::string&) { textAtMark = dialogtest::screenText(); }

// A script's settle after a key waits until the game has read the key and waits
// again: here for the second dialog, not while the first still shows.
TEST_F(DialogTest, SettleAfterAKeypadPressWaitsForTheNextWaitOfTheGame) {
  useDevice(&pointer.useKeypad);
  platform::headless::addScriptCommand("mark", markText);
  // The first press answers the first dialog and the last press the second; the mark between them
  // must find the second dialog's text and nothing of the first.
  feed("key kp5\nsettle\nmark\nkey kp5\n");
  EXPECT_EQ(showDialog<Dialog::chooseDestination>(), 0);
  EXPECT_EQ(showDialog<Dialog::readLog>(), 0);
  EXPECT_NE(textAtMark.find("Greetings ya swashbucklin"), std::string::npos) << textAtMark;
  EXPECT_EQ(textAtMark.find("select thy"), std::string::npos) << textAtMark;
}

// The tone heard: sign changes of the rendered speaker over the samples louder
// than a whisper, as a frequency, and how long it sounded.
struct HeardTone {
  // Both stay 0 when nothing loud enough was heard, so a silent run fails the pitch check.
  double hz = 0;
  double seconds = 0;
};
HeardTone heardTone() {
  std::vector<float> samples;
  platform::headless::renderSoundTo(samples);
  // first starts at the end of the samples to mean that none has been found yet. If all is silent,
  // or only one sample is loud, first is not below last and the division further down is never
  // reached.
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 0.05f) {
      if (first == samples.size()) first = i;
      last = i;
    }
  }
  HeardTone tone;
  if (first >= last) return tone;
  int changes = 0;
  // A tone changes sign twice in each cycle, so half the changes over the seconds is the
  // frequency. At 48,000 samples a second, 131 changes over 0.055 s give about 1191 Hz.
  for (size_t i = first + 1; i <= last; ++i) changes += (samples[i - 1] < 0) != (samples[i] < 0);
  tone.seconds = double(last - first) / 48000;
  tone.hz = changes / 2.0 / tone.seconds;
  return tone;
}

TEST_F(DialogTest, AnswerClicksWithOneShortToneOfAbout1193Hz) {
  useDevice(&pointer.useKeypad);
  feed("key kp5\n");
  EXPECT_EQ(showDialog<Dialog::chooseDestination>(), 0);
  HeardTone tone = heardTone();
  // The margin of 60 Hz is about 5 per cent, room for the changes lost or gained at the two ends
  // of so short a sound.
  EXPECT_NEAR(tone.hz, 1193, 60);
  EXPECT_GT(tone.seconds, 0.02);
  EXPECT_LT(tone.seconds, 0.07);  // one clock tick, then the speaker is off
  EXPECT_EQ(platform::readPort61() & 3, 0);
}

// ---------------------------------------------------------------------------
// A look at a dialog over a picture.

// The screen as presented when the script took its screenshot, and its text.
std::vector<uint32_t> shownAtScreenshot;
std::string textAtScreenshot;
// Runs as the script command right after the screenshot, so the file and these copies show the
// same moment, before the answer removes the box.
void lookAtScreen(const std::string&) {
  shownAtScreenshot = pngtest::presentedScreen();
  textAtScreenshot = dialogtest::screenText();
}

// The screenshot shows the screen as it was presented, and that screen is the
// picture (as it comes back after the answer) with the dialog box over it from
// text row 6 down.
void expectDialogOverPictureIn(const std::string& path) {
  // Call this after the dialog is answered and the pointer hidden, because the screen as it is now
  // serves as the bare picture.
  std::vector<uint32_t> png = pngtest::readScreenshot(path);
  ASSERT_FALSE(png.empty()) << path;
  EXPECT_TRUE(png == shownAtScreenshot) << "the file is not the screen as presented";
  std::vector<uint32_t> picture = pngtest::presentedScreen();
  // Six text rows of 8 lines with 320 pixels each, so the box may change nothing in the first
  // 15,360 pixels.
  const size_t boxStart = 6 * 8 * 320;
  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + boxStart, shownAtScreenshot.begin()))
      << "the picture above the box";
  EXPECT_FALSE(std::equal(picture.begin() + boxStart, picture.end(), shownAtScreenshot.begin() + boxStart))
      << "no box over the picture";
}

TEST_F(DialogTest, ScreenshotOfADialogOverAPicture) {
  useDevice(&pointer.useKeypad);
  platform::setPalette(1);
  platform::setBackground(1);
  // A picture of our own: sky, a horizon of hills, the sea in bands.
  for (int y = 0; y < 200; ++y) {
    // x counts bytes and not pixels: each of the 80 bytes in a line holds four pixels of two bits.
    for (int x = 0; x < 80; ++x) {
      uint8_t value;
      if (y < 70) {
        // One byte in eleven is set, and the pattern moves one byte to the left every four lines,
        // so it forms slanting strokes.
        value = ((x + y / 4) % 11 == 0) ? 0x55 : 0x00;
      } else if (y < 90) {
        value = (y - 70) * 4 > (x * 3) % 20 + 5 ? 0xAA : 0x00;
      } else {
        value = ((y / 6 + x / 5) % 3 == 0) ? 0x55 : (((y / 6) % 2) ? 0x50 : 0x05);
      }
      platform::screen[screenOffset(y, x)] = value;
    }
  }
  showPointer(40, 180);
  const std::string path = (testpaths::scratchDirectory("dialog") / "dialog_over_picture.png").string();
  platform::headless::addScriptCommand("look", lookAtScreen);
  // The settle comes after the steps, so the pointer has arrived before the screenshot; the look
  // must follow it directly, and the press that closes the box comes last.
  feed("key kp6\nkey kp6\nsettle\nscreenshot " + path + "\nlook\nkey kp5\n");
  // From column 40 ("Store") two steps right reach "Repairs".
  EXPECT_EQ(showDialog<Dialog::traderGreeting>(traderName(4), placeName(4)), 3);
  // The arrow would otherwise be in the picture that the check compares with.
  hidePointer();
  expectDialogOverPictureIn(path);
  EXPECT_NE(textAtScreenshot.find("Vantrell"), std::string::npos) << textAtScreenshot;
  EXPECT_NE(textAtScreenshot.find("Repairs"), std::string::npos) << textAtScreenshot;
}

// The same with the game's own data, which building the tests makes: the
// trader's greeting over the trader's picture, in the real fast font.
TEST_F(DialogTest, ScreenshotOfTheTradersGreetingWithTheGameData) {
  // Stops here with a plain message when the data has not been built, instead of failing later
  // inside the loading.
  ASSERT_TRUE(std::filesystem::exists(testpaths::pakFile("trader.pak")) &&
              std::filesystem::exists(testpaths::pakFile("fastfont.fnt")))
      << "no pak/ beside the tests";
  // Set before the picture is loaded, since the path given to loadPicture is relative to it.
  platform::setDataDirectory(testpaths::dataDirectory().c_str());
  fastfont.fastFontLoaded = false;  // the game's own font
  useDevice(&pointer.useKeypad);
  loadPicture(picdraw.pictureBuffer, "pak\\trader.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  showPointer(40, 180);
  const std::string path = (testpaths::scratchDirectory("dialog") / "trader_dialog.png").string();
  platform::headless::addScriptCommand("look", lookAtScreen);
  // One step left goes from column 40 to 37, and "Store" reaches from 28 to 41.
  feed("key kp4\nsettle\nscreenshot " + path + "\nlook\nkey kp5\n");
  EXPECT_EQ(showDialog<Dialog::traderGreeting>(traderName(4), placeName(4)), 2);  // one step left: still "Store"
  hidePointer();
  expectDialogOverPictureIn(path);
}

}  // namespace
