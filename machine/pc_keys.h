// The PC keyboard as the back ends give it to the machine: host keys named by
// their USB HID usage ids (SDL's scan codes and the browser's key codes both map
// to them) become set-1 scan codes with their BIOS characters. Plain code, no
// window system: the desktop and the browser share it.
#pragma once

#include <cstdint>

namespace platform {

// USB HID keyboard usage ids of the keys the game knows.
namespace hid {
enum : int {
  a = 4,
  z = 29,
  digit1 = 30,
  digit9 = 38,
  digit0 = 39,
  enter = 40,
  escape = 41,
  backspace = 42,
  tab = 43,
  space = 44,
  minus = 45,
  equals = 46,
  leftBracket = 47,
  rightBracket = 48,
  backslash = 49,
  semicolon = 51,
  apostrophe = 52,
  grave = 53,
  comma = 54,
  period = 55,
  slash = 56,
  f1 = 58,
  f10 = 67,
  f11 = 68,
  f12 = 69,
  pause = 72,
  insert = 73,
  home = 74,
  pageUp = 75,
  deleteKey = 76,
  end = 77,
  pageDown = 78,
  right = 79,
  left = 80,
  down = 81,
  up = 82,
  numLock = 83,
  kpDivide = 84,
  kpMultiply = 85,
  kpMinus = 86,
  kpPlus = 87,
  kpEnter = 88,
  kp1 = 89,
  kp9 = 97,
  kp0 = 98,
  kpPeriod = 99,
  nonUsBackslash = 100,
};
}  // namespace hid

// Set-1 scan code of a key that types a character (US layout), 0 for others.
uint8_t typingScanCode(int usage);
// The US-layout key of a typed character, for text that comes without a key.
uint8_t scanCodeOfCharacter(char c);

enum class KeyPress {
  taken,    // went into the machine (or means nothing to it): drop any text it makes
  typing,   // a typing key: its character follows as text, with this scan code
  unknown,  // not a key of the PC
};
// A key pressed on the host, with its modifiers, given to the machine: Ctrl-Break
// (Pause, or Ctrl+C), Num Lock, the keypad, the keys that do not type, Ctrl and
// Alt combinations. A typing key is left for its text: *typingScan is its code.
KeyPress pressPcKey(int usage, bool shift, bool ctrl, bool alt, bool repeat, uint8_t* typingScan);
// Text typed by a key (ASCII only, as the BIOS keyboard has it), after a typing
// key (scan code from pressPcKey) or without one (0).
void typePcText(const char* text, uint8_t typingScan);

}  // namespace platform
