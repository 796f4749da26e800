// Headless runs given input the game cannot take, bad numbers, bad script
// paths, and the program's files and signals: every run ends, and every failure
// says so in one line and in the exit status.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav_writer.h"
#include "host/headless/headless.h"
#include "host/headless/script_source.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_ASAN 1
#endif
#ifdef KESTREL_ASAN
// The sanitizer's own count of the heap (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;
using programtest::runKestrel;
using programtest::shellQuoted;

using headlesstest::echoProgram;
using headlesstest::readFile;

uint32_t le32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
         uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The sizes in a WAV header agree with the file they head.
void expectTrueWavHeader(const fs::path& path) {
  std::string wav = readFile(path);
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(le32(wav, 40), (wav.size() - 44) / 2 * 2);
}

class HeadlessFaultsTest : public headlesstest::Fixture {
 protected:
  HeadlessFaultsTest() : headlesstest::Fixture("kestrel_faults_") {}
  bool haveProgram() const { return fs::exists(testpaths::kestrelExecutable()); }
};

// ---------------------------------------------------------------------------
// Input the device in use does not read.

TEST_F(HeadlessFaultsTest, MouseInputWhileTheGameDoesNotUseTheMouseDoesNotHoldTheScriptUp) {
  platform::headless::loadScriptText("mouse 80 0\nbutton down\nkey H\nbutton up\nmouse 0 -5\nkey i\n");
  echoProgram();
  EXPECT_EQ(platform::cursorColumn(), 2);                            // "Hi"
  EXPECT_LT(platform::elapsedClocks(), uint64_t(platform::kPitHz));  // well within a second
  // The mouse driver kept what it was given, for whoever reads it.
  int16_t dx = 0, dy = 0;
  platform::mouseMotion(&dx, &dy);
  EXPECT_EQ(dx, 80);
  EXPECT_EQ(dy, -5);
}

// ---------------------------------------------------------------------------
// Numbers and words a script command cannot take.

TEST_F(HeadlessFaultsTest, BadArgumentsAreScriptErrorsNamingTheLine) {
  const char* lines[] = {
      "wait 281474976710656",
      "wait 99999999999999999999999999999999999999999999999999",
      "wait 1000001",
      "wait -1",
      "wait 5x",
      "wait",
      "mouse 40000 0",
      "mouse 0 -32769",
      "mouse 1",
      "mouse 1 2 3",
      "stick 2 0",
      "stick 0 nan",
      "stick 0",
      "button sideways",
      "fire",
      "key nosuchkey",
      "key kp6 0",
      "key kp6 1001",
      "key kp6 3x",
      "key kp6 3 4",
      "frobnicate 3",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    platform::headless::startForTests();
    platform::headless::loadScriptText(std::string("key a\n") + line + "\nkey b\n");
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      echoProgram();
    } catch (const platform::ProgramExit& exit) {
      status = exit.status;
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors.rfind("kestrel: script line 2: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

TEST_F(HeadlessFaultsTest, TheLargestWaitIsTakenAndTheExtremeNumbersStillWork) {
  platform::headless::loadScriptText("wait 0\nmouse -32768 32767\nstick -1 1.0\nwait 1000000\nquit\n");
  while (platform::elapsedClocks() < uint64_t(65536) * 2000) {
    platform::waitingForInput();
    platform::pump();
  }
  EXPECT_FALSE(platform::quitRequested());  // still in the long wait
  int16_t dx = 0, dy = 0;
  platform::mouseMotion(&dx, &dy);
  EXPECT_EQ(dx, -32768);
  EXPECT_EQ(dy, 32767);
}

// What a message echoes of a line: a NUL in it once ended the echo there, as
// if the line stopped at it.
TEST_F(HeadlessFaultsTest, AScriptLineWithANulByteIsEchoedWholeWithTheByteEscaped) {
  const struct {
    std::string line, expected;
  } cases[] = {
      {std::string("frob\0nicate 3", 13), "unknown command \"frob\\x00nicate\""},
      {std::string("key a\0b", 7), "unknown key \"a\\x00b\""},
      {std::string("wait 5\0", 7), "wait needs a count of clock ticks from 0 to 1000000: \"5\\x00\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    platform::headless::startForTests();
    platform::headless::loadScriptText("key a\n" + c.line + "\nkey b\n");
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      echoProgram();
    } catch (const platform::ProgramExit& exit) {
      status = exit.status;
    }
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "kestrel: script line 2: " + c.expected + "\n");
  }
}

// Editors on some systems begin a UTF-8 file with a byte-order mark; it is no
// command.
TEST_F(HeadlessFaultsTest, AByteOrderMarkAtTheStartOfAScriptFileIsSkipped) {
  const fs::path path = dir / "marked.txt";
  std::ofstream(path) << "\xEF\xBB\xBFkey H\nkey i\n";
  platform::headless::Options options;
  options.scriptPath = path.string();
  ASSERT_TRUE(platform::headless::start(options));
  platform::clearExitRoutines();
  int status = -1;
  try {
    echoProgram();
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, -1) << "the script was refused";
  EXPECT_EQ(platform::cursorColumn(), 2);  // "Hi"
}

// ---------------------------------------------------------------------------
// Script paths.

TEST_F(HeadlessFaultsTest, AScriptPathThatIsADirectoryOrMissingIsOneLineAndNoRun) {
  for (fs::path path : {dir, dir / "missing.txt"}) {
    SCOPED_TRACE(path);
    platform::headless::Options options;
    options.scriptPath = path.string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::headless::start(options));
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot read script " + path.string()), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  programtest::ProgramRun run = runKestrel("--headless --script " + shellQuoted(dir.string()));
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("Is a directory"), std::string::npos) << run.errors;
}

// A script file must be a regular file of bounded size: a FIFO would block the
// start for ever, and a device such as /dev/zero never ends. Each is refused at
// once with one line naming it, as a script that cannot be read is.
TEST_F(HeadlessFaultsTest, AScriptThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  const fs::path fifo = dir / "fifo.txt", large = dir / "large.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  { std::ofstream(large) << "key a\n"; }
  fs::resize_file(large, platform::headless::kMaxScriptBytes + 1);  // sparse: no disk used
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {{fifo, "not a regular file"}, {"/dev/zero", "not a regular file"}, {large, "larger than 64 MiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Before the bound the FIFO waited for a writer and /dev/zero filled the
    // memory: the time limit ends either.
    programtest::ProgramRun run = runKestrel("--headless --script " + shellQuoted(c.path.string()), "", 10);
    EXPECT_TRUE(run.exited) << "still running after 10 s";
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("kestrel: cannot read script " + c.path.string() + ": " + c.reason, 0), 0u)
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

// Heap bytes in use now.
size_t heapInUse() {
#ifdef KESTREL_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A script costs about its own size: a `type` line and a key given a count give
// their presses from the line itself. (Each press once became a copy of its
// own, some fifty bytes a character: a 100 MB line took 4.3 GB.)
TEST_F(HeadlessFaultsTest, AScriptHoldsAboutItsOwnSizeHoweverItsLinesExpandIntoPresses) {
  constexpr size_t kTyped = 4 << 20;
  std::string script = "type " + std::string(kTyped, 'a') + "\n";
  for (int i = 0; i < 1000; ++i) script += "key b 1000\n";
  const size_t before = heapInUse();
  platform::headless::loadScriptText(std::move(script));
  size_t most = 0;
  int keys = 0;
  for (int i = 0; i < 200; ++i) {
    platform::waitingForInput();
    platform::pump();
    while (platform::biosKeyWaiting()) keys += (platform::biosReadKey() & 0xFF) == 'a';
    most = std::max(most, heapInUse());
  }
  EXPECT_GT(keys, 50);  // typing has begun
  EXPECT_LT(most - std::min(most, before), size_t(1) << 20) << "heap grew by " << (most - before) << " bytes";
}

// ---------------------------------------------------------------------------
// The sound file on a full disk (a file size limit stands in for it).

TEST_F(HeadlessFaultsTest, AFailedSoundWriteIsReportedAndTheHeaderStaysTrue) {
  const fs::path path = dir / "full.wav";
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  platform::WavWriter wav;
  bool opened = platform::wavWriterOpen(wav, path.c_str(), 48000);
  std::vector<float> second(48000, 0.25f);
  bool appended = platform::wavWriterAppend(wav, second.data(), second.size());
  bool closed = platform::wavWriterClose(wav);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(appended && closed);
  EXPECT_FALSE(closed);
  EXPECT_NE(wav.error, 0);
  EXPECT_LE(fs::file_size(path), 10000u);
  EXPECT_GT(fs::file_size(path), 44u);
  expectTrueWavHeader(path);
}

TEST_F(HeadlessFaultsTest, TheProgramEndsWithAnErrorWhenItsSoundCouldNotBeWritten) {
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  std::ofstream(dir / "play.txt") << "type 1\nkey enter\nkey space\nwait 100\nsettle\n";
  const fs::path wav = dir / "sound.wav";
  programtest::ProgramRun run =
      runKestrel("--headless --data " + shellQuoted(flowtest::writeGameData().string()) + " --script " +
                     shellQuoted((dir / "play.txt").string()) + " --wav " + shellQuoted(wav.string()),
                 "trap '' XFSZ; ulimit -f 40;");  // 40 blocks: the header and a little sound
  EXPECT_TRUE(run.exited);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("writing " + wav.string() + " failed"), std::string::npos) << run.errors;
  expectTrueWavHeader(wav);
}

// ---------------------------------------------------------------------------
// SIGHUP: the end of the terminal that started the game.

// How a game sent a signal at the booklet question ended.
struct SignalledRun {
  bool dumped = false;  // the script's dump came before the signal
  bool ended = false;   // the game ended by itself after the signal
  int status = 0;
};

// Runs the game on a script that dumps its state at the booklet question and
// then waits long, sends the signal once the dump is there, and waits for the
// end; a game that does not end is killed. With blockSignals the launcher
// blocks the terminal's signals, and the blocked mask goes through exec.
SignalledRun signalAtTheQuestion(const fs::path& dir, int signal, bool blockSignals) {
  const fs::path dump = dir / "state.json", wav = dir / "sound.wav", script = dir / "play.txt";
  // The long wait, its sound written, keeps the game at the question until the signal.
  std::ofstream(script) << "type 1\nkey enter\nkey space\nwait 20\nsettle\ndump\nwait 1000000\n";
  SignalledRun run;
  pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    if (blockSignals) {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGHUP);
      sigaddset(&blocked, SIGTERM);
      sigaddset(&blocked, SIGINT);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
    }
    std::string program = testpaths::kestrelExecutable().string();
    std::string data = flowtest::writeGameData().string();
    execl(program.c_str(), program.c_str(), "--headless", "--data", data.c_str(), "--script", script.c_str(), "--wav",
          wav.c_str(), "--dump-state", dump.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first dump tells that the game is at the question.
  for (int i = 0; i < 2000 && !fs::exists(dump); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  run.dumped = fs::exists(dump);
  kill(child, signal);
  pid_t ended = 0;
  for (int i = 0; i < 2000 && ended == 0; ++i) {
    ended = waitpid(child, &run.status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.ended = ended != 0;
  if (!run.ended) {
    kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
  }
  return run;
}

TEST_F(HeadlessFaultsTest, HangupEndsTheGameWithTheFinalDumpAndTheSoundClosed) {
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  SignalledRun run = signalAtTheQuestion(dir, SIGHUP, false);
  ASSERT_TRUE(run.ended) << "the game did not end after SIGHUP";
  ASSERT_TRUE(run.dumped);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  std::string dumps = readFile(dir / "state.json");
  EXPECT_EQ(dumps.rfind("[", 0), 0u) << dumps;  // the script's dump and the final one
  const fs::path wav = dir / "sound.wav";
  expectTrueWavHeader(wav);
  EXPECT_GT(fs::file_size(wav), 44u);
}

TEST_F(HeadlessFaultsTest, TheSignalsOfTheTerminalReachTheGameThoughTheLauncherBlockedThem) {
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  SignalledRun run = signalAtTheQuestion(dir, SIGTERM, true);
  ASSERT_TRUE(run.ended) << "the game did not end after SIGTERM";
  ASSERT_TRUE(run.dumped);
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// ---------------------------------------------------------------------------
// No display and no --headless.

TEST_F(HeadlessFaultsTest, WithoutADisplayTheProgramSaysSoAndEnds) {
  if (!haveProgram()) GTEST_SKIP() << "no kestrel executable";
  programtest::ProgramRun run = runKestrel("--data " + shellQuoted(flowtest::writeGameData().string()),
                                           "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER;", 20);
  EXPECT_TRUE(run.exited) << "still running after 20 s";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("--headless"), std::string::npos) << run.errors;
}

}  // namespace
