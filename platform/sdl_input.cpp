// Keyboard, mouse and joystick of the desktop, given to the machine as the PC's
// keyboard buffer (set-1 scan codes with their characters), the mouse driver's
// counts and button, and the game port's stick.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/input_stream.h"
#include "platform/platform.h"
#include "platform/sdl_parts.h"
#include "platform/user_files.h"

namespace platform::sdl {

namespace {

// ---------------------------------------------------------------------------
// Keyboard.

constexpr uint8_t kNumLockFlag = 0x20;

// Set-1 scan codes of the keys that type characters (US layout).
uint8_t typingScanCode(SDL_Scancode code) {
  // SDL numbers 1 to 9 in a row with 0 after 9, so 0 stands in the switch below. Key 5 gives 0x02
  // + 4 = 0x06.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return uint8_t(0x02 + (code - SDL_SCANCODE_1));
  // Indexed by the alphabet, as SDL orders letters; set-1 codes follow the rows of the keyboard
  // instead, so no sum would do.
  static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetters[code - SDL_SCANCODE_A];
  switch (code) {
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_SPACE: return 0x39;
    default: return 0;
  }
}

// The US-layout key of a typed character, for text that comes without a key.
uint8_t scanCodeOfCharacter(char c) {
  // Each string lists one row in scan code order, and kRowStart has the code of its first key: e
  // and E are both third in the second row, 0x10 + 2 = 0x12. c must not be NUL, since strchr would
  // find the end of the first string; textInput passes 32 to 126 only.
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

// Joins a key press to the text event SDL may send after it. keyDown sets one of the two fields at
// most, and textInput uses it up.
struct KeyboardState {
  uint8_t textScan = 0;     // the key whose character the next text event brings
  bool swallowText = false; // the key already went in: drop the text it makes
};

KeyboardState keys;

// Keys that do not type: (scan code, character).
bool namedKey(SDL_Scancode code, uint16_t mod, uint8_t* scan, uint8_t* character) {
  bool shift = mod & KMOD_SHIFT;
  *character = 0;
  switch (code) {
    case SDL_SCANCODE_RETURN: *scan = 0x1C; *character = 13; return true;
    case SDL_SCANCODE_ESCAPE: *scan = 0x01; *character = 27; return true;
    case SDL_SCANCODE_BACKSPACE: *scan = 0x0E; *character = 8; return true;
    // Shift+Tab keeps the scan code but has no character, which tells it from a plain Tab.
    case SDL_SCANCODE_TAB: *scan = 0x0F; *character = shift ? 0 : 9; return true;
    case SDL_SCANCODE_UP: *scan = 72; return true;
    case SDL_SCANCODE_LEFT: *scan = 75; return true;
    case SDL_SCANCODE_RIGHT: *scan = 77; return true;
    case SDL_SCANCODE_DOWN: *scan = 80; return true;
    case SDL_SCANCODE_HOME: *scan = 0x47; return true;
    case SDL_SCANCODE_PAGEUP: *scan = 0x49; return true;
    case SDL_SCANCODE_END: *scan = 0x4F; return true;
    case SDL_SCANCODE_PAGEDOWN: *scan = 0x51; return true;
    case SDL_SCANCODE_INSERT: *scan = 0x52; return true;
    case SDL_SCANCODE_DELETE: *scan = 0x53; return true;
    // F11 and F12 do not follow on from F10, which is 0x44, so they cannot share the sum for F1 to
    // F10 below.
    case SDL_SCANCODE_F11: *scan = 0x85; return true;
    case SDL_SCANCODE_F12: *scan = 0x86; return true;
    default:
      if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        *scan = uint8_t(0x3B + (code - SDL_SCANCODE_F1));
        return true;
      }
      return false;
  }
}

// The keypad: digits go through the emulated Num Lock; the rest as the BIOS has them.
bool keypadKey(SDL_Scancode code) {
  // SDL puts keypad 0 after 9, so only 1 to 9 can be reckoned here.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    pushKeypadKey(1 + (code - SDL_SCANCODE_KP_1));
    return true;
  }
  bool numLock = keyboardFlags() & kNumLockFlag;
  switch (code) {
    case SDL_SCANCODE_KP_0: pushKeypadKey(0); return true;
    // Without Num Lock this is the Delete key: the same scan code and no character.
    case SDL_SCANCODE_KP_PERIOD: pushKey(0x53, numLock ? '.' : 0); return true;
    case SDL_SCANCODE_KP_ENTER: pushKey(0x1C, 13); return true;
    case SDL_SCANCODE_KP_PLUS: pushKey(0x4E, '+'); return true;
    case SDL_SCANCODE_KP_MINUS: pushKey(0x4A, '-'); return true;
    case SDL_SCANCODE_KP_MULTIPLY: pushKey(0x37, '*'); return true;
    case SDL_SCANCODE_KP_DIVIDE: pushKey(0x35, '/'); return true;
    default: return false;
  }
}

// Sorts a press by the first test that fits. Keys dealt with here, other than Num Lock, mark their
// text to be dropped; a plain typing key only leaves its scan code, and textInput pushes it once
// the character is known.
void keyDown(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  uint16_t mod = key.keysym.mod;
  bool alt = mod & KMOD_ALT;
  bool ctrl = mod & KMOD_CTRL;
  // Marks of the last key must not outlive it: F5 brings no text, so its swallowText would
  // otherwise eat the next letter typed.
  keys.textScan = 0;
  keys.swallowText = false;
  // Tested before keypadKey and namedKey, which would give the game an Enter. Repeats are
  // swallowed too, but do not toggle, or a held key would flip the window back and forth.
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && alt) {
    if (!key.repeat) videoToggleFullscreen();
    keys.swallowText = true;
    return;
  }
  // F12 belongs to the player, not the game: it would be a button press there.
  if (code == SDL_SCANCODE_F12) {
    // A held key writes one picture, not one for each repeat.
    if (!key.repeat) {
      std::string path = saveScreenshot();
      if (path.empty()) {
        std::printf("kestrel: the screenshot could not be written\n");
      } else {
        std::printf("kestrel: screenshot written to %s\n", path.c_str());
      }
      std::fflush(stdout);
    }
    keys.swallowText = true;
    return;
  }
  // Ctrl+Break arrives as Pause (with or without the Ctrl it needs on a PC).
  if (code == SDL_SCANCODE_PAUSE || (ctrl && code == SDL_SCANCODE_C)) {
    requestBreak();
    keys.swallowText = true;
    return;
  }
  if (code == SDL_SCANCODE_NUMLOCKCLEAR) {
    if (!key.repeat) {
      InputEvent event;
      event.kind = InputEvent::numLockKey;
      postInput(event);
    }
    return;
  }
  // The keypad's own text is dropped because its character, if it has one, is pushed already; a
  // digit would otherwise arrive twice.
  if (keypadKey(code)) {
    keys.swallowText = true;
    return;
  }
  uint8_t scan = 0, character = 0;
  if (namedKey(code, mod, &scan, &character)) {
    pushKey(scan, character);
    keys.swallowText = true;
    return;
  }
  scan = typingScanCode(code);
  // A key unknown here leaves both marks clear, so any text it makes still goes in, by way of
  // scanCodeOfCharacter.
  if (!scan) return;
  // Ctrl is tested before Alt, so a letter pressed with both goes in as its control code.
  if (ctrl && code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    pushKey(scan, uint8_t(1 + (code - SDL_SCANCODE_A)));  // Ctrl+A is 1, as the BIOS gives it
    keys.swallowText = true;
  } else if (alt) {
    pushKey(scan, 0);  // Alt+key: the scan code alone
    keys.swallowText = true;
  } else {
    // The scan code tells the key's place and the text tells what the player's layout makes of it:
    // where the Y key types z, the game gets 0x15 with z.
    keys.textScan = scan;  // the character follows as text
  }
}

void textInput(const SDL_TextInputEvent& text) {
  if (keys.swallowText) {
    keys.swallowText = false;
    return;
  }
  for (const char* p = text.text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Every byte of a UTF-8 character outside ASCII is above 126, so such a character is dropped
    // whole.
    if (c < 32 || c > 126) continue;  // the BIOS keyboard has ASCII only
    uint8_t scan = keys.textScan ? keys.textScan : scanCodeOfCharacter(char(c));
    pushKey(scan, c);
    // Only the first character belongs to the key pressed; the rest of a longer text look up their
    // own scan codes.
    keys.textScan = 0;
  }
}

// ---------------------------------------------------------------------------
// Mouse: motion and the left button go to the machine's mouse driver.

void postMouseButton(bool down) {
  InputEvent event;
  event.kind = InputEvent::mouseButton;
  event.down = down;
  postInput(event);
}

// captured is what was last asked of SDL, while wanted and focused are what it should follow;
// updateCapture brings them together.
struct MouseState {
  bool held = false;
  bool wanted = false;  // the game has chosen the mouse
  bool focused = false;
  bool captured = false;
};

MouseState mouse;

// Run after each change of wanted or focused. The early return keeps SDL from being asked for the
// state it already has.
void updateCapture() {
  bool capture = mouse.wanted && mouse.focused;
  if (capture == mouse.captured) return;
  mouse.captured = capture;
  if (directMouse()) {
    // The host mouse moves freely; only its own arrow gives way to the game's.
    SDL_ShowCursor(capture ? SDL_DISABLE : SDL_ENABLE);
    return;
  }
  // Relative mode hides the arrow and goes on reporting motion when the mouse would have met an
  // edge.
  SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

// Nothing is posted when videoPictureFromWindow gives no place in the picture.
void postMousePlace(int windowX, int windowY) {
  InputEvent place;
  place.kind = InputEvent::mousePlace;
  if (!videoPictureFromWindow(windowX, windowY, &place.x, &place.y)) return;
  postInput(place);
}

// ---------------------------------------------------------------------------
// Joystick: the first game controller (or plain joystick), hot-plugged.

struct StickState {
  // joystick is set whenever a device is open, and the other functions test it for that. With a
  // controller it is only borrowed from controller, which owns it.
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

StickState stick;
// The joystick as last posted: a change is posted once.
InputEvent postedStick;

void openStick(int index) {
  // The device in use stays until it is removed. This also drops the added events SDL sends for
  // devices that openFirstStick has already opened.
  if (stick.joystick) return;
  if (SDL_IsGameController(index)) {
    stick.controller = SDL_GameControllerOpen(index);
    if (stick.controller) stick.joystick = SDL_GameControllerGetJoystick(stick.controller);
  } else {
    stick.joystick = SDL_JoystickOpen(index);
  }
  stick.id = stick.joystick ? SDL_JoystickInstanceID(stick.joystick) : -1;
}

// Only the owner is closed; closing the borrowed joystick as well would release it twice.
void closeStick() {
  if (stick.controller) {
    SDL_GameControllerClose(stick.controller);
  } else if (stick.joystick) {
    SDL_JoystickClose(stick.joystick);
  }
  stick = StickState{};
}

void openFirstStick() {
  // Goes on past a device that fails to open, and stops at the first that does.
  for (int i = 0; i < SDL_NumJoysticks() && !stick.joystick; ++i) openStick(i);
}

// The raw range is uneven: -32768 / 32767 falls just below -1 and is clamped to it.
float axisValue(Sint16 raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

void inputOpen() {
  // Without the joystick subsystem the keyboard and mouse still work.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0) openFirstStick();
  SDL_StartTextInput();
  mouse = MouseState{};
  postedStick = InputEvent{};
  postedStick.kind = InputEvent::stick;
  // Asked for after the reset above, which clears it; a window that already has the focus may
  // bring no further event to say so.
  mouse.focused = videoHasFocus();
}

void inputClose() {
  closeStick();
  // With directMouse only the arrow was changed, so there is no relative mode to leave.
  if (mouse.captured && !directMouse()) SDL_SetRelativeMouseMode(SDL_FALSE);
  mouse.captured = false;
  SDL_StopTextInput();
}

void inputHandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      keyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      textInput(event.text);
      break;
    case SDL_MOUSEMOTION: {
      if (directMouse()) {
        postMousePlace(event.motion.x, event.motion.y);
        break;
      }
      InputEvent motion;
      motion.kind = InputEvent::mouseMotion;
      // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536 and
      // throw the mouse the other way.
      motion.dx = int16_t(std::clamp(event.motion.xrel, int32_t(INT16_MIN), int32_t(INT16_MAX)));
      motion.dy = int16_t(std::clamp(event.motion.yrel, int32_t(INT16_MIN), int32_t(INT16_MAX)));
      postInput(motion);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        mouse.held = true;
        postMouseButton(true);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        mouse.held = false;
        postMouseButton(false);
      }
      break;
    case SDL_JOYDEVICEADDED:
      // For an added device, which is an index, as openStick needs; for a removed one it is the
      // instance id, hence the compare with stick.id below.
      openStick(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      if (event.jdevice.which == stick.id) {
        closeStick();
        // Another device still plugged in takes over; with none, stick stays empty.
        openFirstStick();
      }
      break;
    default:
      break;
  }
}

bool inputMousePresent() { return true; }

void inputMouseInUse(bool inUse) {
  mouse.wanted = inUse;
  updateCapture();
}

void inputFocusChanged(bool focused) {
  mouse.focused = focused;
  // The game is told of a release when the focus goes, or it would see the button held for as long
  // as the player is elsewhere.
  if (!focused && mouse.held) {
    mouse.held = false;  // its release may happen elsewhere
    postMouseButton(false);
  }
  updateCapture();
}

namespace {
// With no device it gives false and a centred stick without fire, so unplugging also lets go of
// whatever was held.
bool readStick(float* x, float* y, bool* fire) {
  *x = *y = 0;
  *fire = false;
  if (!stick.joystick) return false;
  if (stick.controller) {
    SDL_GameController* c = stick.controller;
    *x = axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    *y = axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    // The pad moves like a stick pushed all the way.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) *x = -1;
    // The pad overrides the stick axis by axis, and the later test wins: left and right together
    // give right.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) *x = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) *y = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) *y = 1;
    for (auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                        SDL_CONTROLLER_BUTTON_Y}) {
      if (SDL_GameControllerGetButton(c, button)) *fire = true;
    }
    return true;
  }
  SDL_Joystick* j = stick.joystick;
  // A device with a single axis keeps y at 0.
  if (SDL_JoystickNumAxes(j) > 0) *x = axisValue(SDL_JoystickGetAxis(j, 0));
  if (SDL_JoystickNumAxes(j) > 1) *y = axisValue(SDL_JoystickGetAxis(j, 1));
  for (int b = 0; b < SDL_JoystickNumButtons(j); ++b) {
    if (SDL_JoystickGetButton(j, b)) *fire = true;
  }
  return true;
}

}  // namespace

// Polls the device and compares with the last event posted. Exact comparison of the floats works
// because equal raw readings give equal values; a stick at rest posts nothing.
void inputPostStickChanges() {
  InputEvent now;
  now.kind = InputEvent::stick;
  now.connected = readStick(&now.x, &now.y, &now.down);
  if (now.connected == postedStick.connected && now.x == postedStick.x && now.y == postedStick.y &&
      now.down == postedStick.down) {
    return;
  }
  postedStick = now;
  postInput(now);
}

}  // namespace platform::sdl
