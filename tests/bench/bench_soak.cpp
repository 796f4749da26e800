// The soak: many headless voyages of the whole program, each played by a random
// player from its own seed (soak_player.h), in one process. Prints the voyages
// completed, voyages per second, game time per wall second, the resident memory
// at the start, after the first voyage and at the end, and the hangs.
//
// Each voyage is one run of the program from a fresh program state (every
// module reset, the headless machine started anew, no score table): its
// commands, then Ctrl-Break and a few more commands for the score screen and
// the another-voyage question, and the end of the script closes the program.
// A fresh state makes every voyage stand alone, so that a hang is reproduced by
// its script file with the real program; memory stays meaningful because all
// voyages share the process, and the resets free what the modules hold, so a
// leak anywhere adds up over the run.
//
// A hang: the game takes no input for an hour of game time, or its clock stops
// (no pump for a while of wall time). The watchdog names the seed and the last
// commands taken, and writes the voyage's script to soak-hang-SEED.txt.
//
// Usage: bench_soak [--voyages N] [--seed S] [--commands N] [--hang-seconds S]
//                   [--out DIR] [--data DIR] [--verbose]
// --commands counts the inputs of the random player (pauses come between them);
// --hang-seconds is the game time without input that counts as a hang.
// --verbose prints a line for every voyage with a digest of its end (the clock,
// the inputs taken, the screen memory), so that two builds can be shown to play
// the same voyages alike.
// Exit status 0 when every voyage ended; 1 after a hang or a failed voyage.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/kestrel.h"
#include "bench_common.h"
#include "core/reset.h"
#include "core/state.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "soak_player.h"

namespace {

namespace fs = std::filesystem;

// Wall seconds without a pump: the game spins without the machine.
constexpr int kStallSeconds = 20;

struct SoakArgs {
  int voyages = 1000;
  uint64_t seed = 1;
  int commands = 2000;
  double hangSeconds = 3600;
  std::string out = ".";
  std::string data;
  bool verbose = false;  // a line for every voyage
};

[[noreturn]] void usage(const char* complaint) {
  std::fprintf(stderr, "bench_soak: %s\n", complaint);
  std::fprintf(stderr,
               "usage: bench_soak [--voyages N] [--seed S] [--commands N] [--hang-seconds S] [--out DIR] "
               "[--data DIR] [--verbose]\n");
  std::exit(2);
}

SoakArgs parseSoakArgs(int argc, char** argv) {
  SoakArgs args;
  args.data = executableDirectory(argv[0]);
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--verbose") {
      args.verbose = true;
      continue;
    }
    if (i + 1 >= argc) usage(("a value must follow " + name).c_str());
    const char* value = argv[++i];
    char* end = nullptr;
    if (name == "--voyages") {
      args.voyages = int(std::strtol(value, &end, 10));
    } else if (name == "--seed") {
      args.seed = std::strtoull(value, &end, 10);
    } else if (name == "--commands") {
      args.commands = int(std::strtol(value, &end, 10));
    } else if (name == "--hang-seconds") {
      args.hangSeconds = std::strtod(value, &end);
    } else if (name == "--out") {
      args.out = value;
    } else if (name == "--data") {
      args.data = value;
    } else {
      usage(("unknown option " + name).c_str());
    }
    if (end && (*end || end == value)) usage(("bad value for " + name).c_str());
  }
  if (args.voyages < 1 || args.commands < 0 || args.hangSeconds <= 0) usage("values out of range");
  return args;
}

std::string formatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The voyage now running, as the watchdogs report it. The strings are made
// before the voyage starts and not touched while it runs, so the stall thread
// and a crash handler may write them out.
struct Current {
  uint64_t seed = 0;
  std::vector<std::string> commands;
  std::string script;       // the commands as a script file
  std::string scriptPath;   // where a hang or a crash writes it
  std::string reproduce;    // the report's lines on how to run it again
  std::string crashReport;  // the line a crash handler writes first
};
Current current;

std::string scriptText(uint64_t seed, const std::vector<std::string>& commands) {
  std::string text = "# bench_soak voyage, seed " + std::to_string(seed) + "\n";
  for (const std::string& command : commands) {
    text += command;  // appended in place: no string made for every line
    text += '\n';
  }
  return text;
}

void writeWhole(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Async-signal-safe: only open, write and close.
void writeScriptFile() {
  int fd = open(current.scriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  writeWhole(fd, current.script);
  close(fd);
}

// What the watchdogs see of the voyage.
struct Watch {
  uint64_t lastInputAt = 0;  // machine clock of the last input taken
  uint64_t commandsTaken = 0;
  bool sawUnderWay = false;
  bool endedByGame = false;  // won, or lost (sunk, starved, ...)
};
Watch watch;
uint64_t hangClocks = 0;
// Counted up now and then as the clock moves, for the stall thread: it stands
// still when the game spins without pumping.
std::atomic<uint64_t> progress{0};
std::atomic<bool> voyageRunning{false};

// How often progress is counted: often enough for a stall measured in wall
// seconds, seldom enough to cost nothing on the pumps between.
constexpr uint64_t kProgressClocks = uint64_t(1) << 20;  // under a second of game time

struct VoyageHung {};

void noteInput(const platform::InputEvent& event) {
  watch.lastInputAt = event.time;
  // The first pump takes the joystick state the machine posts at power-on,
  // before any command of the script.
  if (event.wait > 1) ++watch.commandsTaken;
}

const uint64_t* virtualClock = nullptr;  // headless time, read without a call

// Looked at by the headless pump after every pump, without a call unless the
// game status changed or the clock reached the watch's due time.
//
// The status: a pump that sees the status of the last one looked at changes
// nothing, so only a change is looked at. The hang test: made on the pump where
// it can first be true (an input since only puts it later, and it is made again
// then), with progress counted now and then on the way.
void watchPumps() {
  platform::headless::PumpWatch& pumps = platform::headless::pumpWatch;
  pumps.seen = voyage.gameStatus;
  if (voyage.gameStatus == underWay) {
    watch.sawUnderWay = true;
  } else if (watch.sawUnderWay) {
    watch.endedByGame = true;
  }
  uint64_t now = *virtualClock;
  if (now < pumps.dueAt) return;
  uint64_t idle = now - watch.lastInputAt;
  if (idle > hangClocks) throw VoyageHung{};
  // One writer: a plain store, no locked add.
  progress.store(progress.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  pumps.dueAt = now + std::min(hangClocks - idle + 1, kProgressClocks);
}

// The commands up to the last one the game took.
std::string lastCommands(uint64_t taken, int count) {
  std::vector<std::string> last;
  uint64_t inputs = 0;
  for (const std::string& command : current.commands) {
    if (inputs >= taken) break;
    if (soak::isInputCommand(command)) ++inputs;
    last.push_back(command);
  }
  std::string out;
  for (size_t i = last.size() > size_t(count) ? last.size() - size_t(count) : 0; i < last.size(); ++i) {
    out += "    " + last[i] + "\n";
  }
  return out;
}

void stallWatchdog() {
  uint64_t seen = 0;
  int still = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    uint64_t now = progress.load(std::memory_order_relaxed);
    still = (voyageRunning.load() && now == seen) ? still + 1 : 0;
    seen = now;
    if (still < kStallSeconds) continue;
    writeScriptFile();
    std::string report = "hang: seed " + std::to_string(current.seed) + ": the clock stopped (no pump for " +
                         std::to_string(kStallSeconds) + " s)\n" + current.reproduce;
    writeWhole(2, report);
    std::_Exit(3);
  }
}

// A crash leaves the voyage's script behind before the process dies of it.
extern "C" void onCrash(int signal) {
  writeScriptFile();
  writeWhole(2, current.crashReport);
  writeWhole(2, current.reproduce);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// FNV-1a over the voyage's end: its exact clock, the inputs it took, its screen.
uint64_t endDigest() {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  uint64_t clock = platform::elapsedClocks();
  for (int i = 0; i < 8; ++i) mix(uint8_t(clock >> (8 * i)));
  for (int i = 0; i < 8; ++i) mix(uint8_t(watch.commandsTaken >> (8 * i)));
  for (uint8_t byte : platform::screen) mix(byte);
  return hash;
}

enum class Ending { ended, hung, failed };

Ending playVoyage(const std::string& data, int* status) {
  fs::remove(fs::path(data) / "pak" / "scores.dat");
  resetForTests();
  platform::clearExitRoutines();
  platform::headless::start(platform::headless::Options{});
  platform::setDataDirectory(data.c_str());
  platform::headless::loadScriptText(current.script);
  virtualClock = platform::backend().clock;
  platform::headless::pumpWatch.watcher = watchPumps;
  platform::headless::pumpWatch.dueAt = 0;  // the first pump looks at both
  platform::headless::pumpWatch.word = &voyage.gameStatus;
  platform::setInputObserver(noteInput);
  watch = Watch{};
  voyageRunning = true;
  Ending ending = Ending::ended;
  try {
    platform::exitProgram(kestrelMain());
  } catch (const platform::ProgramExit& exit) {
    *status = exit.status;
    if (exit.status != 0) ending = Ending::failed;
  } catch (const VoyageHung&) {
    ending = Ending::hung;
  }
  voyageRunning = false;
  platform::setInputObserver(nullptr);
  return ending;
}

}  // namespace

int main(int argc, char** argv) {
  SoakArgs args = parseSoakArgs(argc, argv);
  hangClocks = uint64_t(args.hangSeconds * platform::kPitHz);
  platform::throwOnProgramExitForTests();

  // The data files in a directory of the soak's own, with no score table: every
  // voyage starts from the same files, and the build's pak/ is left alone.
  char scratchTemplate[] = "/tmp/bench_soak_XXXXXX";
  if (!mkdtemp(scratchTemplate)) usage("cannot make a scratch directory");
  std::string scratch = scratchTemplate;
  std::error_code error;
  fs::copy(fs::path(args.data) / "pak", fs::path(scratch) / "pak", fs::copy_options::recursive, error);
  if (error) usage(("cannot copy " + args.data + "/pak: " + error.message()).c_str());
  fs::create_directories(args.out, error);

  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, onCrash);
  std::thread(stallWatchdog).detach();

  std::printf("%d voyages of %d random inputs, seeds %llu to %llu ...\n", args.voyages, args.commands,
              (unsigned long long)args.seed, (unsigned long long)(args.seed + uint64_t(args.voyages) - 1));
  std::fflush(stdout);
  long rssStart = residentKiB(), rssFirst = 0;
  int completed = 0, hangs = 0, failures = 0, endedByGame = 0;
  double gameSeconds = 0;
  auto wallStart = std::chrono::steady_clock::now();
  for (int i = 0; i < args.voyages; ++i) {
    current.seed = args.seed + uint64_t(i);
    current.commands = soak::voyageCommands(current.seed, args.commands);
    current.script = scriptText(current.seed, current.commands);
    current.scriptPath = (fs::path(args.out) / ("soak-hang-" + std::to_string(current.seed) + ".txt")).string();
    current.reproduce = "  script: " + current.scriptPath + "\n  again: rm -f " + scratch +
                        "/pak/scores.dat; kestrel --headless --data " + scratch + " --script " + current.scriptPath +
                        "\n";
    current.crashReport = "crash: seed " + std::to_string(current.seed) + "\n";

    int status = 0;
    Ending ending = playVoyage(scratch, &status);
    gameSeconds += double(platform::elapsedClocks()) / platform::kPitHz;
    if (ending == Ending::ended) {
      ++completed;
      endedByGame += watch.endedByGame;
    } else {
      writeScriptFile();
      size_t inputs = 0;
      for (const std::string& command : current.commands) inputs += soak::isInputCommand(command);
      std::string what = ending == Ending::hung
                             ? "no input taken for " + formatSeconds(args.hangSeconds) + " s of game time"
                             : "the program ended with status " + std::to_string(status);
      std::fprintf(stderr, "%s: voyage %d, seed %llu, at game time %.1f s, after %llu of %zu inputs: %s\n",
                   ending == Ending::hung ? "hang" : "failure", i, (unsigned long long)current.seed,
                   double(platform::elapsedClocks()) / platform::kPitHz, (unsigned long long)watch.commandsTaken,
                   inputs, what.c_str());
      std::fprintf(stderr, "  last commands taken:\n%s%s", lastCommands(watch.commandsTaken, 12).c_str(),
                   current.reproduce.c_str());
      std::fflush(stderr);
      ++(ending == Ending::hung ? hangs : failures);
    }
    if (args.verbose) {
      std::printf("voyage %d, seed %llu: %llu inputs taken in %.0f s of game time%s, digest %016llx\n", i,
                  (unsigned long long)current.seed, (unsigned long long)watch.commandsTaken,
                  double(platform::elapsedClocks()) / platform::kPitHz, watch.endedByGame ? ", ended by the game" : "",
                  (unsigned long long)endDigest());
    }
    if (i == 0) rssFirst = residentKiB();
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  long rssEnd = residentKiB();

  std::printf("voyages completed: %d of %d (%d ended by the game itself: won, sunk, starved, ...)\n", completed,
              args.voyages, endedByGame);
  std::printf("voyages per second: %.2f (%.1f s in all)\n", args.voyages / wall, wall);
  std::printf("game time per wall second: %.0f s (%.1f hours of game time in all)\n", gameSeconds / wall,
              gameSeconds / 3600);
  std::printf(
      "RSS: %ld KiB at the start, %ld KiB after the first voyage, %ld KiB at the end (%+ld KiB since the "
      "first voyage)\n",
      rssStart, rssFirst, rssEnd, rssEnd - rssFirst);
  std::printf("hangs: %d\n", hangs);
  std::printf("failures: %d\n", failures);
  if (hangs == 0 && failures == 0) {
    fs::remove_all(scratch, error);
  } else {
    fs::remove(fs::path(scratch) / "pak" / "scores.dat", error);
    std::printf("the data files stay in %s for the scripts of the voyages above\n", scratch.c_str());
  }
  return hangs == 0 && failures == 0 ? 0 : 1;
}
