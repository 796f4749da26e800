// The command line of the real kestrel executable: --help and --version, and
// one clear line plus the usage, exit status 2, for anything it does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

struct Output {
  int status = -1;
  std::string out, err;
};

// Runs kestrel with these arguments (no display, so nothing can open a window)
// and takes both of its streams.
Output runWithStreams(const std::string& arguments) {
  std::string errPath = std::filesystem::temp_directory_path() / ("kestrel_cli_" + std::to_string(getpid()) + ".err");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 20 " +
                        programtest::shellQuoted(testpaths::kestrelExecutable().string()) + " " + arguments +
                        " </dev/null 2>" + programtest::shellQuoted(errPath);
  Output o;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
  int status = pclose(pipe);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errPath);
  o.err.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(errPath);
  return o;
}

size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLine, HelpListsEveryOptionOnOneLineEachAndEndsWell) {
  Output o = runWithStreams("--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  for (const char* option :
       {"--help",          "--version",         "--fullscreen",     "--window",         "--scale N",
        "--no-sound",      "--volume 0-100",    "--data DIR",       "--headless",       "--script FILE",
        "--wav FILE",      "--dump-state FILE", "--direct-pointer", "--speaker-filter", "--record FILE",
        "--playback FILE", "--no-settings",     "--continue",       "--no-record-last", "--no-pause-on-focus-loss",
        "--device DEVICE"}) {
    size_t at = o.out.find(std::string("  ") + option + " ");
    ASSERT_NE(at, std::string::npos) << option;
    // Its line says what it does.
    size_t end = o.out.find('\n', at);
    EXPECT_GT(end - at, std::string(option).size() + 8) << option;
  }
  EXPECT_EQ(lineCount(o.out), 22u);  // the heading and one line an option
}

TEST(CommandLine, VersionNamesTheGameItsCopyrightAndItsLicence) {
  Output o = runWithStreams("--version");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  ASSERT_EQ(lineCount(o.out), 3u) << o.out;
  EXPECT_EQ(firstLine(o.out).rfind("kestrel ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("\nCopyright (c) 2026 The Kestrel developers\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nLicence MIT"), std::string::npos) << o.out;
}

// Output that never reached its reader (a full disk) ends with an error, as a
// tool's output that scripts use must.
TEST(CommandLine, HelpAndVersionFailWhenTheirOutputCannotBeWritten) {
  for (const char* option : {"--help", "--version"}) {
    std::string errPath = std::filesystem::temp_directory_path() / ("kestrel_full_" + std::to_string(getpid()));
    std::string command = "timeout -s KILL 20 " + programtest::shellQuoted(testpaths::kestrelExecutable().string()) +
                          " " + option + " >/dev/full 2>" + programtest::shellQuoted(errPath);
    int status = std::system(("sh -c " + programtest::shellQuoted(command)).c_str());
    std::ifstream in(errPath);
    std::string err(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errPath);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << " " << status;
    EXPECT_EQ(err, "kestrel: write error: No space left on device\n") << option;
  }
}

TEST(CommandLine, BadCommandLinesSayWhatIsWrongInOneLineThenTheUsage) {
  struct Case {
    const char* arguments;
    const char* firstLine;
  };
  const Case cases[] = {
      {"--bogus", "kestrel: unknown option --bogus"},
      {"-x", "kestrel: unknown option -x"},
      {"extra", "kestrel: unknown option extra"},
      {"--scale", "kestrel: --scale needs a value (N)"},
      {"--scale 0", "kestrel: bad value for --scale: '0' (expected a whole number from 1 to 16)"},
      {"--scale 17", "kestrel: bad value for --scale: '17' (expected a whole number from 1 to 16)"},
      {"--scale 2x", "kestrel: bad value for --scale: '2x' (expected a whole number from 1 to 16)"},
      {"--volume 101", "kestrel: bad value for --volume: '101' (expected a whole number from 0 to 100)"},
      {"--volume -1", "kestrel: bad value for --volume: '-1' (expected a whole number from 0 to 100)"},
      {"--volume=loud", "kestrel: bad value for --volume: 'loud' (expected a whole number from 0 to 100)"},
      {"--volume", "kestrel: --volume needs a value (0-100)"},
      {"--data ''", "kestrel: bad value for --data: '' (expected a directory)"},
      {"--headless=yes", "kestrel: --headless takes no value"},
      {"--headless --wav", "kestrel: --wav needs a value (FILE)"},
      {"--device pen", "kestrel: bad value for --device: 'pen' (expected keyboard, joystick or mouse)"},
      {"--device=Mouse", "kestrel: bad value for --device: 'Mouse' (expected keyboard, joystick or mouse)"},
      {"--device", "kestrel: --device needs a value (DEVICE)"},
  };
  for (const Case& c : cases) {
    Output o = runWithStreams(c.arguments);
    EXPECT_EQ(o.status, 2) << c.arguments;
    EXPECT_EQ(firstLine(o.err), c.firstLine) << c.arguments;
    EXPECT_NE(o.err.find("\nUsage: kestrel [options]\n"), std::string::npos) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
  }
}

TEST(CommandLine, GoodValuesAreTakenInBothSpellings) {
  // Without a display the desktop cannot start: status 1, not a complaint about
  // the command line.
  for (const char* arguments : {"--scale 3 --volume 0", "--scale=16 --volume=100", "--window --no-sound",
                                "--fullscreen --direct-pointer --speaker-filter"}) {
    Output o = runWithStreams(arguments);
    EXPECT_EQ(o.status, 1) << arguments << ": " << o.err;
    EXPECT_EQ(o.err.find("Usage:"), std::string::npos) << arguments;
  }
}

// The state dump and the sound file belong to the window as well as to
// headless runs: asked for without a script, they open the window (here there
// is none: one line and status 1), never a silent headless run of nothing.
TEST(CommandLine, AStateDumpOrASoundFileWithoutAScriptIsAWindowRun) {
  std::string dir = std::filesystem::temp_directory_path() / ("kestrel_cli_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string data = programtest::shellQuoted(testpaths::buildDirectory().string());
  for (const char* option : {"--dump-state", "--wav"}) {
    std::string file = dir + "/out";
    Output o = runWithStreams("--data " + data + " " + option + " " + programtest::shellQuoted(file));
    EXPECT_EQ(o.status, 1) << option << ": " << o.err;
    EXPECT_NE(o.err.find("no display found"), std::string::npos) << option << ": " << o.err;
    EXPECT_FALSE(std::filesystem::exists(file)) << option;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// No display at all, as in a bare terminal or a service: the game's own line is
// all the player reads (no library's probing before it), and the start failed.
TEST(CommandLine, WithoutADisplayTheGameSaysSoAloneAndEndsWithStatusOne) {
  std::string home = std::filesystem::temp_directory_path() / ("kestrel_nodisplay_" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  const std::string expected =
      "kestrel: no display found; start it from a desktop session, or run it without one with --headless (see "
      "README)\n";
  // Without XDG_RUNTIME_DIR too (nothing of Wayland can be reached), and with
  // one that holds no Wayland socket.
  for (const char* runtime : {"", "XDG_RUNTIME_DIR=/nonexistent"}) {
    std::string prefix = "unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER XDG_RUNTIME_DIR; " +
                         std::string(runtime) + " HOME=" + programtest::shellQuoted(home) +
                         " XDG_CONFIG_HOME=" + programtest::shellQuoted(home + "/config") +
                         " XDG_STATE_HOME=" + programtest::shellQuoted(home + "/state") +
                         " XDG_DATA_HOME=" + programtest::shellQuoted(home + "/data");
    programtest::ProgramRun run = programtest::runKestrel("", prefix, 20);
    EXPECT_TRUE(run.exited) << runtime;
    EXPECT_EQ(run.status, 1) << runtime;
    EXPECT_EQ(run.errors, expected) << runtime;
  }
  // Nothing is kept of a run that never began.
  EXPECT_FALSE(std::filesystem::exists(home + "/state/kestrel/last.kestrec"));
  std::filesystem::remove_all(home);
}

}  // namespace
