// The host's pauses (help and away): their state, the input they take instead
// of the game, the copy of the screen they show, and the pump's wait while one
// is on.
#include "machine/pause.h"

#include <algorithm>
#include <cstring>

#include "machine/host.h"
#include "machine/pause_machine.h"

namespace platform {

namespace {

// PC scan codes the pause knows.
enum Scan : uint8_t {
  escape = 0x01,
  backspace = 0x0E,
  enter = 0x1C,
  space = 0x39,
  f1 = 0x3B,
  home = 0x47,
  up = 0x48,
  pageUp = 0x49,
  left = 0x4B,
  keypadCentre = 0x4C,
  right = 0x4D,
  end = 0x4F,
  down = 0x50,
  pageDown = 0x51,
};
// The keypad's digits as the keys they stand for (without Num Lock).
constexpr uint8_t kKeypadScan[10] = {0x52, end, down, pageDown, left, keypadCentre, right, home, up, pageUp};

struct Pause {
  PauseKind kind = PauseKind::none;
  int page = 0;
  int pages = 1;
  bool holding = false;                // the pump waits in the paused loop now
  uint8_t under[kScreenBytes] = {};    // the screen as the game left it
  uint8_t overlay[kScreenBytes] = {};  // what is shown meanwhile
};

// What the game has been told of the devices, and what came while paused.
struct Devices {
  bool gameHeld = false;        // the mouse button, as last posted to the game
  bool hostHeld = false;        // the mouse button as it is
  bool swallowRelease = false;  // the press that ended a pause is no press in the game
  bool stickWaiting = false;    // the stick moved while paused: posted at the end
  InputEvent stick;
  bool stickFireEnded = false;  // its button ended the pause: posted released
  bool placeWaiting = false;    // the host mouse's place (direct pointer), likewise
  InputEvent place;
};

Pause pause;
Devices devices;
PausePainter painter = nullptr;
bool awayPauses = true;  // a start option, kept over a reset

void paint() {
  std::memcpy(pause.overlay, pause.under, kScreenBytes);
  pause.pages = painter ? std::max(1, painter(pause.kind, pause.page, pause.overlay)) : 1;
  if (pause.page >= pause.pages) {
    pause.page = pause.pages - 1;
    paint();
  }
}

void begin(PauseKind kind) {
  if (pause.kind == PauseKind::none) std::memcpy(pause.under, screen, kScreenBytes);
  pause.kind = kind;
  pauseIsOn = true;
  pause.page = 0;
  paint();
}

void turnTo(int page) {
  page = std::clamp(page, 0, pause.pages - 1);
  if (page == pause.page) return;
  pause.page = page;
  paint();
}

// The devices as they are now reach the game, but for the press that ended
// the pause.
void endPause() {
  if (pause.kind == PauseKind::none) return;
  pause.kind = PauseKind::none;
  pauseIsOn = false;
  if (devices.stickWaiting) {
    devices.stickWaiting = false;
    InputEvent stick = devices.stick;
    if (devices.stickFireEnded) stick.down = false;
    postInput(stick);
  }
  devices.stickFireEnded = false;
  if (devices.placeWaiting) {
    devices.placeWaiting = false;
    postInput(devices.place);
  }
  if (devices.gameHeld && !devices.hostHeld) {
    InputEvent release;
    release.kind = InputEvent::mouseButton;
    release.down = false;
    postInput(release);
  }
  if (!devices.gameHeld && devices.hostHeld) devices.swallowRelease = true;
}

// An event posted while paused: taken by the pause, or (a quit) ending it.
bool takenWhilePaused(const InputEvent& event) {
  const bool away = pause.kind == PauseKind::away;
  switch (event.kind) {
    case InputEvent::key: pauseKey(event.scanCode); return true;
    case InputEvent::keypadKey:
      if (event.digit >= 0 && event.digit <= 9) pauseKey(kKeypadScan[event.digit]);
      return true;
    case InputEvent::numLockKey: return false;  // the keyboard's state, no press: the game keeps it in step
    case InputEvent::mouseMotion: return true;
    case InputEvent::mousePlace:
      devices.placeWaiting = true;
      devices.place = event;
      return true;
    case InputEvent::mouseButton:
      devices.hostHeld = event.down;
      if (event.down && away) endPause();
      return true;
    case InputEvent::stick: {
      bool wasDown = devices.stickWaiting ? devices.stick.down : stickNow().fire;
      bool pressed = event.connected && event.down && !wasDown;
      devices.stickWaiting = true;
      devices.stick = event;
      if (pressed && away) {
        devices.stickFireEnded = true;
        endPause();
      }
      return true;
    }
    case InputEvent::ctrlBreak:
      if (away) endPause();
      return true;
    case InputEvent::quit: endPause(); return false;
  }
  return true;
}

}  // namespace

bool pauseIsOn = false;

void setPausePainter(PausePainter newPainter) { painter = newPainter; }
void setPauseWhenAway(bool on) { awayPauses = on; }
bool pauseWhenAway() { return awayPauses; }

void requestHelp() {
  if (pause.kind == PauseKind::help) {
    endPause();
  } else {
    begin(PauseKind::help);
  }
}

void playerAway() {
  if (awayPauses && pause.kind == PauseKind::none) begin(PauseKind::away);
}

PauseKind pauseKind() { return pause.kind; }
int pausePage() { return pause.page; }
int pausePageCount() { return pause.kind == PauseKind::none ? 0 : pause.pages; }

void pauseKey(uint8_t scanCode) {
  switch (pause.kind) {
    case PauseKind::none: return;
    case PauseKind::away:
      if (scanCode == f1) {
        begin(PauseKind::help);
      } else {
        endPause();
      }
      return;
    case PauseKind::help: break;
  }
  switch (scanCode) {
    case escape:
    case f1: endPause(); return;
    case space:
    case pageDown:
    case enter:
    case right:
    case down:
    case keypadCentre: turnTo(pause.page + 1); return;
    case pageUp:
    case backspace:
    case left:
    case up: turnTo(pause.page - 1); return;
    case home: turnTo(0); return;
    case end: turnTo(pause.pages - 1); return;
    default: return;
  }
}

bool pauseTakesInput(const InputEvent& event) {
  if (pause.kind != PauseKind::none) return takenWhilePaused(event);
  if (event.kind == InputEvent::mouseButton) {
    if (devices.swallowRelease) {
      devices.swallowRelease = false;
      if (!event.down) {
        devices.hostHeld = false;
        return true;
      }
    }
    devices.gameHeld = devices.hostHeld = event.down;
  }
  return false;
}

const uint8_t* pauseOverlay() { return pause.kind == PauseKind::none ? nullptr : pause.overlay; }

void holdWhilePaused() {
  if (pause.holding || pause.kind == PauseKind::none) return;
  const Backend& host = backend();
  if (!host.pausedEvents) {
    // A back end without a paused loop (headless holds its pauses in the
    // script) cannot wait here.
    endPause();
    return;
  }
  pause.holding = true;
  if (host.pauseChanged) host.pauseChanged(true);
  while (pause.kind != PauseKind::none && !terminatingSignalWaiting()) host.pausedEvents();
  // A signal ends the pause: the game takes it at its next pump and ends.
  endPause();
  if (host.pauseChanged) host.pauseChanged(false);
  pause.holding = false;
}

void resetPause() {
  pause.kind = PauseKind::none;
  pauseIsOn = false;
  pause.page = 0;
  pause.pages = 1;
  pause.holding = false;
  devices = Devices{};
}

}  // namespace platform
