// The player's own files: where screenshots and a score table of an installed
// game go, following the user's XDG directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/files/user_files.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screenshot.h"
#include "tests/support/png_read.h"

namespace {

namespace fs = std::filesystem;

// A home of its own for each test, with the XDG variables cleared.
class UserFilesTest : public ::testing::Test {
 protected:
  // Points HOME at an empty directory named after the process id, so test processes running side
  // by side do not share one. The old values are saved before anything is changed, because
  // TearDown puts them back from that list.
  void SetUp() override {
    home = fs::temp_directory_path() / ("kestrel_home_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    platform::headless::startForTests();
  }
  void TearDown() override {
    for (auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(home);
  }
  fs::path home;
  // An empty optional marks a variable that was not set, so TearDown unsets it again instead of
  // leaving it as an empty string, which getenv would report as set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(UserFilesTest, DataDirectoryFollowsXdgDataHomeElseHome) {
  EXPECT_EQ(platform::userDataDirectory(), home.string() + "/.local/share/kestrel");
  setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(platform::userDataDirectory(), "/somewhere/data/kestrel");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(platform::userDataDirectory(), home.string() + "/.local/share/kestrel");
  // With neither variable there is no base to build a path on, and the answer is an empty string
  // rather than a relative path.
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::userDataDirectory(), "");
}

// Climbs from the weakest source to the strongest: data directory, ~/Pictures, user-dirs.dirs,
// then the environment variable. Nothing from an earlier step is removed, so each check also shows
// that the new source wins over those before it.
TEST_F(UserFilesTest, ScreenshotsGoToThePicturesDirectoryElseTheDataDirectory) {
  EXPECT_EQ(platform::screenshotDirectory(), home.string() + "/.local/share/kestrel");
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(platform::screenshotDirectory(), (home / "Pictures").string());
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Bilder");
  // The unnamed stream is closed at the end of this statement, so the settings are on disk before
  // the next lookup. $HOME stands literally in the file and has to be expanded by its reader.
  std::ofstream(home / ".config/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::screenshotDirectory(), (home / "Bilder").string());
  fs::create_directories(home / "shots");
  setenv("XDG_PICTURES_DIR", (home / "shots").c_str(), 1);
  EXPECT_EQ(platform::screenshotDirectory(), (home / "shots").string());
}

TEST_F(UserFilesTest, ScreenshotIsTheScreenAsShownAt320x200AndNeverReplacesOne) {
  platform::setVideoMode(4);
  platform::setPalette(1);
  // 37 is odd, so 256 bytes in a row take 256 different values: byte 7 gives 259, cut to 3. A
  // shifted or swapped byte thus changes the picture.
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::screen[i] = uint8_t(i * 37);
  std::vector<uint32_t> shown(320 * 200);
  platform::renderRgb(shown.data());

  // Two shots straight after each other will usually fall in the same second, so a time stamp
  // alone would not keep their names apart.
  std::string first = platform::saveScreenshot();
  std::string second = platform::saveScreenshot();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), home / ".local/share/kestrel");
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(fs::path(first).filename().string().rfind("kestrel-", 0), 0u);
  EXPECT_EQ(pngtest::readScreenshot(first), shown);
  EXPECT_EQ(pngtest::readScreenshot(second), shown);
}

// Runs body as a user who cannot write a read-only directory (root can write
// anything, so a root test process drops to nobody in a child) and waits for it.
// What body did is checked on disk by the caller.
template <typename Body>
void asOrdinaryUser(Body body) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user id is dropped, the process has no right left to change
    // its group. If either call fails, body is not run and its report files stay missing.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    body();
    // _exit keeps the child from returning into the test runner and from flushing stdio buffers
    // copied from the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

// A file that cannot be opened reads as "", so a report the child never wrote fails a comparison
// with the expected text.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds an installed game's data directory under the test's home, plus "out", where the child
// leaves its results. The home and "out" are open to everyone because the child may run as nobody
// and still has to create files there.
class ReadOnlyDataTest : public UserFilesTest {
 protected:
  void SetUp() override {
    UserFilesTest::SetUp();
    fs::permissions(home, fs::perms::all);
    data = home / "installed";
    fs::create_directories(data / "pak");
    fs::create_directories(home / "out");
    fs::permissions(home / "out", fs::perms::all);
    platform::setDataDirectory(data.c_str());
  }
  void TearDown() override {
    // Gives the owner write permission back after lock(), without which an ordinary user could not
    // remove the files inside. The base class deletes the whole tree, so it comes last.
    fs::permissions(data / "pak", fs::perms::owner_all);
    platform::setDataDirectory(".");
    UserFilesTest::TearDown();
  }
  // Mode 0555: files inside can still be found and opened, but an ordinary user, even the owner,
  // can add, rename or remove none. A test must therefore put its shipped files there before
  // calling this.
  void lock() {
    fs::permissions(data / "pak", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  // What the data file reads as, written where the parent can see it.
  static void reportReading(const char* out) {
    std::string text = "(none)";
    // The spelling differs on purpose from pak/scores.dat on disk: the lookup has to turn the
    // backslash and disregard case.
    if (FILE* file = platform::openDataFile("PAK\\Scores.DAT", "rb")) {
      char buffer[64] = {};
      text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
      std::fclose(file);
    }
    std::ofstream(out) << text;
  }
  fs::path data;
};

TEST_F(ReadOnlyDataTest, ScoreFileOfAReadOnlyDataDirectoryLivesInTheUsersDataDirectory) {
  std::ofstream(data / "pak/scores.dat") << "shipped";
  lock();
  fs::path report = home / "out/report", afterWrite = home / "out/after";
  fs::path result = home / "out/result";
  asOrdinaryUser([&] {
    // The order matters: this read must precede the replacement, since afterwards the user's own
    // table is found ahead of the shipped one.
    reportReading(report.c_str());  // nothing of the user's yet: the shipped table
    bool replaced = platform::replaceDataFile("pak\\scores.dat", "newer", 5);
    std::ofstream(result) << (replaced ? "replaced" : "failed");
    reportReading(afterWrite.c_str());
  });
  EXPECT_EQ(fileText(report), "shipped");
  EXPECT_EQ(fileText(result), "replaced");
  EXPECT_EQ(fileText(afterWrite), "newer");
  EXPECT_EQ(fileText(home / ".local/share/kestrel/scores.dat"), "newer");
  EXPECT_EQ(fileText(data / "pak/scores.dat"), "shipped");  // the installed file is left alone
}

TEST_F(ReadOnlyDataTest, XdgDataHomeIsFollowed) {
  lock();
  fs::create_directories(home / "xdg");
  fs::permissions(home / "xdg", fs::perms::all);
  setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
  fs::path report = home / "out/report";
  asOrdinaryUser([&] {
    platform::replaceDataFile("pak\\scores.dat", "mine", 4);
    reportReading(report.c_str());
  });
  EXPECT_EQ(fileText(home / "xdg/kestrel/scores.dat"), "mine");
  EXPECT_EQ(fileText(report), "mine");
  EXPECT_FALSE(fs::exists(data / "pak/scores.dat"));
}

TEST_F(ReadOnlyDataTest, AWritableDataDirectoryKeepsItsScoreFileAsBefore) {
  std::ofstream(data / "pak/scores.dat") << "beside";
  fs::permissions(data / "pak", fs::perms::all);
  // The parent made this file and the child may be another user, so the file is opened up as well
  // as its directory.
  fs::permissions(data / "pak/scores.dat", fs::perms::all);
  fs::path report = home / "out/report";
  asOrdinaryUser([&] {
    platform::replaceDataFile("pak\\scores.dat", "again", 5);
    reportReading(report.c_str());
  });
  EXPECT_EQ(fileText(data / "pak/scores.dat"), "again");
  EXPECT_EQ(fileText(report), "again");
  EXPECT_FALSE(fs::exists(home / ".local/share/kestrel"));
}

// A back end whose files live in storage of its own (the browser's) saves them
// when the game has replaced one, and only then.
int filesWritten = 0;
TEST_F(UserFilesTest, AReplacedDataFileIsToldToTheBackEndAndAFailedOneIsNot) {
  // Starts from a copy of the current back end, so everything but the hook keeps working as
  // before.
  platform::Backend withStorage = platform::backend();
  withStorage.fileWritten = [] { ++filesWritten; };
  platform::setBackend(withStorage);
  filesWritten = 0;
  fs::create_directories(home / "pak");
  platform::setDataDirectory(home.c_str());
  EXPECT_TRUE(platform::replaceDataFile("pak\\scores.dat", "table", 5));
  EXPECT_EQ(filesWritten, 1);
  // There is no "pak" under this directory, so the write beside the data fails too, and the count
  // must stay at 1.
  platform::setDataDirectory((home / "missing").c_str());
  unsetenv("HOME");  // and no user's directory to fall back on
  EXPECT_FALSE(platform::replaceDataFile("pak\\scores.dat", "table", 5));
  EXPECT_EQ(filesWritten, 1);
  // The base TearDown does not reset the data directory, so it is done here.
  platform::setDataDirectory(".");
}

TEST_F(ReadOnlyDataTest, ScreenshotThatCannotBeWrittenGivesNoPath) {
  fs::create_directories(home / "locked");
  setenv("XDG_PICTURES_DIR", (home / "locked").c_str(), 1);
  fs::path result = home / "out/result";
  // The brackets tell an empty path, "[]", from a child that wrote nothing, which reads as "".
  asOrdinaryUser([&] { std::ofstream(result) << "[" << platform::saveScreenshot() << "]"; });
  EXPECT_EQ(fileText(result), "[]");
  EXPECT_TRUE(fs::is_empty(home / "locked"));
}

}  // namespace
