// The kestrel executable: reads the command line, starts the machine (the
// desktop or headless) and runs the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flow/kestrel.h"
#include "flow/state_dump.h"
#include "platform/platform.h"
#include "platform/startup.h"

namespace {

// Options are gathered into local variables before anything starts, so --help, an unknown option
// or a missing value ends the program with no window opened. The data directory is then settled,
// the backend started, the script command and signal handling added, and the game run last.
// Command line errors end with status 2, and a backend that fails to start passes on its own
// status.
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
      "  --record FILE       record the session's input to FILE (with --script too)\n"
      "  --playback FILE     play a recorded session back (paced in the window, at\n"
      "                      full speed with --headless)\n"
      "  --help              this text\n");
}

// Fits dumpState to the signature of a script command; the argument text is ignored.
void dumpCommand(const std::string&) { dumpState(); }

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, dumpPath;
  platform::StartOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option. It captures i by reference, so the loop skips the
    // value: with "--scale 3" at i = 1 it returns argv[2] and parsing resumes at i = 3.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrel: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--data") dataDir = value("--data");
    else if (arg == "--script") options.scriptPath = value("--script");
    else if (arg == "--wav") options.wavPath = value("--wav");
    else if (arg == "--record") options.recordPath = value("--record");
    else if (arg == "--playback") options.playbackPath = value("--playback");
    else if (arg == "--dump-state") dumpPath = value("--dump-state");
    else if (arg == "--scale") options.scale = std::atoi(value("--scale").c_str());
    else if (arg == "--headless") options.headless = true;
    else if (arg == "--fullscreen") options.fullscreen = true;
    else if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else {
      std::fprintf(stderr, "kestrel: unknown option %s\n", arg.c_str());
      printUsage();
      return 2;
    }
  }
  if (dataDir.empty()) dataDir = platform::defaultDataDirectory();
  platform::setDataDirectory(dataDir.c_str());

  // A recorded or played window session may keep its end state, to compare.
  bool dumpInWindow = (!options.recordPath.empty() || !options.playbackPath.empty()) && options.scriptPath.empty() && options.wavPath.empty();
  // Decided after the whole line is read, so option order does not matter. --dump-state alone
  // forces headless; together with --record it keeps the window, unless --script or --wav is also
  // given.
  if (!options.scriptPath.empty() || !options.wavPath.empty() || (!dumpPath.empty() && !dumpInWindow))
    options.headless = true;
  if (!dumpPath.empty() && !enableStateDump(dumpPath.c_str())) return 2;
  // Zero means the backend started; other values become the exit status.
  if (int status = platform::startBackend(options)) return status;
  platform::addScriptCommand("dump", dumpCommand);
  platform::handleTerminalSignals();
  int status = kestrelMain();
  platform::exitProgram(status);
}
