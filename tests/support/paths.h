// Where the tests find things, one way for all of them: the source tree (as the
// build names it), the build directory (the test binary, the game and pak/ lie
// in it), and where each test writes: a scratch directory of its own, never the
// working directory.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef KESTREL_SOURCE_DIR
#error "the tests are built with KESTREL_SOURCE_DIR, the source tree"
#endif

namespace testpaths {

namespace fs = std::filesystem;

inline fs::path sourceDirectory() { return fs::path(KESTREL_SOURCE_DIR); }

inline fs::path buildDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The data directory the build made: pak/ with every data file of the game.
inline fs::path dataDirectory() { return buildDirectory(); }
inline fs::path pakFile(const std::string& name) { return dataDirectory() / "pak" / name; }

// The game the build made, beside the tests.
inline fs::path kestrelExecutable() { return buildDirectory() / "kestrel"; }

// Removes the scratch directories when the test process ends (not when a death
// test's child ends, which shares them).
struct ScratchDirectories {
  std::vector<fs::path> paths;
  pid_t owner = getpid();
  ~ScratchDirectories() {
    if (getpid() != owner) return;
    std::error_code ignored;
    for (const fs::path& path : paths) fs::remove_all(path, ignored);
  }
};

// A new, empty directory under the system's temporary directory, named after
// what it is for, removed with all in it when the test process ends.
inline fs::path scratchDirectory(const std::string& what) {
  static ScratchDirectories made;
  std::string pattern = (fs::temp_directory_path() / ("kestrel-" + what + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  made.paths.push_back(pattern);
  return pattern;
}

}  // namespace testpaths
