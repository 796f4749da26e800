// Fatal reports and exit routines, as the game's C library gives them.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"

namespace platform {

namespace {
std::vector<void (*)()>& exitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}
}  // namespace

void atProgramExit(void (*routine)()) { exitRoutines().push_back(routine); }

void runExitRoutines() {
  // Each routine runs once, even if one of them exits again.
  auto& routines = exitRoutines();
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

}  // namespace platform
