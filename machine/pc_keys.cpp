/*
 * Turns a key press on the host into keys for the machine, each a scan code paired with a
 * character and handed to pushKey. pressPcKey tries a press in a fixed order: help, the pause,
 * break, Num Lock, the keypad, the keys that do not type, then typing keys with Ctrl or Alt. A
 * plain typing key pushes nothing there; its scan code goes back to the caller, to be given to
 * typePcText with the text the host made of the key.
 */
#include "machine/pc_keys.h"

#include <cstring>

#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"

namespace platform {

namespace {

constexpr uint8_t kNumLockFlag = 0x20;

// Keys that do not type: (scan code, character).
bool namedKey(int usage, bool shift, uint8_t* scan, uint8_t* character) {
  *character = 0;
  // Cases that set only the scan code leave the character 0, which marks a key without one, such
  // as an arrow.
  switch (usage) {
    case hid::enter:
      *scan = 0x1C;
      *character = 13;
      return true;
    case hid::escape:
      *scan = 0x01;
      *character = 27;
      return true;
    case hid::backspace:
      *scan = 0x0E;
      *character = 8;
      return true;
    case hid::tab:
      *scan = 0x0F;
      *character = shift ? 0 : 9;
      return true;
    case hid::up: *scan = 72; return true;
    case hid::left: *scan = 75; return true;
    case hid::right: *scan = 77; return true;
    case hid::down: *scan = 80; return true;
    case hid::home: *scan = 0x47; return true;
    case hid::pageUp: *scan = 0x49; return true;
    case hid::end: *scan = 0x4F; return true;
    case hid::pageDown: *scan = 0x51; return true;
    case hid::insert: *scan = 0x52; return true;
    case hid::deleteKey: *scan = 0x53; return true;
    case hid::f11: *scan = 0x85; return true;
    case hid::f12: *scan = 0x86; return true;
    default:
      // F1 to F10 run without a gap in both numberings, so F10 (67) gives 0x3B + 9 = 0x44; F11 and
      // F12 do not follow on and have their own cases.
      if (usage >= hid::f1 && usage <= hid::f10) {
        *scan = uint8_t(0x3B + (usage - hid::f1));
        return true;
      }
      return false;
  }
}

// The keypad: digits go through the emulated Num Lock; the rest as the BIOS has them.
bool keypadKey(int usage) {
  // Keypad 7 is usage 95, so it pushes digit 1 + (95 - 89) = 7. The 0 comes after the 9 in the
  // usage ids and needs its own case.
  if (usage >= hid::kp1 && usage <= hid::kp9) {
    pushKeypadKey(1 + (usage - hid::kp1));
    return true;
  }
  bool numLock = keyboardFlags() & kNumLockFlag;
  switch (usage) {
    case hid::kp0: pushKeypadKey(0); return true;
    // Without Num Lock this is Del, the same scan code and character 0 as the separate Delete key.
    case hid::kpPeriod: pushKey(0x53, numLock ? '.' : 0); return true;
    case hid::kpEnter: pushKey(0x1C, 13); return true;
    case hid::kpPlus: pushKey(0x4E, '+'); return true;
    case hid::kpMinus: pushKey(0x4A, '-'); return true;
    case hid::kpMultiply: pushKey(0x37, '*'); return true;
    case hid::kpDivide: pushKey(0x35, '/'); return true;
    default: return false;
  }
}

}  // namespace

uint8_t typingScanCode(int usage) {
  if (usage >= hid::digit1 && usage <= hid::digit9) return uint8_t(0x02 + (usage - hid::digit1));
  // In alphabetical order like the usage ids, because scan codes follow the rows of the keyboard
  // instead: C is index 2, 0x2E.
  static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (usage >= hid::a && usage <= hid::z) return kLetters[usage - hid::a];
  switch (usage) {
    case hid::digit0: return 0x0B;
    case hid::minus: return 0x0C;
    case hid::equals: return 0x0D;
    case hid::leftBracket: return 0x1A;
    case hid::rightBracket: return 0x1B;
    case hid::semicolon: return 0x27;
    case hid::apostrophe: return 0x28;
    case hid::grave: return 0x29;
    case hid::backslash: return 0x2B;
    case hid::nonUsBackslash: return 0x56;
    case hid::comma: return 0x33;
    case hid::period: return 0x34;
    case hid::slash: return 0x35;
    case hid::space: return 0x39;
    default: return 0;
  }
}

uint8_t scanCodeOfCharacter(char c) {
  // Each string lists neighbouring keys in scan code order, so a position added to the row's start
  // is the code: 'D' is at index 2 of the third shifted row, 0x1E + 2 = 0x20.
  static const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static const uint8_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
  if (c == ' ') return 0x39;
  for (int row = 0; row < 4; ++row) {
    if (const char* p = std::strchr(kRows[row], c)) return uint8_t(kRowStart[row] + (p - kRows[row]));
    if (const char* p = std::strchr(kShifted[row], c)) return uint8_t(kRowStart[row] + (p - kShifted[row]));
  }
  return 0;
}

KeyPress pressPcKey(int usage, bool shift, bool ctrl, bool alt, bool repeat, uint8_t* typingScan) {
  *typingScan = 0;
  // F1 is the host's help, never a key of the game.
  if (usage == hid::f1) {
    // requestHelp also closes help, so a held F1 would open and close it over and over if repeats
    // counted.
    if (!repeat) requestHelp();
    return KeyPress::taken;
  }
  // While paused a typing key is only a key for the pause: the text it makes
  // must not reach the game after the pause has ended.
  if (gamePaused()) {
    // This comes before the Ctrl+C test, so Ctrl+C during a pause is a plain key and asks for no
    // break. Keys without a typing code, such as Esc and the arrows, go on to the branches below.
    if (uint8_t scan = typingScanCode(usage)) {
      if (!repeat) pushKey(scan, 0);
      return KeyPress::taken;
    }
  }
  constexpr int kLetterC = hid::a + 2;
  // Ctrl+Break arrives as Pause (with or without the Ctrl it needs on a PC).
  if (usage == hid::pause || (ctrl && usage == kLetterC)) {
    requestBreak();
    return KeyPress::taken;
  }
  if (usage == hid::numLock) {
    if (!repeat) {
      InputEvent event;
      event.kind = InputEvent::numLockKey;
      postInput(event);
    }
    return KeyPress::taken;
  }
  if (keypadKey(usage)) return KeyPress::taken;
  uint8_t scan = 0, character = 0;
  if (namedKey(usage, shift, &scan, &character)) {
    pushKey(scan, character);
    return KeyPress::taken;
  }
  scan = typingScanCode(usage);
  if (!scan) return KeyPress::unknown;
  // Tested before Alt, so Ctrl+Alt+letter gives the control character. Ctrl with a typing key that
  // is no letter falls through.
  if (ctrl && usage >= hid::a && usage <= hid::z) {
    pushKey(scan, uint8_t(1 + (usage - hid::a)));  // Ctrl+A is 1, as the BIOS gives it
    return KeyPress::taken;
  }
  if (alt) {
    pushKey(scan, 0);  // Alt+key: the scan code alone
    return KeyPress::taken;
  }
  *typingScan = scan;
  return KeyPress::typing;
}

void typePcText(const char* text, uint8_t typingScan) {
  // The given scan code belongs to the first character pushed; later ones look up their own.
  // Skipped bytes do not use it up.
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c > 126) continue;  // the BIOS keyboard has ASCII only
    pushKey(typingScan ? typingScan : scanCodeOfCharacter(char(c)), c);
    typingScan = 0;
  }
}

}  // namespace platform
