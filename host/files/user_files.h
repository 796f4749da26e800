// Files of the player rather than of the game: the user's data directory (for a
// score table when the game's own directory cannot be written) and screenshots.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// $XDG_DATA_HOME/kestrel, else ~/.local/share/kestrel (not created here); empty
// when neither variable gives a place.
std::string userDataDirectory();
// $XDG_STATE_HOME/kestrel, else ~/.local/state/kestrel (not created here): the
// recordings of the last runs. Empty when neither variable gives a place.
std::string userStateDirectory();
// Creates a directory and its parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);

// Where screenshots go: $XDG_PICTURES_DIR, else the pictures directory named in
// the user's user-dirs.dirs, else ~/Pictures when it exists, else the user's
// data directory.
std::string screenshotDirectory();
// Writes a 320 x 200 picture (0xRRGGBB a pixel) to a new PNG file there
// ("kestrel-<date>-<time>.png") and returns its path; empty on failure.
std::string saveScreenshot(const uint32_t* rgb320x200);

}  // namespace platform
