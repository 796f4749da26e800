// The desktop back end: an SDL2 window that presents the screen, the keyboard,
// mouse and joystick as the machine's devices, and the speaker through SDL audio.
// Only the kestrel executable links it; nothing outside host/sdl/ sees SDL.
#pragma once

#include <string>

namespace platform::sdl {

struct DesktopOptions {
  int scale = 0;  // window size in multiples of 320 x 240; 0 = the largest that fits
  bool fullscreen = false;
  bool sound = true;
  int volume = 100;  // per cent
  bool speakerFilter = false;
  bool directPointer = false;
  // The settings file's answer to the device menu, by its number there (1
  // keyboard, 2 joystick, 3 mouse); 0: the menu asks. Read, never changed.
  int device = 0;
};

// The settings file: $XDG_CONFIG_HOME/kestrel/kestrel.conf, else
// ~/.config/kestrel/kestrel.conf; empty when neither gives a place.
std::string settingsPath();
// Reads the settings file into options (a missing file changes nothing; a bad
// line is skipped with one warning on the standard error stream) and turns on
// its writing: without this call the game neither reads nor writes it.
void loadSettings(DesktopOptions* options);
// A setting the player changed in the game: the file is written again with it
// (the other settings as the file has them). Nothing after --no-settings.
enum class Setting { scale, fullscreen, volume, speakerFilter };
void saveSetting(Setting setting, int value);

// Opens the window (and the audio device when there is one) and installs the
// desktop as the machine's back end, in real time. False, with a message on the
// standard error stream, when no window can be opened.
bool start(const DesktopOptions& options);

// A recording watched in the window: its keys (Space, P, 1, 2, 4, 8, + and -,
// the right arrow or '.', Escape) go to onKey, named by the character the
// recording's watcher knows them by, and never to the game.
void takeWatchKeys(void (*onKey)(char name));
void setWindowTitle(const char* title);
// While a run is replayed to be continued: the window's events taken, and for
// done 0 to 1 a thin bar of that much over black in place of the game's
// screen (less than 0: no bar yet). The game's screen is shown again after.
void showReplayProgress(double done);

}  // namespace platform::sdl
