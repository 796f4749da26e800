// The narration written to a file as the run goes, put on disk at its end.
#include "host/headless/narration_log.h"

#include <cstring>

#include "host/files/safe_file.h"
#include "machine/host.h"
#include "machine/narration.h"

namespace platform::headless {

namespace {
// Narration lines pass from the sink into one shared file: startNarrationLog opens it and installs
// writeLine, which appends each line, and finishNarrationLog commits the result at the next start
// or at program exit.
struct NarrationLog {
  SafeFile file;
  bool open = false;
  bool exitRegistered = false;
};
NarrationLog narrationLog;

void writeLine(NarrationKind kind, const char* text) {
  const char* label = kind == NarrationKind::shown ? "dialog: " : kind == NarrationKind::written ? "text: " : "arrow: ";
  writeMore(narrationLog.file, label, std::strlen(label));
  writeMore(narrationLog.file, text, std::strlen(text));
  writeMore(narrationLog.file, "\n", 1);
}

void finishNarrationLog() {
  // Makes a repeat call harmless, as at exit after a second start was refused.
  if (!narrationLog.open) return;
  // Unhooked before the commit, so no later line reaches a finished file.
  setNarrationSink(nullptr);
  narrationLog.open = false;
  if (!commitWrite(narrationLog.file)) noteOutputLost();
}
}  // namespace

bool startNarrationLog(const std::string& path, std::string* reason) {
  // Runs before the new path is tried, so the earlier log is committed even if this start fails.
  finishNarrationLog();
  narrationLog.file = SafeFile{};
  if (!beginWrite(narrationLog.file, path)) {
    *reason = narrationLog.file.reason;
    return false;
  }
  narrationLog.open = true;
  setNarrationSink(writeLine);
  if (!narrationLog.exitRegistered) {
    narrationLog.exitRegistered = true;
    atProgramExit(finishNarrationLog);
  }
  return true;
}

}  // namespace platform::headless
