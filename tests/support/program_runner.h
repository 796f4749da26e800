// Runs the kestrel executable built beside the tests as a child process, with a
// time limit, and reports how it ended and what it wrote on its error stream.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/paths.h"

namespace programtest {

inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ProgramRun {
  bool exited = false;  // ended by itself (not by a signal or the time limit)
  int status = -1;      // its exit status then
  std::string errors;   // its standard error stream
};

// shellPrefix runs before the program in the same shell (environment, limits);
// the program is stopped after limitSeconds.
inline ProgramRun runKestrel(const std::string& arguments, const std::string& shellPrefix = "", int limitSeconds = 60) {
  ProgramRun run;
  std::string errorsPath =
      std::filesystem::temp_directory_path() / ("kestrel_run_" + std::to_string(getpid()) + ".err");
  std::string command = shellPrefix + " exec timeout -s KILL " + std::to_string(limitSeconds) + " " +
                        shellQuoted(testpaths::kestrelExecutable().string()) + " " + arguments + " >/dev/null 2>" +
                        shellQuoted(errorsPath);
  int status = std::system(("sh -c " + shellQuoted(command)).c_str());
  std::ifstream in(errorsPath);
  run.errors.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(errorsPath);
  // timeout exits 124 or more when the limit or a signal stopped the program.
  run.exited = WIFEXITED(status) && WEXITSTATUS(status) < 124;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace programtest
