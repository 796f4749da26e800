// The command line both real-time benchmarks take: --data DIR (default: the
// directory of the executable, where the build puts pak/) and the seconds to
// run each part, at least 20.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

struct BenchArgs {
  std::string data;
  double seconds = 20;
};

inline BenchArgs parseBenchArgs(int argc, char** argv) {
  BenchArgs args;
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = argv[0];
  args.data = exe.parent_path().string();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
      args.data = argv[++i];
    } else {
      args.seconds = std::atof(argv[i]);
    }
  }
  if (args.seconds < 20) args.seconds = 20;
  return args;
}
