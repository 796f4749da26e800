// Click regions, the pointer clip and the quantity chooser.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dialog/regions.h"
#include "tests/support/dialog_fixture.h"

namespace {

// Checks clipping, hit testing and the quantity chooser through the shared pointer and dialog
// state, which the tests set and read directly. Regions are written top, left, bottom, right, so
// the row comes first, while showPointer takes the column first. The chooser is handed its dialog
// as a function: scriptedChooser feeds it button indexes and records the quantities it is shown,
// and crewChooser runs a real dialog.
class RegionsTest : public dialogtest::Fixture {};

// Rows stop at 188 and columns at 77. The top edge has a lower limit than the bottom: 190 becomes
// 180, while 199 becomes 188.
TEST_F(RegionsTest, ClipEdgesAreClampedToWherePointerCanBe) {
  struct Case {
    Region given, want;
  } cases[] = {
      {{10, 20, 100, 60}, {10, 20, 100, 60}},
      {{190, 0, 199, 79}, {180, 0, 188, 77}},
      {{-5, -1, -3, -9}, {0, 0, 0, 0}},
      {{0, 0, 300, 300}, {0, 0, 188, 77}},
  };
  for (const Case& c : cases) {
    setPointerClip(c.given);
    EXPECT_EQ(pointer.pointerClip.top, c.want.top);
    EXPECT_EQ(pointer.pointerClip.left, c.want.left);
    EXPECT_EQ(pointer.pointerClip.bottom, c.want.bottom);
    EXPECT_EQ(pointer.pointerClip.right, c.want.right);
  }
}

TEST_F(RegionsTest, SettingTheClipDoesNotMoveThePointerUntilItIsShownOrMoved) {
  showPointer(70, 150);
  setPointerClip(Region{10, 10, 50, 40});
  EXPECT_EQ(pointer.pointerX, 70);
  EXPECT_EQ(pointer.pointerY, 150);
  // A move by nothing is enough to apply the clip: column 70 drops to the right edge 40, and row
  // 150 to the bottom edge 50.
  movePointer(0, 0);
  EXPECT_EQ(pointer.pointerX, 40);
  EXPECT_EQ(pointer.pointerY, 50);
}

TEST_F(RegionsTest, PointIsInARegionEdgesIncluded) {
  Region r = {20, 10, 40, 30};
  struct Case {
    int16_t x, y, in;
  } cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0}, {31, 30, 0}, {20, 18, 0}, {20, 42, 0}};
  // The first two points are opposite corners and the third lies inside. The misses are one column
  // or two rows outside.
  for (const Case& c : cases) {
    pointer.pointerX = c.x;
    pointer.pointerY = c.y;
    EXPECT_EQ(pointInRegion(r), c.in) << c.x << "," << c.y;
  }
}

TEST_F(RegionsTest, HitRegionTakesTheFirstRegionInTableOrder) {
  const Region table[] = {
      {0, 0, 10, 10}, {100, 0, 120, 10}, {40, 40, 60, 60}, {0, 70, 20, 77}, {150, 50, 160, 60}, {30, 30, 70, 70},
  };
  pointer.pointerX = 50;
  pointer.pointerY = 50;  // in regions 2 and 5
  EXPECT_EQ(hitRegion(table, 6), 2);
  pointer.pointerX = 35;
  pointer.pointerY = 35;
  EXPECT_EQ(hitRegion(table, 6), 5);
  // Column 77 is the right edge of region 3, but row 188 is far below its bottom edge 20, so both
  // axes must match.
  pointer.pointerX = 77;
  pointer.pointerY = 188;
  EXPECT_EQ(hitRegion(table, 6), -1);
  EXPECT_EQ(hitRegion(table, 0), -1);
}

// ---------------------------------------------------------------------------
// The quantity chooser, with a scripted chooser dialog.

std::vector<int16_t> answers;
std::vector<int16_t> quantitiesShown;
size_t nextAnswer = 0;
int16_t savesScreenWhileShown = -1;

// Once the answers run out it returns 2, CLOSE, so a short script cannot keep the chooser looping.
int16_t scriptedChooser(int16_t quantity) {
  quantitiesShown.push_back(quantity);
  savesScreenWhileShown = dialog.dialogSavesScreen;
  int16_t answer = nextAnswer < answers.size() ? answers[nextAnswer++] : int16_t(2);
  if (answer == -1) {  // stands for a quit request during this dialog
    quitFlag = 1;
    answer = 0;
  }
  return answer;
}

class ChooserTest : public dialogtest::Fixture {
 protected:
  // The script lives in globals, so answers or a position left by one test would otherwise leak
  // into the next.
  void SetUp() override {
    Fixture::SetUp();
    answers.clear();
    quantitiesShown.clear();
    nextAnswer = 0;
    savesScreenWhileShown = -1;
  }
};

TEST_F(ChooserTest, StepsAddUpNeverBelowZeroUntilClose) {
  struct Case {
    const char* name;
    std::vector<int16_t> answers;  // button indexes: -10 -1 CLOSE +1 +10
    int16_t quantity;
  } cases[] = {
      {"close at once", {2}, 0},
      {"+10 +10 +1 -1 +1", {4, 4, 3, 1, 3, 2}, 21},
      {"-10 at 3 gives 0", {3, 3, 3, 0, 2}, 0},
      {"-1 at 0 stays at 0", {1, 3, 2}, 1},
  };
  for (const Case& c : cases) {
    answers = c.answers;
    nextAnswer = 0;
    quantitiesShown.clear();
    EXPECT_EQ(chooseQuantity(scriptedChooser), c.quantity) << c.name;
    // One dialog is shown for each answer, CLOSE included, and the first of them starts from 0.
    EXPECT_EQ(quantitiesShown.size(), c.answers.size()) << c.name;
    EXPECT_EQ(quantitiesShown.front(), 0) << c.name;
  }
  answers = {4, 4, 0, 3, 2};
  nextAnswer = 0;
  quantitiesShown.clear();
  chooseQuantity(scriptedChooser);
  EXPECT_EQ(quantitiesShown, (std::vector<int16_t>{0, 10, 20, 10, 11}));
}

TEST_F(ChooserTest, QuitEndsTheChooserAfterThatAnswer) {
  // The running count is 10, 20, 21, then 11. The last 4 is never read, because the quit has
  // already ended the series.
  answers = {4, 4, 3, -1, 4};
  EXPECT_EQ(chooseQuantity(scriptedChooser), 11);  // 21, then the forced -10
  EXPECT_EQ(quantitiesShown.size(), 4u);
  answers = {3, -1};
  nextAnswer = 0;
  // A flag left at 1 would end this run before it reached its own -1.
  quitFlag = 0;
  EXPECT_EQ(chooseQuantity(scriptedChooser), 0);
}

TEST_F(ChooserTest, ManyPlusTensStopAtTheLargestCountInsteadOfWrapping) {
  // 3276 presses give 32760. The next would pass the int16_t limit, so the count sticks at 32767
  // for the rest.
  answers.assign(3300, 4);
  EXPECT_EQ(chooseQuantity(scriptedChooser), 32767);
}

TEST_F(ChooserTest, DialogsOfTheSeriesDrawOverEachOtherAndTheScreenComesBackOnce) {
  dialogtest::fillScreen(0x77);
  uint8_t picture[platform::kScreenBytes];
  std::memcpy(picture, platform::screen, sizeof picture);
  showPointer(30, 60);
  // Two copies are kept: this one includes the pointer, picture does not. The screen must match
  // this one first, then picture once the pointer is hidden.
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  answers = {3, 2};
  EXPECT_EQ(chooseQuantity(scriptedChooser), 1);
  EXPECT_EQ(savesScreenWhileShown, 0);
  EXPECT_EQ(dialog.dialogSavesScreen, 1);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  EXPECT_EQ(pointer.pointerVisible, 1);
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, picture, sizeof picture), 0);
}

// The real chooser dialog 34 (crew), answered by the keypad.
int16_t crewChooser(int16_t quantity) { return showDialog<Dialog::crewOrder>(32, quantity); }

TEST_F(ChooserTest, RealChooserDialogsAnswerThroughTheKeypad) {
  useDevice(&pointer.useKeypad);
  dialogtest::fillScreen(0x66);
  uint8_t picture[platform::kScreenBytes];
  std::memcpy(picture, platform::screen, sizeof picture);
  // Every dialog of the series starts from column 50, on "+1" (48-55): +1, +1,
  // then two steps left through the gap (47) onto "CLOSE" (32-45).
  showPointer(50, 100);
  platform::headless::loadScriptText("key kp5\nkey kp5\nkey kp4\nkey kp4\nkey kp5\n");
  EXPECT_EQ(chooseQuantity(crewChooser), 2);
  // CLOSE was pressed further left, yet the pointer ends at its starting column.
  EXPECT_EQ(pointer.pointerX, 50);
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, picture, sizeof picture), 0);
}

TEST_F(ChooserTest, QuitAnswersMinusTenAndTheChooserEndsAtZero) {
  // With the flag set beforehand no key is needed: the dialog answers 0, and -10 from 0 stays at
  // 0.
  quitFlag = 1;
  EXPECT_EQ(chooseQuantity(crewChooser), 0);
  EXPECT_EQ(dialog.dialogSavesScreen, 1);
}

TEST_F(ChooserTest, AnswerOutsideTheFiveButtonsIsFatal) {
  answers = {5};
  // The call runs in a child process, which must exit with status 1 and print the message to
  // stderr.
  EXPECT_EXIT(chooseQuantity(scriptedChooser), ::testing::ExitedWithCode(1), "Assertion failed: file dialog, line");
}

}  // namespace
