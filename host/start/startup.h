// Starting the machine for the program: the back end the command line chose,
// the terminal's signals, the data directory, and script commands for the
// modules above. Only the program's entry point uses it.
#pragma once

#include <string>

namespace platform {

// The pointing device menu's answers, by their numbers in it; ask: the menu
// waits for the player.
enum class PointingDevice { ask = 0, keyboard = 1, joystick = 2, mouse = 3 };
// keyboard, joystick or mouse; false for anything else.
bool parsePointingDevice(const std::string& name, PointingDevice* device);

struct StartOptions {
  bool headless = false;
  // Desktop.
  int scale = 0;  // window size in multiples of 320 x 240; 0 = the largest that fits
  bool fullscreen = false;
  bool sound = true;           // false: no sound device at all
  int volume = 100;            // per cent
  bool speakerFilter = false;  // the small speaker's sound instead of the clean one
  bool directPointer = false;  // the mouse arrow follows the host mouse directly
  bool pauseWhenAway = true;   // the window's focus lost (the page hidden) pauses the game
  // Headless.
  std::string scriptPath;
  std::string wavPath;
  // Recorded games (either one): the file to record the session to, or to play.
  std::string recordPath;
  std::string playbackPath;
  // A window's run records itself as the last run (user_files' state directory)
  // unless it records or plays a file of the command line.
  bool recordLastRun = true;
  // Replays the last run and goes on from where it ended (in the window, or
  // headless with a script).
  bool continueLastRun = false;
  // The device menu answered at start as the player would type it: from the
  // command line (refused with a recording to play, which holds its own
  // answer), else from the settings file (then left out for a recording).
  PointingDevice device = PointingDevice::ask;
  PointingDevice savedDevice = PointingDevice::ask;
};

// Starts the back end: 0 when it runs, otherwise the exit status to end with,
// after one line on the standard error stream (2: a file of the command line
// cannot be used; 1: no display, or built without the desktop).
int startBackend(const StartOptions& options);

// Reads the desktop's settings file into options (see host/sdl/desktop.h) and
// lets the game write it when the player changes a setting; without this call
// it is neither read nor written. Nothing without the desktop.
void loadSettings(StartOptions& options);

// Ctrl+C in the terminal is the game's Ctrl-Break, and a second one within three
// seconds a quit request; SIGTERM and SIGHUP are quit requests.
void handleTerminalSignals();

// The current directory if it holds pak/, else the directory of the executable
// (the build tree), else the installed data; for the installed data the files
// the game writes go to the user's data directory from now on.
std::string defaultDataDirectory();
// Reads the data files from directory from now on, and says, before the
// report of a data file that cannot be used, which file on disk it is and what
// is wrong with it. 0, or 1 after one line on the standard error stream when
// the directory has no pak/ (or is not there at all).
int useDataDirectory(const std::string& directory);

// A command for headless scripts (the desktop has no script): the handler gets
// the rest of the line.
using ScriptCommand = void (*)(const std::string& arguments);
void addScriptCommand(const std::string& name, ScriptCommand handler);

}  // namespace platform
