// The memory and time a playback takes from the file it is given: the real
// program (the kestrel beside this benchmark) plays a large recording of one
// byte a pump, is refused the same recording cut short at its end, and is
// given files that are no recording to read: /dev/zero, a FIFO and a sparse
// file larger than any recording. Prints for each the exit status, the wall
// time and the peak resident memory of the program.
//
// Usage: bench_recording [MEGABYTES of the large recording, default 50] [--data DIR]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "host/recording/recording.h"

namespace {

namespace fs = std::filesystem;

// A version-3 recording of no table and no data files: a clock run, then a
// byte for each pump at the same step as the one two back, and the end mark
// (or none).
void writeRecording(const fs::path& path, size_t bytes, bool whole) {
  std::ofstream out(path, std::ios::binary);
  const char head[] = {'K', 'E', 'S', 'T', 'R', 'E', 'C',        0x1A, platform::recording::kVersion,
                       1,   0,   1,   0,   1,   1,   char(0xA9), 0x09, 2};
  out.write(head, sizeof head);
  std::vector<char> steps(1 << 20, char(16));
  size_t left = bytes > sizeof head + 1 ? bytes - sizeof head - 1 : 0;
  while (left > 0) {
    size_t n = std::min(left, steps.size());
    out.write(steps.data(), std::streamsize(n));
    left -= n;
  }
  if (whole) out.put(3);
}

struct Run {
  int status = -1;
  double seconds = 0;
  long peakKiB = 0;
};

Run playBack(const std::string& program, const std::string& data, const std::string& recording) {
  Run run;
  auto start = std::chrono::steady_clock::now();
  std::fflush(stdout);  // not again from the child
  pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "--headless", "--data", data.c_str(), "--playback", recording.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKiB = usage.ru_maxrss;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = executableDirectory(argv[0]);
  double megabytes = 50;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
      data = argv[++i];
    } else {
      megabytes = std::atof(argv[i]);
    }
  }
  const std::string program = executableDirectory(argv[0]) + "/kestrel";
  fs::path dir = fs::temp_directory_path() / ("kestrel_bench_recording_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const size_t bytes = size_t(megabytes * 1e6);
  writeRecording(dir / "large.kestrec", bytes, true);
  writeRecording(dir / "cut.kestrec", bytes, false);
  mkfifo((dir / "fifo.kestrec").c_str(), 0600);
  { std::ofstream(dir / "huge.kestrec", std::ios::binary) << "KESTREC\x1a"; }
  fs::resize_file(dir / "huge.kestrec", platform::recording::kMaxFileBytes + 1);

  struct Case {
    std::string what;
    std::string path;
  };
  char size[64];
  std::snprintf(size, sizeof size, "%.0f MB", megabytes);
  const Case cases[] = {
      {std::string(size) + " recording, played", (dir / "large.kestrec").string()},
      {std::string(size) + " recording cut short, refused", (dir / "cut.kestrec").string()},
      {"/dev/zero, refused", "/dev/zero"},
      {"a FIFO, refused", (dir / "fifo.kestrec").string()},
      {"a sparse file of 256 MB + 1, refused", (dir / "huge.kestrec").string()},
  };
  std::printf("%-42s %6s %9s %12s\n", "playback of", "status", "seconds", "peak RSS");
  for (const Case& c : cases) {
    Run run = playBack(program, data, c.path);
    std::printf("%-42s %6d %9.2f %9.1f MB\n", c.what.c_str(), run.status, run.seconds, run.peakKiB / 1024.0);
  }
  fs::remove_all(dir);
  return 0;
}
