/*
 * Reports fatal errors and ends the program, and keeps the routines to run at its end. The fatal
 * reports print, flush and call exitProgram with status 1. The data file functions only add a
 * line, when that is turned on, and return, so that the caller's own report can follow.
 */
#include "platform/fatal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Waits for one key; false when a quit request ended the wait.
bool waitAnyKey();

namespace {
// A static inside the function is built on first use, so a routine can be registered even while
// other files' globals are still being set up.
std::vector<void (*)()>& exitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
}  // namespace

void atProgramExit(void (*routine)()) { exitRoutines().push_back(routine); }

void runExitRoutines() {
  // Each routine runs once, even if one of them exits again.
  auto& routines = exitRoutines();
  // The list is looked at afresh on each pass, so a routine registered by a running one runs too.
  while (!routines.empty()) {
    void (*routine)() = routines.back();
    routines.pop_back();
    routine();
  }
}

void clearExitRoutines() { exitRoutines().clear(); }

void assertionFailed(const char* sourceName, int line) {
  std::fprintf(stderr, "Assertion failed: file %s, line %d\n", sourceName, line);
  std::fflush(stderr);
  exitProgram(1);
}

void bugout(const char* sourceName, int line) {
  // Saved first, since printing may change errno before strerror reads it.
  int error = errno;
  std::fprintf(stderr, "BUGOUT at File %s, line %d \n Hit a key. \n", sourceName, line);
  std::fprintf(stderr, ": %s\n", std::strerror(error));
  std::fflush(stderr);
  // The open data files are closed by the exit itself.
  waitAnyKey();
  exitProgram(1);
}

void fatalMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
  exitProgram(1);
}

namespace {
bool explaining = false;

std::string hostPathOf(const char* dosName) {
  // dataFilePath cuts a longer path to fit.
  char path[4096];
  dataFilePath(dosName, path, sizeof path);
  return path;
}
}  // namespace

void explainDataFileFailures(bool on) { explaining = on; }

void dataFileNotOpened(const char* dosName) {
  // Both finding the host path and printing can change errno, so it is kept here and put back at
  // the end.
  int error = errno;
  if (explaining) {
    std::fprintf(stderr, "kestrel: cannot open the data file %s: %s\n", hostPathOf(dosName).c_str(),
                 std::strerror(error));
    std::fflush(stderr);
  }
  errno = error;
}

void dataFileCutShort(FILE* file, const char* dosName, const char* what) {
  int error = errno;
  // A short read with no stream error, or with errno 0, counts as a file that ends too soon.
  bool failed = std::ferror(file) && error != 0;
  if (explaining) {
    std::string path = hostPathOf(dosName);
    if (failed) {
      std::fprintf(stderr, "kestrel: cannot read the data file %s: %s\n", path.c_str(), std::strerror(error));
    } else {
      struct stat info;
      // A size of -1 in the message means that fstat failed.
      long long size = fstat(fileno(file), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
      std::fprintf(stderr, "kestrel: the data file %s is damaged: it ends inside %s (it has %lld bytes)\n",
                   path.c_str(), what, size);
    }
    std::fflush(stderr);
  }
  // Done even when no line was printed, as the report that follows reads errno either way.
  errno = failed ? error : ENODATA;
}

void dataFileDamaged(const char* dosName, const char* why) {
  if (!explaining) return;
  std::fprintf(stderr, "kestrel: the data file %s is damaged: %s\n", hostPathOf(dosName).c_str(), why);
  std::fflush(stderr);
}

}  // namespace platform
