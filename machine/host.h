// The machine's face for the hosts that drive it (the desktop, the browser,
// headless, the recorder) and for tests: what it needs of a back end, how input
// and time reach it, how its screen is shown. The game's rooms never see it.
#pragma once

#include <cstdint>
#include <exception>

#include "machine/machine.h"

namespace platform {

// A timed write to the speaker hardware, in PIT input clocks since start.
struct SpeakerEvent {
  enum Kind : uint8_t { port61, pitMode, channel2, noiseStart, noiseBand, noiseStop };
  uint64_t time;
  Kind kind;
  uint16_t a;  // the byte written, or the band's low Hz
  uint16_t b;  // the band's high Hz
};

struct Backend {
  // Machine time now, in PIT input clocks. Real time or virtual.
  uint64_t (*now)();
  // May be null. Virtual time that is a plain counter: what clockNow() returns,
  // read by the machine without a call (it asks for the time many times a pump)
  // while `now` is clockNow; a copy of the back end given a now() of its own
  // is asked through that.
  const uint64_t* clock;
  uint64_t (*clockNow)();
  // Called by every pump after the due timer interrupts ran: collect input (post
  // it to the input stream), present the screen when it changed, and move time
  // on: sleep (real) or advance (virtual). nextDue is the machine time of the next
  // timer interrupt. mayWait is false for the pump of a read of input that is no
  // wait for the player, which must not sleep in real time (the joystick
  // calibration reads the game port thousands of times in a row).
  void (*pumpEvents)(uint64_t nextDue, bool waitingForInput, bool mayWait);
  // A speaker write happened. speakerUnheard where nothing plays or keeps the
  // sound: the machine then makes no events at all.
  void (*speaker)(const SpeakerEvent& event);
  // Whether a mouse (driver) is there at all.
  bool (*mousePresent)();
  void (*mouseInUse)(bool inUse);
  // End of the run (exit routines done): flush files, close the window. False
  // when output was lost (a file could not be written): the exit status says so.
  bool (*shutdown)();
  // A data file was replaced whole (the score table): a back end whose files
  // live in storage of its own saves them now. May be null.
  void (*fileWritten)();
  // While the host pauses the game (help, the player away; see pause.h): one
  // turn of the paused loop: handle the window's events, show the screen when
  // it changed, wait a little. The machine's time must not move meanwhile
  // (pauseChanged(false) is where a real clock leaves the paused span out).
  // Null: the back end holds no pause (it ends at once).
  void (*pausedEvents)();
  // A pause begins (true) or ends (false): silence the sound and stop the
  // machine's clock, then give both back. May be null.
  void (*pauseChanged)(bool paused);
};

// The speaker of a back end that neither plays nor keeps the sound.
void speakerUnheard(const SpeakerEvent& event);

void setBackend(const Backend& backend);
// A back end with no devices and no time: a base for back ends that supply only
// some of the functions.
Backend nullBackend();
const Backend& backend();

// For back ends: input posted to the input stream (see input_stream.h), taken by
// the next pump. A key press for the BIOS buffer (scan code, character).
void pushKey(uint8_t scanCode, uint8_t character);
// Keypad key 0-9 pressed: gives the digit or the bare scan code depending on the
// emulated Num Lock when it is taken.
void pushKeypadKey(int digit);
// Ctrl-Break / Ctrl-C pressed (raises the break once).
void requestBreak();
// Window closed or the end of a script: raise and keep raised.
void requestQuit();
// Ends the program as exitProgram does (the exit routines, then the back end's
// shutdown), then leaves the process without the C library's exit handlers:
// after a lost display some belong to the window system's libraries, which
// would talk to it again.
[[noreturn]] void exitProgramAtOnce(int status);
// True when the screen, palette, background or CRT shift changed since the last
// call (then it clears the mark).
bool takeScreenChanged();
// RGB of a pixel value 0-3 under the current palette and background.
uint32_t pixelColour(int pixelValue);
// Converts the current screen to 320x200 RGB (0xRRGGBB per pixel), as presented
// (including the CRT shift).
void renderRgb(uint32_t* out320x200);

// Power-on state of the machine model (screen, video, keyboard, timer, speaker,
// break and quit requests); the back end stays installed.
void resetMachine();
// The clock tick count starts again from the back end's time now (a back end put
// in front of another one has a clock of its own).
void rebaseMachineClock();

// The directory below which the game's data files are found.
void setDataDirectory(const char* directory);
// On: the files the game writes go to the user's data directory even where the
// data directory could be written (an installed game's, as root); off (the
// default): in place when it can be written.
void keepWrittenFilesWithUser(bool on);
// The host path of a data file named as the game has it, cut to capacity - 1
// characters; nothing is written without room.
void dataFilePath(const char* dosName, char* out, int capacity);
// Turns on the host's line that names the file on disk before the game's
// report of a data file that cannot be used (see dataFileNotOpened).
void explainDataFileFailures(bool on);
// A start option: the arrow follows the host mouse's place (see directMouse).
void setDirectMouse(bool on);

// Tests: false once a write has gone past either end of screen memory (guard
// bytes lie on both sides of it; the machine's reset fills them).
bool screenGuardsIntact();

// Runs the registered exit routines now (used by exitProgram and by tests).
void runExitRoutines();
// Forgets the registered routines without running them (tests only).
void clearExitRoutines();

// The end of the program inside a test: a test that ends the program by mistake
// (a wait after its input is used up, a fatal check) must fail, not pass by the
// process exiting, and the tests after it must still run.
struct ProgramExit : std::exception {
  int status;
  explicit ProgramExit(int exitStatus) : status(exitStatus) {}
  const char* what() const noexcept override { return "the program ended (exitProgram) inside the test"; }
};
// From now on, exitProgram in this process runs the exit routines and then
// throws ProgramExit instead of exiting. Child processes (death tests) still exit.
void throwOnProgramExitForTests();

}  // namespace platform
