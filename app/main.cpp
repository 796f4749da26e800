// The kestrel executable: reads the command line, starts the machine (the
// desktop or headless) and runs the game.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/kestrel.h"
#include "app/state_dump.h"
#include "help/help.h"
#include "host/start/startup.h"
#include "machine/host.h"
#include "machine/machine.h"

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "unknown"
#endif

namespace {

struct Settings {
  std::string dataDir, dumpPath;
  platform::StartOptions start;
};

// One row per option: the usage text is made from the same table as the parser,
// so every option is listed exactly once.
struct Option {
  const char* name;
  const char* value;  // nullptr: takes no value
  const char* help;
  const char* expected;  // what a good value is, for the error line
  // Takes the value (or nullptr); false when the value is not good.
  bool (*apply)(Settings& s, const char* value);
};

// A whole decimal number within [low, high], nothing else on the line.
bool parseNumber(const char* text, int low, int high, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*end != 0 || n < low || n > high) return false;
  out = int(n);
  return true;
}

const Option kOptions[] = {
    {"--help", nullptr, "this text", nullptr, nullptr},
    {"--version", nullptr, "the version of the game", nullptr, nullptr},
    {"--data", "DIR", "directory that holds pak/ (default: found beside the game)", "a directory",
     [](Settings& s, const char* v) { return *v && (s.dataDir = v, true); }},
    {"--fullscreen", nullptr, "start in desktop fullscreen (Alt+Enter toggles)", nullptr,
     [](Settings& s, const char*) { return s.start.fullscreen = true; }},
    {"--window", nullptr, "start in a window (the default)", nullptr,
     [](Settings& s, const char*) { return !(s.start.fullscreen = false); }},
    {"--scale", "N", "window size in multiples of 320 x 240, 1-16 (default: fit the screen)",
     "a whole number from 1 to 16", [](Settings& s, const char* v) { return parseNumber(v, 1, 16, s.start.scale); }},
    {"--no-sound", nullptr, "no sound device", nullptr,
     [](Settings& s, const char*) { return s.start.sound = false, true; }},
    {"--volume", "0-100", "sound volume in per cent (default 100)", "a whole number from 0 to 100",
     [](Settings& s, const char* v) { return parseNumber(v, 0, 100, s.start.volume); }},
    {"--speaker-filter", nullptr, "sound like the small speaker of an old PC", nullptr,
     [](Settings& s, const char*) { return s.start.speakerFilter = true; }},
    {"--direct-pointer", nullptr, "with the mouse, the arrow follows it directly", nullptr,
     [](Settings& s, const char*) { return s.start.directPointer = true; }},
    {"--device", "DEVICE", "answer the device menu at start: keyboard, joystick or mouse",
     "keyboard, joystick or mouse",
     [](Settings& s, const char* v) { return platform::parsePointingDevice(v, &s.start.device); }},
    {"--no-settings", nullptr, "neither read nor write the settings file (~/.config/kestrel/kestrel.conf)", nullptr,
     [](Settings&, const char*) { return true; }},
    {"--no-pause-on-focus-loss", nullptr, "the game goes on while its window has no focus", nullptr,
     [](Settings& s, const char*) { return !(s.start.pauseWhenAway = false); }},
    {"--headless", nullptr, "no window and no sound device; virtual time", nullptr,
     [](Settings& s, const char*) { return s.start.headless = true; }},
    {"--script", "FILE", "headless input script (see README)", "a file",
     [](Settings& s, const char* v) { return *v && (s.start.scriptPath = v, true); }},
    {"--wav", "FILE", "write the sound to a WAV file (window or headless)", "a file",
     [](Settings& s, const char* v) { return *v && (s.start.wavPath = v, true); }},
    {"--dump-state", "FILE", "write the game state as JSON when the game ends (and at each script dump)", "a file",
     [](Settings& s, const char* v) { return *v && (s.dumpPath = v, true); }},
    {"--record", "FILE", "record the session's input to FILE (with --script too)", "a file",
     [](Settings& s, const char* v) { return *v && (s.start.recordPath = v, true); }},
    {"--playback", "FILE",
     "play a recorded session back: in the window at its pace (Space pauses, 1 2 4 8 the speed), headless at full speed",
     "a file", [](Settings& s, const char* v) { return *v && (s.start.playbackPath = v, true); }},
    {"--continue", nullptr, "go on with the last run from where it ended (see README)", nullptr,
     [](Settings& s, const char*) { return s.start.continueLastRun = true; }},
    {"--no-record-last", nullptr, "the window's run does not record itself (see README)", nullptr,
     [](Settings& s, const char*) { return s.start.recordLastRun = false, true; }},
};

void printUsage(FILE* out) {
  std::fprintf(out, "Usage: kestrel [options]\n");
  for (const Option& o : kOptions) {
    std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
    std::fprintf(out, "  %-26s %s\n", left.c_str(), o.help);
  }
}

[[noreturn]] void badCommandLine(const std::string& line) {
  std::fprintf(stderr, "kestrel: %s\n", line.c_str());
  printUsage(stderr);
  std::exit(2);
}

void dumpCommand(const std::string&) { dumpState(); }

// What --help and --version printed must have reached its reader: a full disk
// or a closed pipe is an error, as for any tool whose output is used.
int endAfterOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "kestrel: write error: %s\n", std::strerror(errno ? errno : EIO));
  return 1;
}

}  // namespace

// The settings file's values come first, so that the command line's override
// them for this run; a headless run has no use for them.
bool readsSettings(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--no-settings" || arg == "--headless" || arg.rfind("--script", 0) == 0) return false;
  }
  return true;
}

int main(int argc, char** argv) {
  Settings settings;
  if (readsSettings(argc, argv)) platform::loadSettings(settings.start);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(stdout);
      return endAfterOutput();
    }
    if (arg == "--version") {
      std::printf("kestrel %s\n", KESTREL_VERSION);
      std::printf("Copyright (c) 2026 The Kestrel developers\n");
      std::printf("Licence MIT: free to use, change and give away; it comes with no warranty.\n");
      return endAfterOutput();
    }
    // --name=value is the same as --name value.
    std::string name = arg, inlineValue;
    bool hasInline = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
      hasInline = true;
    }
    const Option* option = nullptr;
    for (const Option& o : kOptions) {
      if (name == o.name && o.apply) option = &o;
    }
    if (!option) badCommandLine("unknown option " + arg);
    const char* value = nullptr;
    if (option->value) {
      if (hasInline) {
        value = inlineValue.c_str();
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        badCommandLine(name + " needs a value (" + option->value + ")");
      }
    } else if (hasInline) {
      badCommandLine(name + " takes no value");
    }
    if (!option->apply(settings, value ? value : "")) {
      badCommandLine("bad value for " + name + ": '" + value + "' (expected " + option->expected + ")");
    }
  }
  platform::StartOptions& options = settings.start;
  if (settings.dataDir.empty()) settings.dataDir = platform::defaultDataDirectory();
  if (int status = platform::useDataDirectory(settings.dataDir)) return status;

  // A script is played headless; the state dump and the sound file work in
  // the window too.
  if (!options.scriptPath.empty()) options.headless = true;
  if (!settings.dumpPath.empty() && !enableStateDump(settings.dumpPath.c_str())) return 2;
  if (int status = platform::startBackend(options)) return status;
  platform::addScriptCommand("dump", dumpCommand);
  installHelp();
  platform::handleTerminalSignals();
  int status = kestrelMain();
  platform::exitProgram(status);
}
