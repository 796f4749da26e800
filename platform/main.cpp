// The kestrel executable: reads the command line, starts the desktop or the
// headless back end, and runs the game.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/kestrel.h"
#include "flow/state_dump.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"
#ifdef KESTREL_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace {

void printUsage() {
  std::printf(
      "Usage: kestrel [options]\n"
      "  --data DIR          directory that holds pak/ (default: the current directory\n"
      "                      if it has pak/, else the directory of the executable)\n"
      "  --scale N           window scale (default: fit the screen)\n"
      "  --fullscreen        start in desktop fullscreen (Alt+Enter toggles)\n"
      "  --headless          no window and no sound device; virtual time\n"
      "  --script FILE       headless input script (see README)\n"
      "  --wav FILE          headless: write the sound to a WAV file\n"
      "  --dump-state FILE   headless: write the game state as JSON at 'dump' and at the end\n"
      "  --help              this text\n");
}

bool isDirectory(const std::string& path) {
  // stat follows symbolic links, so a link to a directory counts as one; a missing or unreachable
  // path gives false.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executableDirectory() {
  char path[4096];
  // readlink writes no terminating zero, so one byte is held back for the one added below. On
  // failure the current directory stands in.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  // Cutting at the last slash leaves the directory: /opt/game/kestrel becomes /opt/game.
  char* slash = std::strrchr(path, '/');
  if (slash) *slash = 0;
  return path;
}

// Ctrl+C in the terminal is the game's Ctrl-Break; a second one within three
// seconds, as a player at a terminal expects, ends the game as closing the window
// does.
volatile std::sig_atomic_t lastInterruptSecond = -100;
extern "C" void onInterruptSignal(int) {
  // The monotonic clock does not jump when the system time is set, and clock_gettime may be called
  // from a signal handler.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds are compared: interrupts at seconds 50 and 53 quit, while 50 and 54 give two
  // breaks. The starting value of -100 makes the first interrupt a break even just after boot.
  if (now.tv_sec - lastInterruptSecond <= 3) {
    platform::requestQuit();
  } else {
    platform::requestBreak();
  }
  lastInterruptSecond = std::sig_atomic_t(now.tv_sec);
}
extern "C" void onTerminateSignal(int) { platform::requestQuit(); }

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, scriptPath, wavPath, dumpPath;
  bool headless = false, fullscreen = false;
  int scale = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so "--data --headless"
    // names a directory called --headless.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrel: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--data") dataDir = value("--data");
    else if (arg == "--script") scriptPath = value("--script");
    else if (arg == "--wav") wavPath = value("--wav");
    else if (arg == "--dump-state") dumpPath = value("--dump-state");
    else if (arg == "--scale") scale = std::atoi(value("--scale").c_str());
    else if (arg == "--headless") headless = true;
    else if (arg == "--fullscreen") fullscreen = true;
    else if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else {
      std::fprintf(stderr, "kestrel: unknown option %s\n", arg.c_str());
      printUsage();
      return 2;
    }
  }
  // An explicit --data wins and is not checked here.
  if (dataDir.empty()) dataDir = isDirectory("pak") ? "." : executableDirectory();
  platform::setDataDirectory(dataDir.c_str());

  // The script, WAV and dump options work only without a window, so any one of them implies
  // --headless.
  if (!headless && (!scriptPath.empty() || !wavPath.empty() || !dumpPath.empty())) headless = true;
  if (headless) {
    platform::headless::Options options;
    options.scriptPath = scriptPath;
    options.wavPath = wavPath;
    platform::headless::start(options);
  } else {
#ifdef KESTREL_HAVE_SDL
    platform::sdl::DesktopOptions options;
    options.scale = scale;
    options.fullscreen = fullscreen;
    if (!platform::sdl::start(options)) return 1;
#else
    (void)scale;
    (void)fullscreen;
    std::fprintf(stderr, "kestrel: built without the desktop; use --headless\n");
    return 1;
#endif
  }
  // Set once the back end is up, so these handlers replace any that its start installed.
  std::signal(SIGINT, onInterruptSignal);
  std::signal(SIGTERM, onTerminateSignal);
  if (!dumpPath.empty()) {
    enableStateDump(dumpPath.c_str());
    // The script's dump command ignores its argument and writes to the path enabled above, so that
    // call comes first.
    if (headless) platform::headless::addScriptCommand("dump", [](const std::string&) { dumpState(); });
  }
  int status = kestrelMain();
  // The game's status must be handed on here: running off the end of main would report 0.
  platform::exitProgram(status);
}
