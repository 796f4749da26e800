// The pointer arrow, drawn straight into screen memory over a save-under, and
// the three pointing devices behind pollPointer: keypad, joystick and mouse.
#include "input/pointer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "clock/timer.h"
#include "core/program.h"
#include "core/reset.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "machine/machine.h"

PointerState pointer;

namespace {
constexpr const char* kSourceName = "pointer";

[[maybe_unused]] const bool registered = registerReset([] { pointer = PointerState{}; });

// Each screen byte under the arrow becomes (screen | or) & ~and.
constexpr uint8_t kArrowOr[kArrowRows][kArrowBytes] = {{0x0C, 0x00, 0x00}, {0x03, 0x00, 0x00}, {0x3C, 0xC0, 0x00},
                                                       {0xCF, 0x30, 0x00}, {0x33, 0xCC, 0x00}, {0x0C, 0xF3, 0xFF},
                                                       {0x03, 0x3C, 0x03}, {0x00, 0xC0, 0x3C}, {0x03, 0xC0, 0x30},
                                                       {0x03, 0x0F, 0x0C}, {0x03, 0x30, 0xFC}, {0x03, 0xC0, 0x00}};
constexpr uint8_t kArrowAnd[kArrowRows][kArrowBytes] = {{0xF0, 0x00, 0x00}, {0xFC, 0x00, 0x00}, {0xC3, 0x00, 0x00},
                                                        {0x30, 0xC0, 0x00}, {0x06, 0x60, 0x00}, {0x03, 0x0C, 0x00},
                                                        {0x00, 0xC3, 0xF8}, {0x00, 0x3F, 0xC0}, {0x00, 0x3F, 0xC0},
                                                        {0x00, 0xF0, 0xF0}, {0x00, 0xC0, 0x00}, {0x00, 0x00, 0x00}};

constexpr int kMouseDivisor = 20;
constexpr int kStepColumns = 3;
constexpr int kStepLines = 6;
constexpr uint32_t kRepeatDelay = 18;  // clock ticks before a held button repeats
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint8_t kButtonBits = 0xF0;  // game port buttons, 0 = pressed
constexpr int kLineCapacity = 80;
constexpr int16_t kLastTextRow = 24;
constexpr int16_t kMenuRows = 8;  // its lines with the mouse offered, and the answer below them

// Screen memory offset of arrow row k at the current position: the arrow's
// first row is the even line of pointerY's pair.
int arrowRowOffset(int k) { return screenOffset(pointer.pointerY / 2 * 2 + k, pointer.pointerX); }

// A pointer position never leaves the screen, whatever the clip held.
bool rowOnScreen(int offset) { return offset >= 0 && offset + kArrowBytes <= platform::kScreenBytes; }

uint32_t checkedClock() {
  GAME_ASSERT(clockIsValid());
  return readClock();
}

// Clock values are compared as signed 32-bit numbers, so a wrap does not stall.
bool clockIsPast(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) > 0; }

// Text drawn at the cursor is told too: no box shows it, so no dialog tells it.
void drawAndTell(const char* text) {
  drawText(text);
  platform::narrateText(text);
}

// ---------------------------------------------------------------------------
// Console input of the menu and the joystick question.

// One typed line read with a scanf format of one conversion; false when the
// line does not hold it.
template <typename T>
bool readAnswer(const char* format, T* answer) {
  char line[kLineCapacity];
  platform::consoleReadLine(line, sizeof line);
  return std::sscanf(line, format, answer) == 1;
}

// ---------------------------------------------------------------------------
// The joystick.

void readJoystick(uint16_t delay) {
  if (delay != 0) pointer.sampleDelay = int16_t(delay);
  platform::GamePortReading reading = platform::readGamePort(uint16_t(pointer.sampleDelay));
  pointer.joystickState.axisAX = reading.axis[0];
  pointer.joystickState.axisAY = reading.axis[1];
  pointer.joystickState.axisBX = reading.axis[2];
  pointer.joystickState.axisBY = reading.axis[3];
  pointer.joystickState.portByte = reading.portByte;
}

int16_t calibrateJoystick() {
  // The slowest sampling pace at which a centred stick still reads below 125
  // leaves room on both sides of the centre.
  uint32_t found = 0;
  for (uint32_t d = 1; d <= 65534; ++d) {
    readJoystick(uint16_t(d));
    if (pointer.joystickState.axisAX < 125 && pointer.joystickState.axisAY < 125) {
      found = d;
      break;
    }
  }
  if (found == 0) {
    platform::consoleWrite("\nJoystick #1 is not responding!\n");
    return 0;
  }
  pointer.joystickState.centreX = pointer.joystickState.axisAX;
  pointer.joystickState.centreY = pointer.joystickState.axisAY;
  pointer.joystickState.deadZone = int16_t(pointer.joystickState.centreX / 5);
  if (pointer.joystickState.deadZone == 0) return 0;
  platform::consolePrintf("Joystick calibrated at %x\n", unsigned(found));
  platform::consolePrintf("Center points at: %i %i\n", pointer.joystickState.centreX, pointer.joystickState.centreY);
  if ((pointer.joystickState.portByte & kButtonBits) != kButtonBits) {
    platform::consoleWrite("\nJoystick buttons are not responding!\n");
    return 0;
  }
  return 1;
}

int16_t askForJoystick() {
  pointer.joystickState.calibrated = 0;
  for (;;) {
    platform::consoleWrite("Do you have and want to use a joystick?\n");
    char word[kLineCapacity];
    if (!readAnswer("%79s", word)) continue;  // an empty line answers nothing: ask again
    if (word[0] != 'y' && word[0] != 'Y') return 0;
    platform::consoleWrite("Be sure your joystick is installed\nin port 1 and is centered.\n");
    platform::consoleWrite("Hit a key when you are\n");
    platform::consoleWrite("ready for me to calibrate it!\n");
    platform::dosReadKey();
    platform::consoleWrite("Ok - now calibrating joystick!\n");
    pointer.joystickState.calibrated = calibrateJoystick();
    if (pointer.joystickState.calibrated) return 1;
    platform::consoleWrite("\n\nDrat! I was unable to calibrate it.\n");
    platform::consoleWrite("Be sure it's plugged into port #1,\n");
    platform::consoleWrite("centered and you are not touching it.\n\n");
    platform::consoleWrite("Also if your computer has multiple\n");
    platform::consoleWrite("speeds, try different speeds!\n");
    hitAKey();
  }
}

// ---------------------------------------------------------------------------
// The device menu, run by the first pollPointer.

void chooseDevice() {
  pointer.deviceChosen = 1;
  do {
    bool mousePresent = platform::mouseDriverPresent();
    pointer.useMouse = mousePresent ? 1 : 0;
    pointer.useKeypad = 0;
    pointer.useJoystick = 0;
    // The menu's text does not scroll: shown again low on a full screen (after
    // the joystick advice) it would pile onto the last row with its prompt
    // below the screen, so it starts afresh at the top instead.
    int16_t row, column;
    getTextCursor(&row, &column);
    if (row > kLastTextRow - (mousePresent ? kMenuRows : kMenuRows - 1)) {
      clearScreen(0);
      setTextCursor(0, 0);
    }
    drawAndTell(" * Pointing device Selection Menu *");
    drawAndTell("            Version 1.1\n");
    drawAndTell(" 1) Keyboard cursor keys");
    drawAndTell(" 2) Joystick");
    if (mousePresent) drawAndTell(" 3) Mouse");
    drawAndTell("\nSelection? ");
    int choice = 0;
    if (!readAnswer("%d", &choice)) choice = 0;  // not a number: the menu comes again
    switch (choice) {
      case 1:
        platform::consoleWrite("To use the keyboard to move the cursor\n");
        platform::consoleWrite("simply use the numeric keypad! Use the\n");
        platform::consoleWrite("  5  key to emulate a button press!\n\n");
        hitAKey();
        pointer.useKeypad = 1;
        pointer.useMouse = 0;
        break;
      case 2:
        pointer.useMouse = 0;
        pointer.useJoystick = askForJoystick();
        break;
      case 3: platform::consoleWrite(mousePresent ? "Mouse driver found!\n" : "Mouse driver not found!\n"); break;
      default: pointer.useMouse = 0; break;
    }
  } while (!pointer.useKeypad && !pointer.useJoystick && !pointer.useMouse);
  if (pointer.useMouse) platform::setMouseInUse(true);
}

// ---------------------------------------------------------------------------
// One reading of the chosen device.

struct DeviceReading {
  int16_t button = 0;
  int dx = 0, dy = 0;  // the mouse gives whole steps, the others -1, 0 or +1
};

// The mouse: counts collect until they make a step of 20; the remainder of a
// step is dropped.
int mouseStep(int16_t* accumulator) {
  if (std::abs(int(*accumulator)) < kMouseDivisor) return 0;
  int step = *accumulator / kMouseDivisor;
  *accumulator = 0;
  return step;
}

// The direct pointer: the arrow goes where the host mouse is, on its byte
// column and even line, kept inside the clip.
void followMousePlace() {
  int16_t x = 0, y = 0;
  if (!platform::mousePlace(&x, &y)) return;
  int column = std::clamp(x / 4, int(pointer.pointerClip.left), int(pointer.pointerClip.right));
  int line = std::clamp(y / 2 * 2, int(pointer.pointerClip.top), int(pointer.pointerClip.bottom) / 2 * 2);
  if (column != pointer.pointerX || line != pointer.pointerY) {
    movePointer(int16_t(column - pointer.pointerX), int16_t(line - pointer.pointerY));
  }
}

void readMouse(DeviceReading* reading) {
  int16_t countX = 0, countY = 0;
  platform::mouseMotion(&countX, &countY);
  if (platform::directMouse()) {
    followMousePlace();
    reading->button = int16_t(platform::mouseButtons() & 1);
    return;
  }
  pointer.mouseAccX = int16_t(pointer.mouseAccX + countX);
  pointer.mouseAccY = int16_t(pointer.mouseAccY + countY);
  reading->button = int16_t(platform::mouseButtons() & 1);
  reading->dx = mouseStep(&pointer.mouseAccX);
  reading->dy = mouseStep(&pointer.mouseAccY);
}

int stickDirection(uint8_t axis, int16_t centre, int16_t deadZone) {
  if (axis > centre + deadZone) return 1;
  if (axis < centre - deadZone) return -1;
  return 0;
}

void readStick(DeviceReading* reading) {
  readJoystick(0);
  reading->button = (pointer.joystickState.portByte & kButtonBits) != kButtonBits ? 1 : 0;
  reading->dx =
      stickDirection(pointer.joystickState.axisAX, pointer.joystickState.centreX, pointer.joystickState.deadZone);
  reading->dy =
      stickDirection(pointer.joystickState.axisAY, pointer.joystickState.centreY, pointer.joystickState.deadZone);
}

// A key without a character (a keypad key with Num Lock off) flips Num Lock.
void numLockToggle() {
  if (!pointer.numLockHooked) {
    // Runs once more at exit, putting the Num Lock state back in step.
    pointer.numLockHooked = 1;
    platform::atProgramExit(numLockToggle);
  }
  uint8_t flags = platform::keyboardFlags();
  flags = pointer.numLockPhase ? uint8_t(flags & ~kNumLockBit) : uint8_t(flags | kNumLockBit);
  platform::setKeyboardFlags(flags);
  pointer.numLockPhase = pointer.numLockPhase ? 0 : 1;
}

// The key captured by the timer tick: its character, or its scan code for a key
// without one (which also flips Num Lock).
uint8_t takeKeypadKey(bool* scanCodeOnly) {
  while (!timer.keyReady && !quitFlag) {
    platform::dosKeyWaiting();
    platform::waitingForInput();
    platform::pump();
  }
  uint16_t key = timer.lastKey;
  uint8_t result = uint8_t(key & 0xFF);
  *scanCodeOnly = result == 0;
  if (*scanCodeOnly) {
    result = uint8_t(key >> 8);
    numLockToggle();
  }
  timer.keyReady = 0;
  return result;
}

void readKeypad(DeviceReading* reading) {
  // The console test runs the machine on, as every device read does, so that a
  // caller polling in a loop never spins without the timer capturing keys.
  platform::dosKeyWaiting();
  if (!timer.keyReady) return;
  bool scanCodeOnly = false;
  uint8_t key = takeKeypadKey(&scanCodeOnly);
  pointer.xStepPhase = 0;
  int dx = 0, dy = 0;
  switch (key) {
    case '7':
      dx = -1;
      dy = -1;
      break;
    case '8':
    case 72: dy = -1; break;
    case '9':
      dx = 1;
      dy = -1;
      break;
    case '4':
    case 75: dx = -1; break;
    case '6':
    case 77: dx = 1; break;
    case '1':
      dx = -1;
      dy = 1;
      break;
    case '2':
    case 80: dy = 1; break;
    case '3':
      dx = 1;
      dy = 1;
      break;
    default:
      // With Num Lock off the keypad's diagonals come as bare scan codes (Home,
      // PgUp, End, PgDn); they move like their digits instead of clicking.
      if (scanCodeOnly && key == 71) {
        dx = -1;
        dy = -1;
        break;
      }
      if (scanCodeOnly && key == 73) {
        dx = 1;
        dy = -1;
        break;
      }
      if (scanCodeOnly && key == 79) {
        dx = -1;
        dy = 1;
        break;
      }
      if (scanCodeOnly && key == 81) {
        dx = 1;
        dy = 1;
        break;
      }
      reading->button = 1;
      break;
  }
  reading->dx = dx;
  reading->dy = dy;
}

// waiting: the caller waits for the player. A held mouse or joystick button
// answers such a poll at once, and the caller's loop comes straight back for the
// next press: the reading itself is then the wait for the player's next input.
// (A keypad key is one press; the keypad waits for the next in the tick wait.)
int16_t pollOnce(bool waiting) {
  DeviceReading reading;
  if (pointer.useMouse) {
    if (waiting) platform::waitingForInput();
    readMouse(&reading);
  } else if (pointer.useJoystick) {
    if (waiting) platform::waitingForInput();
    readStick(&reading);
  } else if (pointer.useKeypad) {
    readKeypad(&reading);
  }
  if (reading.dx != 0 || reading.dy != 0) {
    // Horizontal steps come on every other moving poll only.
    int stepX = pointer.xStepPhase == 0 ? kStepColumns * reading.dx : 0;
    if (--pointer.xStepPhase < 0) pointer.xStepPhase = 1;
    // An upward step of -7 rounds up to 6 lines, as the downward 6 does.
    int stepY = kStepLines * reading.dy - (reading.dy < 0 ? 1 : 0);
    movePointer(int16_t(stepX), int16_t(stepY));
  }
  return reading.button;
}

void waitOneClockTick() {
  uint32_t start = checkedClock();
  while (checkedClock() == start && !quitFlag) {
    platform::dosKeyWaiting();
    waitingForPlayer();
    platform::pump();
  }
}

}  // namespace

namespace {

void savePointerUnder() {
  for (int k = 0; k < kArrowRows; ++k) {
    int offset = arrowRowOffset(k);
    if (!rowOnScreen(offset)) continue;
    for (int b = 0; b < kArrowBytes; ++b) pointer.saveUnder[k][b] = platform::screen[offset + b];
  }
}

void restorePointerUnder() {
  for (int k = 0; k < kArrowRows; ++k) {
    int offset = arrowRowOffset(k);
    if (!rowOnScreen(offset)) continue;
    for (int b = 0; b < kArrowBytes; ++b) platform::screen[offset + b] = pointer.saveUnder[k][b];
  }
}

void drawPointerArrow() {
  for (int k = 0; k < kArrowRows; ++k) {
    int offset = arrowRowOffset(k);
    if (!rowOnScreen(offset)) continue;
    for (int b = 0; b < kArrowBytes; ++b) {
      uint8_t& cell = platform::screen[offset + b];
      cell = uint8_t((cell | kArrowOr[k][b]) & ~kArrowAnd[k][b]);
    }
  }
}

void clampPointer() {
  if (pointer.pointerX < pointer.pointerClip.left) pointer.pointerX = pointer.pointerClip.left;
  if (pointer.pointerX > pointer.pointerClip.right) pointer.pointerX = pointer.pointerClip.right;
  if (pointer.pointerY < pointer.pointerClip.top) pointer.pointerY = pointer.pointerClip.top;
  if (pointer.pointerY > pointer.pointerClip.bottom) pointer.pointerY = pointer.pointerClip.bottom;
  // An odd line goes to the next even one (it may pass an odd clip bottom by one).
  pointer.pointerY = int16_t((pointer.pointerY + 1) / 2 * 2);
}

}  // namespace

void showPointer(int16_t x, int16_t y) {
  if (pointer.pointerVisible) hidePointer();
  pointer.pointerVisible = 1;
  pointer.pointerX = x;
  pointer.pointerY = y;
  clampPointer();
  savePointerUnder();
  drawPointerArrow();
}

void hidePointer() {
  if (pointer.pointerVisible) restorePointerUnder();
  pointer.pointerVisible = 0;
}

void movePointer(int16_t dx, int16_t dy) {
  if (pointer.pointerVisible) restorePointerUnder();
  pointer.pointerX = int16_t(pointer.pointerX + dx);
  pointer.pointerY = int16_t(pointer.pointerY + dy);
  clampPointer();
  if (pointer.pointerVisible) {
    savePointerUnder();
    drawPointerArrow();
  }
}

int16_t pollPointer(int16_t active, int16_t wait) {
  if (!pointer.deviceChosen) chooseDevice();
  if (!active || !pointer.pointerVisible) {
    pointer.repeatArmed = 0;
    return 0;
  }
  int16_t button = 0;
  for (;;) {
    button = pollOnce(wait != 0);
    if (!wait || button) break;
    waitOneClockTick();
    if (quitFlag) break;
  }
  if (wait) {
    pointer.repeatArmed = 0;
    return button;
  }
  // One poll per pass of the caller's loop: a held button reports once, then
  // again only after a second, then on every poll.
  if (!button) {
    pointer.repeatArmed = 0;
    return 0;
  }
  uint32_t now = checkedClock();
  if (!pointer.repeatArmed) {
    pointer.repeatArmed = 1;
    pointer.repeatDeadline = now + kRepeatDelay;
    return 1;
  }
  return clockIsPast(now, pointer.repeatDeadline) ? 1 : 0;
}

uint8_t hitAKey() {
  while (platform::dosKeyWaiting()) platform::dosReadKey();
  drawAndTell(" Hit a key to continue.");
  return platform::dosReadKey();
}

namespace {
int16_t clampEdge(int16_t value, int16_t highest) {
  if (value < 0) return 0;
  return value > highest ? highest : value;
}
}  // namespace

void setPointerClip(const Region& region) {
  pointer.pointerClip.top = clampEdge(region.top, kClipTopMost);
  pointer.pointerClip.left = clampEdge(region.left, kClipRightMost);
  pointer.pointerClip.bottom = clampEdge(region.bottom, kClipBottomMost);
  pointer.pointerClip.right = clampEdge(region.right, kClipRightMost);
}

int16_t pointInRegion(const Region& region) {
  return region.left <= pointer.pointerX && pointer.pointerX <= region.right && region.top <= pointer.pointerY &&
                 pointer.pointerY <= region.bottom
             ? 1
             : 0;
}
