// Keyboard, mouse and joystick of the desktop, given to the machine as the PC's
// keyboard buffer (set-1 scan codes with their characters), the mouse driver's
// counts and button, and the game port's stick.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/sdl/parts.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"
#include "machine/pc_keys.h"
#include "machine/screenshot.h"

namespace platform::sdl {

namespace {

// ---------------------------------------------------------------------------
// Keyboard.

// SDL's scan codes are the USB HID usage ids the shared key table is made of.
static_assert(int(SDL_SCANCODE_A) == hid::a && int(SDL_SCANCODE_Z) == hid::z);
static_assert(int(SDL_SCANCODE_0) == hid::digit0 && int(SDL_SCANCODE_RETURN) == hid::enter);
static_assert(int(SDL_SCANCODE_SLASH) == hid::slash && int(SDL_SCANCODE_F12) == hid::f12);
static_assert(int(SDL_SCANCODE_PAUSE) == hid::pause && int(SDL_SCANCODE_UP) == hid::up);
static_assert(int(SDL_SCANCODE_NUMLOCKCLEAR) == hid::numLock && int(SDL_SCANCODE_KP_1) == hid::kp1);
static_assert(int(SDL_SCANCODE_KP_PERIOD) == hid::kpPeriod && int(SDL_SCANCODE_NONUSBACKSLASH) == hid::nonUsBackslash);

struct KeyboardState {
  uint8_t textScan = 0;      // the key whose character the next text event brings
  bool swallowText = false;  // the key already went in: drop the text it makes
};

KeyboardState keys;

// A recording watched: its keys are the watcher's.
void (*watchKeys)(char name) = nullptr;

// The watcher's key a key press is, or 0 for none: the keys by their place,
// and '+', '-', '.' and P also by what the layout prints on them.
char watchKeyName(SDL_Scancode code, SDL_Keycode symbol, uint16_t mod, bool repeat) {
  if (symbol == SDLK_PERIOD) code = SDL_SCANCODE_PERIOD;
  if (symbol == SDLK_p) code = SDL_SCANCODE_P;
  if (symbol == SDLK_PLUS) code = SDL_SCANCODE_EQUALS;
  if (symbol == SDLK_MINUS) code = SDL_SCANCODE_MINUS;
  // Held, only a step goes on: the rest would flip back and forth.
  switch (code) {
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_PERIOD:
    case SDL_SCANCODE_KP_PERIOD: return '.';
    default: break;
  }
  if (repeat || (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return 0;
  switch (code) {
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_PAUSE: return ' ';
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_KP_1: return '1';
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_KP_2: return '2';
    case SDL_SCANCODE_4:
    case SDL_SCANCODE_KP_4: return '4';
    case SDL_SCANCODE_8:
    case SDL_SCANCODE_KP_8: return '8';
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS: return '+';
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_ESCAPE: return '\x1b';
    default: return 0;
  }
}

void keyDown(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  uint16_t mod = key.keysym.mod;
  bool alt = mod & KMOD_ALT;
  keys.textScan = 0;
  keys.swallowText = false;
  if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && alt) {
    if (!key.repeat) videoToggleFullscreen();
    keys.swallowText = true;
    return;
  }
  // The player's settings, never the game's keys: Alt+PageUp and Alt+PageDown
  // the window's size, Alt+Up and Alt+Down the volume, Alt+F the speaker filter.
  if (alt && (code == SDL_SCANCODE_PAGEUP || code == SDL_SCANCODE_PAGEDOWN || code == SDL_SCANCODE_UP ||
              code == SDL_SCANCODE_DOWN || code == SDL_SCANCODE_F)) {
    if (code == SDL_SCANCODE_PAGEUP) videoChangeScale(1);
    if (code == SDL_SCANCODE_PAGEDOWN) videoChangeScale(-1);
    if (code == SDL_SCANCODE_UP) audioChangeVolume(10);
    if (code == SDL_SCANCODE_DOWN) audioChangeVolume(-10);
    if (code == SDL_SCANCODE_F && !key.repeat) audioToggleFilter();
    keys.swallowText = true;
    return;
  }
  // F12 belongs to the player, not the game: it would be a button press there.
  if (code == SDL_SCANCODE_F12) {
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
  // While help is open its keys are its own.
  if (watchKeys && !gamePaused()) {
    if (char name = watchKeyName(code, key.keysym.sym, mod, key.repeat)) {
      watchKeys(name);
      keys.swallowText = true;
      return;
    }
  }
  switch (pressPcKey(code, mod & KMOD_SHIFT, mod & KMOD_CTRL, alt, key.repeat, &keys.textScan)) {
    case KeyPress::taken: keys.swallowText = true; break;
    case KeyPress::typing: break;  // the character follows as text
    case KeyPress::unknown: break;
  }
}

void textInput(const SDL_TextInputEvent& text) {
  if (keys.swallowText) {
    keys.swallowText = false;
    return;
  }
  typePcText(text.text, keys.textScan);
  keys.textScan = 0;
}

// ---------------------------------------------------------------------------
// Mouse: motion and the left button go to the machine's mouse driver.

void postMouseButton(bool down) {
  InputEvent event;
  event.kind = InputEvent::mouseButton;
  event.down = down;
  postInput(event);
}

struct MouseState {
  bool held = false;
  bool wanted = false;  // the game has chosen the mouse
  bool focused = false;
  bool captured = false;
};

MouseState mouse;

void updateCapture() {
  bool capture = mouse.wanted && mouse.focused;
  if (capture == mouse.captured) return;
  mouse.captured = capture;
  if (directMouse()) {
    // The host mouse moves freely; only its own arrow gives way to the game's.
    SDL_ShowCursor(capture ? SDL_DISABLE : SDL_ENABLE);
    return;
  }
  SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

void postMousePlace(int windowX, int windowY) {
  InputEvent place;
  place.kind = InputEvent::mousePlace;
  if (!videoPictureFromWindow(windowX, windowY, &place.x, &place.y)) return;
  postInput(place);
}

// ---------------------------------------------------------------------------
// Joystick: the first game controller (or plain joystick), hot-plugged.

struct StickState {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

StickState stick;
// The joystick as last posted: a change is posted once.
InputEvent postedStick;

void openStick(int index) {
  if (stick.joystick) return;
  if (SDL_IsGameController(index)) {
    stick.controller = SDL_GameControllerOpen(index);
    if (stick.controller) stick.joystick = SDL_GameControllerGetJoystick(stick.controller);
  } else {
    stick.joystick = SDL_JoystickOpen(index);
  }
  stick.id = stick.joystick ? SDL_JoystickInstanceID(stick.joystick) : -1;
}

void closeStick() {
  if (stick.controller) {
    SDL_GameControllerClose(stick.controller);
  } else if (stick.joystick) {
    SDL_JoystickClose(stick.joystick);
  }
  stick = StickState{};
}

void openFirstStick() {
  for (int i = 0; i < SDL_NumJoysticks() && !stick.joystick; ++i) openStick(i);
}

float axisValue(Sint16 raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

void takeWatchKeys(void (*onKey)(char name)) { watchKeys = onKey; }

void inputOpen() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0) openFirstStick();
  SDL_StartTextInput();
  mouse = MouseState{};
  postedStick = InputEvent{};
  postedStick.kind = InputEvent::stick;
  mouse.focused = videoHasFocus();
}

void inputClose() {
  closeStick();
  if (mouse.captured && !directMouse()) SDL_SetRelativeMouseMode(SDL_FALSE);
  mouse.captured = false;
  SDL_StopTextInput();
}

void inputHandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: keyDown(event.key); break;
    case SDL_TEXTINPUT: textInput(event.text); break;
    case SDL_MOUSEMOTION: {
      if (directMouse()) {
        postMousePlace(event.motion.x, event.motion.y);
        break;
      }
      InputEvent motion;
      motion.kind = InputEvent::mouseMotion;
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
    case SDL_JOYDEVICEADDED: openStick(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED:
      if (event.jdevice.which == stick.id) {
        closeStick();
        openFirstStick();
      }
      break;
    default: break;
  }
}

bool inputMousePresent() { return true; }

void inputMouseInUse(bool inUse) {
  mouse.wanted = inUse;
  updateCapture();
}

void inputFocusChanged(bool focused) {
  mouse.focused = focused;
  if (!focused && mouse.held) {
    mouse.held = false;  // its release may happen elsewhere
    postMouseButton(false);
  }
  updateCapture();
}

namespace {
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
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) *x = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) *y = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) *y = 1;
    for (auto button :
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y}) {
      if (SDL_GameControllerGetButton(c, button)) *fire = true;
    }
    return true;
  }
  SDL_Joystick* j = stick.joystick;
  if (SDL_JoystickNumAxes(j) > 0) *x = axisValue(SDL_JoystickGetAxis(j, 0));
  if (SDL_JoystickNumAxes(j) > 1) *y = axisValue(SDL_JoystickGetAxis(j, 1));
  for (int b = 0; b < SDL_JoystickNumButtons(j); ++b) {
    if (SDL_JoystickGetButton(j, b)) *fire = true;
  }
  return true;
}

}  // namespace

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
