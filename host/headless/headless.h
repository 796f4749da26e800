// The headless back end: no window, no sound device, deterministic virtual time,
// input from a script or from tests, the screen as PNG and the sound as WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

struct Options {
  std::string scriptPath;  // empty: no script (tests drive input directly)
  std::string wavPath;     // empty: no sound file
  bool mousePresent = true;
  bool joystickPresent = true;
  bool recordSpeakerEvents = false;  // keep every speaker write for renderSoundTo
};

// Installs the headless back end, with the machine reset to its power-on state
// (virtual time 0, mode 3, empty key buffer, no timer hook, speaker off). False,
// after one line on the standard error stream, when the script cannot be read
// (a directory, an unreadable file, no regular file, one over its bound) or the
// sound file cannot be written.
bool start(const Options& options);
// Tests: start() with default options and the exit routines cleared. Input comes
// from the test; once it is all taken, a wait for the player ends as with quit.
void startForTests();

// Script text, one command a line (the same language as --script files), run
// after any loaded before it; its lines are numbered from 1.
void loadScriptText(std::string text);
// Extra script commands for later modules: handler gets the rest of the line.
using CommandHandler = void (*)(const std::string& arguments);
void addScriptCommand(const std::string& name, CommandHandler handler);

// Direct input for tests, without pacing: posted to the input stream at once and
// taken by the next pump (every read of a device runs one).
void pressKey(const std::string& name);  // the names of the script's key command
void moveMouse(int16_t dx, int16_t dy);
void placeMouse(int16_t x, int16_t y);  // the host mouse on the picture (direct pointer)
void setMouseButton(bool down);
void setStick(float x, float y);  // -1..1, 0 0 centred
void setFire(bool down);
void setMouseConnected(bool present);
void setJoystickConnected(bool present);
// Whether the game has said it uses the mouse (the desktop captures it then).
bool mouseInUse();

// Runs pumps until n clock ticks of 18.2 Hz have passed in virtual time.
void advanceTicks(uint32_t ticks);
// The virtual-time step of one pump, in PIT input clocks (about 1 ms).
constexpr uint64_t kPumpStep = 1193;
// The back end's own pump (the script, then one step of time), for a host
// that wraps it.
void pumpEvents(uint64_t nextDue, bool waitingForInput, bool mayWait);

// A watch on the pumps for a host that looks at every one (the soak's
// watchdog): after the pump's step of time, the watcher runs when the clock
// has reached dueAt or the watched word differs from seen. Most pumps so pay
// two compares, not a call. start() clears it.
struct PumpWatch {
  void (*watcher)() = nullptr;
  uint64_t dueAt = UINT64_MAX;
  const int16_t* word = &unwatched;
  int16_t seen = 0;
  static constexpr int16_t unwatched = 0;
};
extern PumpWatch pumpWatch;

// Speaker output rendered so far as 48 kHz mono samples (tests measure it; needs
// recordSpeakerEvents, which startForTests sets).
void renderSoundTo(std::vector<float>& samples);

}  // namespace platform::headless
