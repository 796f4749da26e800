// Headless runs given input the game cannot take, bad numbers, bad script
// paths, and the program's files and signals: every run ends, and every failure
// says so in one line and in the exit status.
#include <gtest/gtest.h>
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

#include "tests/support/flow_fixture.h"
#include "tests/support/headless_fixture.h"
#include "machine/host.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "audio/wav_writer.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using programtest::shellQuoted;
using programtest::runKestrel;

using headlesstest::echoProgram;
using headlesstest::readFile;

uint32_t le32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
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
  bool haveProgram() const { return fs::exists(programtest::kestrelExecutable()); }
};

// ---------------------------------------------------------------------------
// Input the device in use does not read.

TEST_F(HeadlessFaultsTest, MouseInputWhileTheGameDoesNotUseTheMouseDoesNotHoldTheScriptUp) {
  platform::headless::loadScriptText("mouse 80 0\nbutton down\nkey H\nbutton up\nmouse 0 -5\nkey i\n");
  echoProgram();
  EXPECT_EQ(platform::cursorColumn(), 2);  // "Hi"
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
  programtest::ProgramRun run = runKestrel(
      "--headless --data " + shellQuoted(flowtest::writeGameData().string()) + " --script " +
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
    std::string program = programtest::kestrelExecutable().string();
    std::string data = flowtest::writeGameData().string();
    execl(program.c_str(), program.c_str(), "--headless", "--data", data.c_str(), "--script", script.c_str(),
          "--wav", wav.c_str(), "--dump-state", dump.c_str(), static_cast<char*>(nullptr));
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
