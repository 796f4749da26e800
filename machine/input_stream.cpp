// The input stream: events posted by the back ends wait in a queue until the
// next pump takes them into the devices (key buffer, mouse driver, game port,
// break and quit requests). Every read of a device runs a pump first, so no loop
// that reads input can spin without the machine moving on.
#include "machine/input_stream.h"

#include <algorithm>
#include <csignal>
#include <vector>

#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"
#include "machine/pause_machine.h"

namespace platform {

InputArrival inputArrival;

namespace {

// The mouse driver's state between reads of functions 5 and 11.
struct MouseDriver {
  int32_t dx = 0, dy = 0;
  bool held = false;
  bool pressedSinceRead = false;  // function 5 reports a press even if released since
  bool placeKnown = false;
  float placeX = 0, placeY = 0;
};

// A start option, not machine state: a reset keeps it.
bool directMouseOn = false;

std::vector<InputEvent> queue;
uint64_t postedCount = 0;
uint64_t& pumpsRun = inputArrival.pumpsRun;
void (*observer)(const InputEvent&) = nullptr;
MouseDriver mouse;
StickInput stick{false, 0, 0, false};
volatile std::sig_atomic_t breakSignalled = 0;
volatile std::sig_atomic_t quitSignalled = 0;

int16_t saturate16(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

void apply(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::key: storeKey(event.scanCode, event.character); break;
    case InputEvent::keypadKey: storeKeypadKey(event.digit); break;
    case InputEvent::numLockKey: flipNumLock(); break;
    case InputEvent::mouseMotion:
      mouse.dx = saturate16(mouse.dx + event.dx);
      mouse.dy = saturate16(mouse.dy + event.dy);
      break;
    case InputEvent::mousePlace:
      mouse.placeKnown = true;
      mouse.placeX = std::clamp(event.x, 0.0f, 319.0f);
      mouse.placeY = std::clamp(event.y, 0.0f, 199.0f);
      break;
    case InputEvent::mouseButton:
      if (event.down && !mouse.held) mouse.pressedSinceRead = true;
      mouse.held = event.down;
      break;
    case InputEvent::stick: stick = StickInput{event.connected, event.x, event.y, event.connected && event.down}; break;
    case InputEvent::ctrlBreak: raiseBreak(); break;
    case InputEvent::quit: raiseQuit(); break;
  }
}

void postKind(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  postInput(event);
}

}  // namespace

void postInput(const InputEvent& event) {
  if (pauseTakesInput(event)) return;
  queue.push_back(event);
  inputArrival.maybe = 1;
  ++postedCount;
}

void postRecordedInput(const InputEvent& event) {
  queue.push_back(event);
  inputArrival.maybe = 1;
  ++postedCount;
}

uint64_t inputPostedCount() { return postedCount; }

bool terminatingSignalWaiting() { return breakSignalled || quitSignalled; }

bool dropPostedInput(bool keepQuit) {
  std::erase_if(queue, [keepQuit](const InputEvent& event) { return !(keepQuit && event.kind == InputEvent::quit); });
  return !queue.empty() || quitSignalled;
}

void requestBreakFromSignal() {
  breakSignalled = 1;
  inputArrival.maybe = 1;
}
void requestQuitFromSignal() {
  quitSignalled = 1;
  inputArrival.maybe = 1;
}

uint64_t inputWaitNumber() { return pumpsRun; }
void setInputObserver(void (*inputObserver)(const InputEvent&)) { observer = inputObserver; }

// Out of line: most pumps take nothing, and the pump stays small without this.
void takeArrivedInput(uint64_t now) {
  // Cleared before the look: a signal meanwhile sets it again for the next pump.
  inputArrival.maybe = 0;
  if (breakSignalled) {
    breakSignalled = 0;
    postKind(InputEvent::ctrlBreak);
  }
  if (quitSignalled) {
    quitSignalled = 0;
    postKind(InputEvent::quit);
  }
  if (queue.empty()) return;
  // Taken in order; an observer or a device never posts while this runs. The
  // two buffers trade places and keep their room, so a pump allocates nothing.
  // (Cleared first too: an exit thrown from an observer leaves the rest behind.)
  static std::vector<InputEvent> taken;
  taken.clear();
  taken.swap(queue);
  for (InputEvent& event : taken) {
    event.wait = pumpsRun;
    event.time = now;
    apply(event);
    if (observer) observer(event);
  }
  taken.clear();
}

void resetInput() {
  queue.clear();
  pumpsRun = 0;
  inputArrival.maybe = 0;
  mouse = MouseDriver{};
  stick = StickInput{false, 0, 0, false};
  breakSignalled = 0;
  quitSignalled = 0;
}

bool inputAllTaken(bool mouseInUse) {
  if (!queue.empty() || breakSignalled || quitSignalled) return false;
  // Motion and presses stay counted in a driver the game does not read.
  if (mouseInUse && (mouse.dx != 0 || mouse.dy != 0 || mouse.pressedSinceRead)) return false;
  return !keyInBuffer();
}

StickInput stickNow() { return stick; }

void setDirectMouse(bool on) { directMouseOn = on; }
bool directMouse() { return directMouseOn; }

bool mousePlace(int16_t* x, int16_t* y) {
  pumpForRead();
  if (!directMouseOn || !mouse.placeKnown) return false;
  *x = int16_t(mouse.placeX);
  *y = int16_t(mouse.placeY);
  return true;
}

// ---------------------------------------------------------------------------
// Back ends' shorthands.

void pushKey(uint8_t scanCode, uint8_t character) {
  InputEvent event;
  event.kind = InputEvent::key;
  event.scanCode = scanCode;
  event.character = character;
  postInput(event);
}

void pushKeypadKey(int digit) {
  if (digit < 0 || digit > 9) return;
  InputEvent event;
  event.kind = InputEvent::keypadKey;
  event.digit = int8_t(digit);
  postInput(event);
}

void requestBreak() { postKind(InputEvent::ctrlBreak); }
void requestQuit() { postKind(InputEvent::quit); }

// ---------------------------------------------------------------------------
// The mouse driver (interrupt 33h).

bool mouseDriverPresent() {
  pumpForRead();
  // Function 0 resets the driver: the counts and the press go.
  mouse.dx = mouse.dy = 0;
  mouse.pressedSinceRead = false;
  return backend().mousePresent();
}

void mouseMotion(int16_t* dx, int16_t* dy) {
  pumpForRead();
  *dx = int16_t(mouse.dx);
  *dy = int16_t(mouse.dy);
  mouse.dx = mouse.dy = 0;
}

uint16_t mouseButtons() {
  pumpForRead();
  bool pressed = mouse.held || mouse.pressedSinceRead;
  mouse.pressedSinceRead = false;
  return pressed ? 1 : 0;
}

void setMouseInUse(bool inUse) { backend().mouseInUse(inUse); }

}  // namespace platform
