// The screen as the hosts show it, written as a 320 x 200 PNG picture.
#pragma once

#include <string>

namespace platform {

// Writes the screen as presented to a PNG file; false on failure.
bool writeScreenshot(const char* path);
// Writes it to a new file in the user's pictures directory (the desktop's F12)
// and returns its path; empty on failure.
std::string saveScreenshot();

}  // namespace platform
