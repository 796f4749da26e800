// Fatal reports and exit routines, as the game's C library gives them.
//
// GAME_ASSERT(cond) prints "Assertion failed: file <source>, line <n>" where
// <source> is the module's source name: each .cpp that asserts defines
//   static constexpr const char* kSourceName = "dialog";
// before using the macro.
#pragma once

#include <cstdio>
#include <exception>

namespace platform {

// Registers a routine to run at program exit; routines run last-registered first,
// at every exit (normal or fatal), each once.
void atProgramExit(void (*routine)());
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

// "Assertion failed: file %s, line %d\n" on stderr, exit status 1.
[[noreturn]] void assertionFailed(const char* sourceName, int line);
// The BUGOUT report: "BUGOUT at File %s, line %d \n Hit a key. \n" on stderr,
// then ": " and the last system error, closes the data files, waits for a key,
// exit status 1.
[[noreturn]] void bugout(const char* sourceName, int line);
// A plain message on stdout, then exit status 1.
[[noreturn]] void fatalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The host's own line before the report of a data file that cannot be used,
// on the standard error stream: the file on disk and what is wrong with it,
// which the game's report (the module's name, or the name as the game has it,
// and at most the last system error) does not tell. The program turns it on;
// the modules' tests see the game's reports alone.
void explainDataFileFailures(bool on);
// The data file (named as the game has it) could not be opened: the line gives
// the last system error, which is left as it was for the report after it.
void dataFileNotOpened(const char* dosName);
// A read of the data file came up short while it read `what` ("the 28-byte
// header"): the line says whether the system failed to read it or the file
// ends too soon. A file that ends too soon is no system error, and errno is
// set to ENODATA then, so that the report after it gives a real reason
// ("No data available") rather than none or a stale one.
void dataFileCutShort(FILE* file, const char* dosName, const char* what);
// The data file is damaged in another way, told by why ("it is larger than
// ...").
void dataFileDamaged(const char* dosName, const char* why);

}  // namespace platform

#define GAME_ASSERT(cond) \
  do { if (!(cond)) ::platform::assertionFailed(kSourceName, __LINE__); } while (0)
#define GAME_BUGOUT() ::platform::bugout(kSourceName, __LINE__)
