// All input of the machine as one stream of events. Back ends post every key,
// mouse motion and button, joystick state, Ctrl-Break and quit request here;
// the pump is the only place where they enter the machine's devices, each one
// taken at a numbered pump (an input wait) with the machine clock at that
// moment, so that a recording of the stream replays a run exactly. For the
// hosts: the game reads the devices through machine.h.
#pragma once

#include <cstdint>

#include "machine/gameport.h"

namespace platform {

struct InputEvent {
  enum Kind : uint8_t {
    key,          // scanCode, character into the BIOS key buffer
    keypadKey,    // digit 0-9: a character or a bare scan code by the Num Lock then
    numLockKey,   // the Num Lock key flips the emulated Num Lock
    mouseMotion,  // dx, dy: counts for the mouse driver
    mouseButton,  // down: the left button pressed or released
    stick,        // connected, x, y, down (the fire button): the whole joystick
    ctrlBreak,    // Ctrl-Break or Ctrl-C, once
    quit,         // window closed, a terminating signal, the end of a script
    mousePlace,   // x, y: the host mouse on the picture, 0-320 and 0-200 (direct pointer)
  };
  Kind kind = key;
  uint64_t wait = 0;  // the number of the pump that took it (set when taken)
  uint64_t time = 0;  // the machine clock then, PIT clocks (set when taken)
  uint8_t scanCode = 0, character = 0;
  int8_t digit = 0;
  int16_t dx = 0, dy = 0;
  bool down = false;
  bool connected = false;
  float x = 0, y = 0;
};

// Back ends, main thread: the event joins the stream and is taken by the next pump.
void postInput(const InputEvent& event);
// From a signal handler (async-signal-safe): the next pump posts the event.
void requestBreakFromSignal();
void requestQuitFromSignal();

// A terminating signal (or Ctrl+C in the terminal) came and the next pump
// posts it: a pause gives way to it.
bool terminatingSignalWaiting();

// How many events have joined the stream so far (those a pause took are not
// among them).
uint64_t inputPostedCount();
// For a recording played back: its events join the stream whatever the host
// does meanwhile (a pause takes none of them).
void postRecordedInput(const InputEvent& event);

// Forgets the events posted and not yet taken (a playback ignores the devices),
// all but quit requests when keepQuit. True when a quit request waits.
bool dropPostedInput(bool keepQuit);

// The number of the pump now running, or of the last one between pumps.
uint64_t inputWaitNumber();
// Sees every event as it is taken, stamped (one observer; nullptr for none).
void setInputObserver(void (*observer)(const InputEvent& event));

// True when every posted event has been taken and the game has read what it
// left in the devices it reads: no key in the buffer and, while the game uses
// the mouse, no motion counts or press waiting for it.
bool inputAllTaken(bool mouseInUse);
// True inside the pump of a wait for a console key (a "hit a key", a line
// read): the game reads no pointing device there, so what the mouse driver
// holds is no input still to be taken (machine.cpp).
bool waitingForKeyOnly();

// The joystick as the last taken event left it.
StickInput stickNow();

}  // namespace platform
