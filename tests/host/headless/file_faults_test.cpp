// The real program against files an attacker or a full disk gives it: a FIFO
// or a device where a data file should be, a file size limit at every file it
// writes, links planted at the files it writes and at their temporaries. Every
// run ends by itself with one line and its status, and leaves no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_runner.h"
#include "tests/support/file_helpers.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using childtest::ChildOptions;
using childtest::ChildRun;
using filetest::readFile;

// The device menu and the booklet question, then a little sound at the title.
const char* kShortGame = "type 1\nkey enter\nkey space\nwait 100\nsettle\n";

class FileFaultsTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_filefaults_" + std::to_string(getpid()));
  fs::path data = dir / "data";
  fs::path pak = data / "pak";
  fs::path victim = dir / "victim.txt";
  fs::path script = dir / "play.txt";

  void SetUp() override {
    if (!fs::exists(testpaths::kestrelExecutable())) GTEST_SKIP() << "no kestrel executable";
    fs::remove_all(dir);
    fs::create_directories(data);
    fs::copy(testpaths::buildDirectory() / "pak", pak, fs::copy_options::recursive);
    fs::remove(pak / "scores.dat");
    std::ofstream(victim) << "precious";
    std::ofstream(script) << kShortGame;
  }
  void TearDown() override { fs::remove_all(dir); }

  ChildRun run(std::vector<std::string> arguments, const ChildOptions& options = {}) {
    std::vector<std::string> all = {"--headless", "--data", data.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ChildOptions inDir = options;
    inDir.workingDirectory = dir.string();
    if (inDir.limitSeconds == 60) inDir.limitSeconds = 30;
    return childtest::runKestrel(all, inDir);
  }
  // The script of a tests/e2e voyage without its screenshots (nothing but the
  // file under test is written), cut after the line holding `until`.
  void writeVoyageScript(const std::string& name, const std::string& until, const std::string& end) {
    std::ifstream in(testpaths::sourceDirectory() / "tests" / "e2e" / name);
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("screenshot", 0) == 0) continue;
      out << line << "\n";
      if (line == until) break;
    }
    out << end;
  }
  std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---------------------------------------------------------------------------
// What is not a regular file where a data file should be.

TEST_F(FileFaultsTest, AFifoOrADeviceAtAPictureIsADamagedFileAndEndsTheGameAtOnce) {
  for (const char* what : {"fifo", "device"}) {
    SCOPED_TRACE(what);
    fs::remove(pak / "title.pak");
    if (std::string(what) == "fifo") {
      ASSERT_EQ(mkfifo((pak / "title.pak").c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", pak / "title.pak");
    }
    ChildRun game = run({"--script", script.string()});
    ASSERT_TRUE(game.exited) << (game.timedOut ? "still waiting after 30 s" : "ended by a signal");
    EXPECT_EQ(game.status, 1);
    EXPECT_NE(game.out.find("error reading file: pak\\title.pak"), std::string::npos) << game.out;
  }
}

TEST_F(FileFaultsTest, AFifoAtTheScoreFileIsAnEmptyTableAndTheGameGoesOn) {
  ASSERT_EQ(mkfifo((pak / "scores.dat").c_str(), 0644), 0);
  // A voyage ended by Ctrl-Break: the score screen reads the table.
  writeVoyageScript("break.txt", "# Hit a key", "");
  ChildRun game = run({"--script", script.string()});
  ASSERT_TRUE(game.exited) << (game.timedOut ? "still waiting after 30 s" : "ended by a signal");
  EXPECT_EQ(game.status, 0) << game.errors;
  EXPECT_TRUE(fs::is_fifo(pak / "scores.dat"));
}

// ---------------------------------------------------------------------------
// A file size limit: the first write fails (EFBIG) instead of killing the game.

TEST_F(FileFaultsTest, UnderAFileSizeLimitEveryOutputEndsWithOneLineAndLeavesNothing) {
  struct Case {
    const char* option;
    const char* file;
    const char* said;  // in the one line
  } cases[] = {
      {"--wav", "sound.wav", "writing "},
      {"--record", "game.kestrec", "writing the recording "},
      {"--dump-state", "state.json", "cannot write the state dump "},
  };
  // Nothing at all, or a start (the recording's header fits, not the rest).
  for (rlim_t limit : {rlim_t(0), rlim_t(20)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.option) + " with a limit of " + std::to_string(limit) + " bytes");
      fs::path file = dir / c.file;
      std::vector<std::string> before = namesIn(dir);
      ChildOptions limited;
      limited.fileSizeLimit = limit;
      ChildRun game = run({"--script", script.string(), c.option, file.string()}, limited);
      ASSERT_TRUE(game.exited) << "ended by signal " << game.signal;
      EXPECT_EQ(game.status, 1) << game.errors;
      EXPECT_NE(game.errors.find(c.said + file.string()), std::string::npos) << game.errors;
      EXPECT_NE(game.errors.find("File too large"), std::string::npos) << game.errors;
      EXPECT_EQ(childtest::lineCount(game.errors), 1) << game.errors;
      // No temporary either. (A sound file that got its header and some sound
      // is kept, its header true for what it holds: HeadlessFaultsTest.)
      EXPECT_EQ(namesIn(dir), before);
    }
  }
}

TEST_F(FileFaultsTest, UnderAFileSizeLimitTheScoreSaveFailsWithoutAWordOnTheTerminalAndLeavesNothing) {
  // A voyage won; the name entered; the save fails (dialog 8), the game goes on.
  writeVoyageScript("won.txt", "type Anna Lindqvist", "key enter\nwait 20\nsettle\n");
  ChildOptions limited;
  limited.fileSizeLimit = 0;
  ChildRun game = run({"--script", script.string()}, limited);
  ASSERT_TRUE(game.exited) << "ended by signal " << game.signal;
  EXPECT_EQ(game.status, 0) << game.errors;
  EXPECT_EQ(game.errors, "");
  for (const std::string& name : namesIn(pak)) EXPECT_NE(name.rfind("scores", 0), 0u) << name;
  // The same voyage without the limit does save its entry.
  ChildRun unlimited = run({"--script", script.string()});
  EXPECT_EQ(unlimited.status, 0) << unlimited.errors;
  EXPECT_NE(readFile(pak / "scores.dat").find("Anna Lindqvist"), std::string::npos);
  std::vector<std::string> scoreFiles;
  for (const std::string& name : namesIn(pak)) {
    if (name.rfind("scores", 0) == 0) scoreFiles.push_back(name);
  }
  EXPECT_EQ(scoreFiles, std::vector<std::string>{"scores.dat"});
}

// ---------------------------------------------------------------------------
// Links planted at the files the game writes, and at their temporaries.

TEST_F(FileFaultsTest, ALinkAtAnOutputIsRefusedAtTheStartAndALinkAtItsTemporaryIsNeverFollowed) {
  for (const char* option : {"--wav", "--record", "--dump-state"}) {
    SCOPED_TRACE(option);
    fs::path file = dir / "out.file";
    fs::create_symlink(victim, file);
    ChildRun refused = run({"--script", script.string(), option, file.string()});
    EXPECT_TRUE(refused.exited);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find(file.string()), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("symbolic link"), std::string::npos) << refused.errors;
    EXPECT_TRUE(fs::is_symlink(file));
    fs::remove(file);

    fs::create_symlink(victim, file.string() + ".new");
    ChildRun game = run({"--script", script.string(), option, file.string()});
    EXPECT_TRUE(game.exited);
    EXPECT_EQ(game.status, 0) << game.errors;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_GT(fs::file_size(file), 10u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".new")));
    fs::remove(file);
    EXPECT_EQ(readFile(victim), "precious");
  }
}

}  // namespace
