// The narration of a headless run kept in a file (the script's `narration`
// command), one line a thing told: "dialog: " and the dialog's words and
// buttons, "arrow: " and the name of what the arrow came onto, "text: " and a
// line of the text shown with no box.
#pragma once

#include <string>

namespace platform::headless {

// Starts the file (a new one, or a writable regular file it replaces); it is
// written whole when the program ends. False, nothing kept, when the target
// is refused (why in *reason). A second call puts the first file on disk and starts the new one.
bool startNarrationLog(const std::string& path, std::string* reason);

}  // namespace platform::headless
