// The sound of a real-time session (the window) written to a WAV file as it is
// played: the speaker's writes rendered at machine time, as headless runs
// render them, whatever the sound card does. Internal to platform/ and the
// program's start.
#pragma once

#include <string>

namespace platform {

// Put in front of the back end now installed (after a recording's front, so
// that both hear the same clock). The file is finished when the program ends,
// its header true for what it holds. False, after one line on the standard
// error stream, when the file cannot be created.
bool startWavCapture(const std::string& path);

}  // namespace platform
