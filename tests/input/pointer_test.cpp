// The pointer arrow, its clamping and pollPointer with each pointing device.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/dialog_fixture.h"

namespace {

// Drives the arrow and pollPointer through the simulated machine: a test picks one device flag,
// shows the arrow, feeds keys, mouse counts, stick positions or a script, polls, and then reads
// the shared pointer and timer state or the screen bytes. In pollPointer the first argument says
// whether the pointer is active and the second whether to wait for a press. The device menu tests
// clear deviceChosen, so their first poll runs the menu and takes its answers from a script, which
// has to be loaded before that poll.
class PointerTest : public dialogtest::Fixture {};

// The arrow's masks, row by row, as the screen shows them.
constexpr uint8_t kOr[12][3] = {{0x0C, 0x00, 0x00}, {0x03, 0x00, 0x00}, {0x3C, 0xC0, 0x00}, {0xCF, 0x30, 0x00},
                                {0x33, 0xCC, 0x00}, {0x0C, 0xF3, 0xFF}, {0x03, 0x3C, 0x03}, {0x00, 0xC0, 0x3C},
                                {0x03, 0xC0, 0x30}, {0x03, 0x0F, 0x0C}, {0x03, 0x30, 0xFC}, {0x03, 0xC0, 0x00}};
// These bits are cleared after the ones in kOr are set, so where both masks have a bit the
// clearing wins.
constexpr uint8_t kAnd[12][3] = {{0xF0, 0x00, 0x00}, {0xFC, 0x00, 0x00}, {0xC3, 0x00, 0x00}, {0x30, 0xC0, 0x00},
                                 {0x06, 0x60, 0x00}, {0x03, 0x0C, 0x00}, {0x00, 0xC3, 0xF8}, {0x00, 0x3F, 0xC0},
                                 {0x00, 0x3F, 0xC0}, {0x00, 0xF0, 0xF0}, {0x00, 0xC0, 0x00}, {0x00, 0x00, 0x00}};

TEST_F(PointerTest, ArrowIsDrawnOverTheScreenAndOnlyItsBytesChange) {
  dialogtest::fillScreen(0x5A);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  showPointer(10, 20);
  int changed = 0;
  for (int i = 0; i < platform::kScreenBytes; ++i) changed += platform::screen[i] != before[i];
  // The arrow covers 12 rows of 3 bytes, 36 in all. Fewer may differ, since a byte can already
  // hold the value the masks give it.
  EXPECT_LE(changed, 36);
  for (int k = 0; k < 12; ++k) {
    for (int b = 0; b < 3; ++b) {
      int offset = screenOffset(20 + k, 10 + b);
      // For a screen byte of 0x5A under the first mask byte, 0x5A | 0x0C is 0x5E, and clearing
      // 0xF0 leaves 0x0E.
      EXPECT_EQ(platform::screen[offset], uint8_t((before[offset] | kOr[k][b]) & ~kAnd[k][b])) << k << "," << b;
    }
  }
  // Hiding has to put back the bytes saved when the arrow was drawn, so the comparison covers the
  // whole screen and not just the arrow's place.
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  EXPECT_EQ(pointer.pointerVisible, 0);
}

TEST_F(PointerTest, MovingRedrawsOnlyTheArrowAndHidingIsHarmlessTwice) {
  dialogtest::fillScreen(3);
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  showPointer(30, 40);
  movePointer(3, 6);
  EXPECT_EQ(pointer.pointerX, 33);
  EXPECT_EQ(pointer.pointerY, 46);
  // If the background were saved again before the old arrow was removed, the arrow at 33,46 would
  // stay behind and the comparison after hiding would fail.
  showPointer(50, 60);  // shown again: the old arrow goes first
  hidePointer();
  hidePointer();
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
  movePointer(-3, 0);  // hidden: only the position changes
  EXPECT_EQ(pointer.pointerX, 47);
  EXPECT_EQ(std::memcmp(platform::screen, before, sizeof before), 0);
}

// Regions read top, left, bottom, right, with lines in pixels and columns in bytes. The line is
// clamped first and made even afterwards, by rounding up: 150 is cut to the bottom at 101 and then
// becomes 102. A clip larger than the screen is itself held to 77,188, the last place where the
// whole arrow fits.
TEST_F(PointerTest, ClampingKeepsThePointerInItsClipOnEvenLines) {
  struct Case {
    Region clip;
    int16_t x, y;
    int16_t wantX, wantY;
  } cases[] = {
      {{0, 0, 188, 77}, -5, -5, 0, 0},       {{0, 0, 188, 77}, 200, 300, 77, 188}, {{20, 10, 100, 40}, 5, 7, 10, 20},
      {{20, 10, 100, 40}, 30, 51, 30, 52},    // an odd line goes down to the even one
      {{21, 10, 101, 40}, 30, 0, 30, 22},     // an odd top rounds up too
      {{20, 10, 101, 40}, 30, 150, 30, 102},  // past an odd bottom by one
      {{0, 0, 300, 300}, 100, 250, 77, 188},  // the whole-screen region of the trader
  };
  for (const Case& c : cases) {
    setPointerClip(c.clip);
    showPointer(c.x, c.y);
    EXPECT_EQ(pointer.pointerX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(pointer.pointerY, c.wantY) << c.x << "," << c.y;
    hidePointer();
  }
}

// One keypad key as the timer tick captures it, then one poll.
int16_t pollKey(uint16_t key) {
  // Stands in for the timer's capture. The low byte holds the character and the high byte the scan
  // code, so 72 << 8 is the up arrow with no character.
  timer.lastKey = key;
  timer.keyReady = 1;
  return pollPointer(1, 0);
}

// The letters H, K, M and P have the same values as the scan codes of the four arrows (72, 75, 77
// and 80) and move the arrow too. G equals 71, the scan code of a diagonal, yet it counts as a
// press: the diagonals move only as digits or as bare scan codes.
TEST_F(PointerTest, KeypadKeysMoveByThreeColumnsAndSixLines) {
  useDevice(&pointer.useKeypad);
  struct Case {
    uint16_t key;
    int dx, dy, button;
  } cases[] = {
      {'7', -3, -6, 0},
      {'8', 0, -6, 0},
      {'9', 3, -6, 0},
      {'4', -3, 0, 0},
      {'6', 3, 0, 0},
      {'1', -3, 6, 0},
      {'2', 0, 6, 0},
      {'3', 3, 6, 0},
      {72 << 8, 0, -6, 0},
      {75 << 8, -3, 0, 0},
      {77 << 8, 3, 0, 0},
      {80 << 8, 0, 6, 0},
      {'H', 0, -6, 0},
      {'K', -3, 0, 0},
      {'M', 3, 0, 0},
      {'P', 0, 6, 0},
      {'5', 0, 0, 1},
      {'x', 0, 0, 1},
      {13, 0, 0, 1},
      {'G', 0, 0, 1},
      // Num Lock off: the keypad's diagonals give bare scan codes.
      {71 << 8, -3, -6, 0},
      {73 << 8, 3, -6, 0},
      {79 << 8, -3, 6, 0},
      {81 << 8, 3, 6, 0},
      {76 << 8, 0, 0, 1},
  };
  for (const Case& c : cases) {
    showPointer(40, 100);
    int16_t button = pollKey(c.key);
    EXPECT_EQ(pointer.pointerX - 40, c.dx) << "key " << c.key;
    EXPECT_EQ(pointer.pointerY - 100, c.dy) << "key " << c.key;
    EXPECT_EQ(button, c.button) << "key " << c.key;
    EXPECT_EQ(timer.keyReady, 0);
    // Several press cases follow one another, and each expects 1 at once. A repeat still armed
    // from the case before could hold that answer back.
    pointer.repeatArmed = 0;
  }
}

// Mouse and stick lose every other horizontal step, but keys skip that alternation: four keys of 3
// columns go from 40 to 52.
TEST_F(PointerTest, EveryKeyMovesEvenWhereTheStickWouldPause) {
  useDevice(&pointer.useKeypad);
  showPointer(40, 100);
  for (int i = 0; i < 4; ++i) pollKey('6');
  EXPECT_EQ(pointer.pointerX, 52);  // 12 pixels a key
  EXPECT_EQ(pollPointer(1, 0), 0);  // no key: nothing
  EXPECT_EQ(pointer.pointerX, 52);
}

// Bit 0x20 of the keyboard flags is Num Lock. Each key that arrives without a character flips it,
// and numLockHooked goes to 1 with the first such flip.
TEST_F(PointerTest, KeysWithoutACharacterToggleNumLockAndTheExitRestoresIt) {
  useDevice(&pointer.useKeypad);
  showPointer(40, 100);
  EXPECT_TRUE(platform::keyboardFlags() & 0x20);
  pollKey('8');  // a character: Num Lock untouched
  EXPECT_TRUE(platform::keyboardFlags() & 0x20);
  EXPECT_EQ(pointer.numLockHooked, 0);
  pollKey(72 << 8);
  EXPECT_FALSE(platform::keyboardFlags() & 0x20);
  EXPECT_EQ(pointer.numLockHooked, 1);
  pollKey(80 << 8);
  EXPECT_TRUE(platform::keyboardFlags() & 0x20);
  // The third flip leaves Num Lock off. After an even number it would be on already, and the check
  // below could not tell a restoring exit from one that does nothing.
  pollKey(77 << 8);
  EXPECT_FALSE(platform::keyboardFlags() & 0x20);
  platform::runExitRoutines();  // the exit puts it back on
  EXPECT_TRUE(platform::keyboardFlags() & 0x20);
}

TEST_F(PointerTest, KeypadKeysCapturedByTheTimerReachThePointer) {
  useDevice(&pointer.useKeypad);
  showPointer(40, 100);
  platform::headless::pressKey("kp6");
  // The ticks have to run between the key and the poll, since it is the timer that moves the key
  // into lastKey and sets keyReady, the place the poll takes it from.
  platform::headless::advanceTicks(2);
  EXPECT_EQ(timer.keyReady, 1);
  EXPECT_EQ(pollPointer(1, 0), 0);
  EXPECT_EQ(pointer.pointerX, 43);
  platform::headless::pressKey("kp5");
  platform::headless::advanceTicks(2);
  EXPECT_EQ(pollPointer(1, 0), 1);
}

// The counts are divided by 20, cutting towards zero, and each whole step is 3 columns: -45 makes
// two steps, so -6. Once a step is made the accumulator is emptied, and the 5 counts over are
// lost. Below one step, as with 19, the counts are kept for the next poll.
TEST_F(PointerTest, MouseCountsMoveOnlyInWholeStepsOfTwentyAndLoseTheRemainder) {
  useDevice(&pointer.useMouse);
  struct Case {
    int16_t counts;
    int16_t wantStep;  // byte columns moved on the first poll
    int16_t wantLeft;  // counts left in the accumulator
  } cases[] = {
      {19, 0, 19}, {20, 3, 0}, {39, 3, 0}, {40, 6, 0}, {59, 6, 0}, {-19, 0, -19}, {-20, -3, 0}, {-45, -6, 0},
  };
  for (const Case& c : cases) {
    showPointer(40, 100);
    pointer.mouseAccX = pointer.mouseAccY = 0;
    // A horizontal step flips this phase and every second one is dropped, so without the reset a
    // case that follows a moving one would see no movement.
    pointer.xStepPhase = 0;
    platform::headless::moveMouse(c.counts, 0);
    pollPointer(1, 0);
    EXPECT_EQ(pointer.pointerX - 40, c.wantStep) << c.counts;
    EXPECT_EQ(pointer.mouseAccX, c.wantLeft) << c.counts;
  }
}

TEST_F(PointerTest, SmallMouseMotionsAddUpAcrossPolls) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  platform::headless::moveMouse(12, 0);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 40);
  platform::headless::moveMouse(12, 0);
  // The first poll made no step and so left the phase alone. Had it flipped there, this step would
  // be the one dropped and the arrow would still be at 40.
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 43);
  EXPECT_EQ(pointer.mouseAccX, 0);  // 24 counts made one step; the 4 over are gone
}

TEST_F(PointerTest, EveryOtherHorizontalMouseStepIsLostButVerticalStepsAreNot) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  // The columns go 43, 43, 46, 46 while the lines go 106, 112, 118, 124: the phase holds back only
  // the horizontal half of a step.
  for (int i = 0; i < 4; ++i) {
    platform::headless::moveMouse(20, 20);
    pollPointer(1, 0);
  }
  EXPECT_EQ(pointer.pointerX, 46);   // two of the four horizontal steps
  EXPECT_EQ(pointer.pointerY, 124);  // four steps of 6 lines
  platform::headless::moveMouse(0, -20);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerY, 118);  // -7, rounded up to the even line
}

TEST_F(PointerTest, MouseLeftButtonIsTheButton) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  EXPECT_EQ(pollPointer(1, 0), 0);
  platform::headless::setMouseButton(true);
  EXPECT_EQ(pollPointer(1, 0), 1);
}

TEST_F(PointerTest, StickOutsideTheDeadZoneMovesRightOnEveryOtherPoll) {
  useDevice(&pointer.useJoystick);
  // The stick is judged against its calibrated centre and dead zone, so this has to come before
  // the first poll.
  dialogtest::calibrateStickAtCentre();
  showPointer(40, 100);
  platform::headless::setStick(0.1f, 0.1f);  // inside the dead zone
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 40);
  EXPECT_EQ(pointer.pointerY, 100);
  platform::headless::setStick(1, 0);
  int16_t seen[4];
  for (int16_t& x : seen) {
    pollPointer(1, 0);
    x = pointer.pointerX;
  }
  EXPECT_EQ(seen[0], 43);
  EXPECT_EQ(seen[1], 43);
  EXPECT_EQ(seen[2], 46);
  EXPECT_EQ(seen[3], 46);
  // Two polls make 12 lines, from 100 to 88. The column stays at 46 because the stick is centred
  // sideways.
  platform::headless::setStick(0, -1);
  pollPointer(1, 0);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerY, 88);  // up 6 lines on every poll
  EXPECT_EQ(pointer.pointerX, 46);
  platform::headless::setStick(0, 0);
  platform::headless::setFire(true);
  EXPECT_EQ(pollPointer(1, 0), 1);
}

TEST_F(PointerTest, HeldButtonInSinglePollModeRepeatsAfterEighteenTicks) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  platform::headless::setMouseButton(true);
  // The clock is read before the first press, which sets the repeat's deadline 18 ticks ahead. The
  // button repeats only once the clock is past it: at start + 18 the answer is still 0, at start +
  // 19 it is 1.
  uint32_t start = readClock();
  EXPECT_EQ(pollPointer(1, 0), 1);
  EXPECT_EQ(pollPointer(1, 0), 0);
  while (readClock() - start < 18) {
    EXPECT_EQ(pollPointer(1, 0), 0) << "clock " << readClock() - start;
    // These polls do not wait, so the pump is what lets the clock move on.
    platform::pump();
  }
  EXPECT_EQ(pollPointer(1, 0), 0);  // 18 ticks on: not past the deadline yet
  while (readClock() - start < 19) platform::pump();
  EXPECT_EQ(pollPointer(1, 0), 1);
  EXPECT_EQ(pollPointer(1, 0), 1);  // then on every poll
  platform::headless::setMouseButton(false);
  EXPECT_EQ(pollPointer(1, 0), 0);  // released: the repeat is disarmed
  EXPECT_EQ(pointer.repeatArmed, 0);
  platform::headless::setMouseButton(true);
  EXPECT_EQ(pollPointer(1, 0), 1);  // a new press reports at once
  EXPECT_EQ(pollPointer(1, 0), 0);
}

// The wait argument is 1 and the button is down, yet both polls return 0 without using any machine
// time: the hidden and inactive checks come before the waiting.
TEST_F(PointerTest, HiddenOrInactivePointerAnswersNothingAtOnce) {
  useDevice(&pointer.useMouse);
  platform::headless::setMouseButton(true);
  uint64_t before = platform::elapsedClocks();
  EXPECT_EQ(pollPointer(1, 1), 0);  // hidden
  showPointer(40, 100);
  EXPECT_EQ(pollPointer(0, 1), 0);  // inactive
  EXPECT_EQ(platform::elapsedClocks(), before);
  // An inactive poll also disarms the repeat, so a hold from before the pause does not carry on
  // when the pointer is active again.
  pointer.repeatArmed = 1;
  EXPECT_EQ(pollPointer(0, 0), 0);
  EXPECT_EQ(pointer.repeatArmed, 0);
}

TEST_F(PointerTest, WaitingPollReturnsOnAPressAndZeroWhenQuitEndsTheWait) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  // The 40 counts are two steps taken in one poll, so the phase lets both through and the arrow
  // ends at 46. The waiting poll keeps following the mouse until the button goes down.
  platform::headless::loadScriptText("mouse 40 0\nwait 3\nbutton down\n");
  EXPECT_EQ(pollPointer(1, 1), 1);
  EXPECT_EQ(pointer.pointerX, 46);
  // With the button still down the second wait could end on a press instead of on the quit.
  platform::headless::setMouseButton(false);
  platform::headless::loadScriptText("wait 2\nquit\n");  // the script ends: a quit request
  EXPECT_EQ(pollPointer(1, 1), 0);
  EXPECT_EQ(quitFlag, 1);
}

TEST_F(PointerTest, PollingWithAForeignClockIsFatal) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  static uint32_t foreign = 0;
  // The statement runs in a child process, so the swapped clock and the exit do not reach the
  // tests that follow.
  EXPECT_EXIT(
      {
        timer.clockSource = &foreign;
        platform::headless::setMouseButton(true);
        pollPointer(1, 0);
      },
      ::testing::ExitedWithCode(1), "Assertion failed: file pointer, line");
}

// Both keys are queued before the call and have to be thrown away. Only z, which the script
// presses during the wait, may be returned. The last argument of rowText is the final column,
// inclusive: 23 characters fill columns 0 to 22.
TEST_F(PointerTest, HitAKeyDropsWaitingKeysAndReturnsTheNextOne) {
  platform::headless::pressKey("a");
  platform::headless::pressKey("b");
  platform::headless::loadScriptText("key z\n");
  setTextCursor(3, 0);
  EXPECT_EQ(hitAKey(), 'z');
  EXPECT_EQ(dialogtest::rowText(3, 0, 22), " Hit a key to continue.");
}

// ---------------------------------------------------------------------------
// The device menu.

class DeviceMenuTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // With no device chosen, the next poll runs the menu before anything else, even when it is
    // called as inactive. The cursor is set to the top left so that the tests can look for the
    // menu's lines on fixed rows.
    pointer.deviceChosen = 0;
    setTextCursor(0, 0);
  }
};

TEST_F(DeviceMenuTest, FirstPollShowsTheMenuAndTheKeyboardChoiceExplainsTheKeypad) {
  platform::headless::loadScriptText("type 1\nkey enter\nkey space\n");
  EXPECT_EQ(pollPointer(0, 0), 0);
  EXPECT_EQ(pointer.deviceChosen, 1);
  EXPECT_EQ(pointer.useKeypad, 1);
  EXPECT_EQ(pointer.useJoystick, 0);
  EXPECT_EQ(pointer.useMouse, 0);
  EXPECT_EQ(dialogtest::rowText(0, 0, 34), " * Pointing device Selection Menu *");
  EXPECT_EQ(dialogtest::rowText(1, 0, 22), "            Version 1.1");
  EXPECT_EQ(dialogtest::rowText(3, 0, 23), " 1) Keyboard cursor keys");
  EXPECT_EQ(dialogtest::rowText(4, 0, 11), " 2) Joystick");
  EXPECT_EQ(dialogtest::rowText(5, 0, 8), " 3) Mouse");
  EXPECT_EQ(dialogtest::rowText(7, 0, 10), "Selection? ");
  std::string text = dialogtest::screenText();
  EXPECT_NE(text.find("To use the keyboard to move the cursor"), std::string::npos);
  EXPECT_NE(text.find("simply use the numeric keypad! Use the"), std::string::npos);
  EXPECT_NE(text.find("  5  key to emulate a button press!"), std::string::npos);
  EXPECT_NE(text.find(" Hit a key to continue."), std::string::npos);
  // Later polls do not show it again.
  platform::headless::loadScriptText("");
  // The script is empty now, so a menu shown again would get no answer.
  EXPECT_EQ(pollPointer(0, 0), 0);
}

TEST_F(DeviceMenuTest, AnswerThatIsNoNumberShowsTheMenuAgainAndWaits) {
  platform::headless::loadScriptText("type abc\nkey enter\nsettle\ntype 3\nkey enter\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useMouse, 1);
  EXPECT_EQ(pointer.useKeypad, 0);
  std::string text = dialogtest::screenText();
  size_t first = text.find("Pointing device Selection Menu");
  ASSERT_NE(first, std::string::npos);
  // The menu is printed again below the first one without clearing the screen, so a second copy of
  // its title can be found after the first.
  EXPECT_NE(text.find("Pointing device Selection Menu", first + 1), std::string::npos);
  EXPECT_NE(text.find("Mouse driver found!"), std::string::npos);
}

TEST_F(DeviceMenuTest, WithoutAMouseDriverTheMouseIsNotOfferedAndCannotBeChosen) {
  platform::headless::setMouseConnected(false);
  // Both 3 and 7 have to be refused for the script's 1 to be read as the choice; the last key
  // leaves the keypad's explanation.
  platform::headless::loadScriptText("type 3\nkey enter\ntype 7\nkey enter\ntype 1\nkey enter\nkey x\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useKeypad, 1);
  EXPECT_EQ(pointer.useMouse, 0);
  std::string text = dialogtest::screenText();
  EXPECT_EQ(text.find(" 3) Mouse"), std::string::npos);
  EXPECT_NE(text.find("Mouse driver not found!"), std::string::npos);
}

TEST_F(DeviceMenuTest, JoystickIsCalibratedAtItsCentre) {
  platform::headless::loadScriptText("type 2\nkey enter\ntype yes\nkey enter\nkey space\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useJoystick, 1);
  EXPECT_EQ(pointer.useMouse, 0);
  EXPECT_EQ(pointer.joystickState.calibrated, 1);
  // The first delay at which the centred stick reads below 125 on both axes.
  uint16_t d = uint16_t(pointer.sampleDelay);
  platform::GamePortReading atD = platform::readGamePort(d);
  platform::GamePortReading before = platform::readGamePort(uint16_t(d - 1));
  EXPECT_LT(atD.axis[0], 125);
  EXPECT_GE(before.axis[0], 125);
  EXPECT_EQ(pointer.joystickState.centreX, atD.axis[0]);
  EXPECT_EQ(pointer.joystickState.centreY, atD.axis[1]);
  // This is a whole-number division: a centre of 124 gives a dead zone of 24, and a centre below 5
  // gives 0, which counts as a failed calibration.
  EXPECT_EQ(pointer.joystickState.deadZone, pointer.joystickState.centreX / 5);
  std::string text = dialogtest::screenText();
  EXPECT_NE(text.find("Do you have and want to use a joystick?"), std::string::npos);
  EXPECT_NE(text.find("Ok - now calibrating joystick!"), std::string::npos);
  char line[64];
  std::snprintf(line, sizeof line, "Joystick calibrated at %x", d);
  EXPECT_NE(text.find(line), std::string::npos);
  std::snprintf(line, sizeof line, "Center points at: %i %i", pointer.joystickState.centreX,
                pointer.joystickState.centreY);
  EXPECT_NE(text.find(line), std::string::npos);
}

TEST_F(DeviceMenuTest, DecliningTheJoystickGoesBackToTheMenu) {
  platform::headless::loadScriptText("type 2\nkey enter\ntype no\nkey enter\ntype 1\nkey enter\nkey x\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useJoystick, 0);
  EXPECT_EQ(pointer.useKeypad, 1);
  EXPECT_EQ(pointer.joystickState.calibrated, 0);
}

// The screen's text at the moment the script reaches "look".
std::string looked;
// The poll returns only when the whole menu is done, so text from the middle of it has to be
// copied while the script runs. The copy outlasts a test: a script that never reached its look
// would leave the text of an earlier one.
void lookAtScreen(const std::string&) { looked = dialogtest::screenText(); }

TEST_F(DeviceMenuTest, PressedButtonFailsTheCalibrationWithAdviceAndTheQuestionComesAgain) {
  platform::headless::addScriptCommand("look", lookAtScreen);
  platform::headless::setFire(true);
  // The first space starts the calibration, which fails on the held button. The button is released
  // only after the look, and the next space leaves the advice. The answer after it goes to the
  // joystick question, not to the menu.
  platform::headless::loadScriptText(
      "type 2\nkey enter\ntype y\nkey enter\nkey space\nsettle\nlook\n"
      "fire up\nkey space\ntype Y\nkey enter\nkey space\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useJoystick, 1);
  EXPECT_EQ(pointer.joystickState.calibrated, 1);
  for (const char* line :
       {"Joystick buttons are not responding!", "Drat! I was unable to calibrate it.",
        "Be sure it's plugged into port #1,", "centered and you are not touching it.",
        "Also if your computer has multiple", "speeds, try different speeds!", " Hit a key to continue."}) {
    EXPECT_NE(looked.find(line), std::string::npos) << line;
  }
}

TEST_F(DeviceMenuTest, UnpluggedJoystickIsNotRespondingAndTheMenuComesBackWhenDeclined) {
  platform::headless::addScriptCommand("look", lookAtScreen);
  platform::headless::setJoystickConnected(false);
  // Declining the repeated question leads back to the menu, so the script needs a fresh choice
  // there and a last key for the keypad's explanation.
  platform::headless::loadScriptText(
      "type 2\nkey enter\ntype y\nkey enter\nkey space\nsettle\nlook\nkey space\n"
      "type n\nkey enter\ntype 1\nkey enter\nkey space\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useJoystick, 0);
  EXPECT_EQ(pointer.useKeypad, 1);
  EXPECT_EQ(pointer.joystickState.calibrated, 0);
  EXPECT_NE(looked.find("Joystick #1 is not responding!"), std::string::npos);
  EXPECT_NE(looked.find("Drat! I was unable to calibrate it."), std::string::npos);
}

TEST_F(DeviceMenuTest, StickReadingBelowFiveAtItsCentreHasNoDeadZoneAndFailsWithoutAReport) {
  platform::headless::addScriptCommand("look", lookAtScreen);
  // Hard left and down: the first delay at which both axes read below 125 leaves
  // A-X at 2 or 3, a dead zone of 0.
  platform::headless::setStick(-1, 1);
  // A reading of 2 or 3 divided by 5 gives 0. The stick is centred by the script before the second
  // try, so that one can succeed.
  platform::headless::loadScriptText(
      "type 2\nkey enter\ntype y\nkey enter\nkey space\nsettle\nlook\nkey space\n"
      "stick 0 0\ntype y\nkey enter\nkey space\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useJoystick, 1);
  EXPECT_EQ(pointer.joystickState.calibrated, 1);  // the second try, centred
  EXPECT_NE(looked.find("Drat! I was unable to calibrate it."), std::string::npos);
  EXPECT_EQ(looked.find("Joystick calibrated at"), std::string::npos);
  EXPECT_EQ(looked.find("not responding"), std::string::npos);
}

// The joystick advice fills the screen; the menu that follows must still be
// whole and readable, with its prompt on the screen, not drawn over one row.
TEST_F(DeviceMenuTest, MenuShownAgainAfterTheJoystickAdviceIsWholeAndReadable) {
  platform::headless::addScriptCommand("look", lookAtScreen);
  platform::headless::setJoystickConnected(false);
  // The look comes after the question is declined and before the 1 is typed, so it catches the
  // second menu while it waits at its prompt.
  platform::headless::loadScriptText(
      "type 2\nkey enter\ntype y\nkey enter\nkey space\nsettle\nkey space\n"
      "type n\nkey enter\nsettle\nlook\ntype 1\nkey enter\nkey space\n");
  pollPointer(0, 0);
  EXPECT_EQ(pointer.useKeypad, 1);
  for (const char* line : {" * Pointing device Selection Menu *", "            Version 1.1", " 1) Keyboard cursor keys",
                           " 2) Joystick", " 3) Mouse", "Selection? "}) {
    EXPECT_NE(looked.find(line), std::string::npos) << line;
  }
}

// A quit during a waiting poll sets quitFlag and returns 0, but at the menu it ends the process
// with status 0, so the call has to run in a child process.
TEST_F(DeviceMenuTest, QuitWhileTheMenuWaitsEndsTheProgramCleanly) {
  platform::headless::loadScriptText("quit\n");
  EXPECT_EXIT(pollPointer(0, 0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
