// The player's own files: where screenshots and a score table of an installed
// game go, following the user's XDG directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/user_files.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

// A home of its own for each test, with the XDG variables cleared.
class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name, so whatever lies there is removed before the directory is made anew.
    home = fs::temp_directory_path() / ("kestrel_home_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // empty optional marks a variable that was not set, as distinct from one set to an empty
      // string.
      saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    platform::headless::startForTests();
  }
  void TearDown() override {
    // Also undoes what a test body set or unset itself, such as HOME, so later tests in the
    // process see the original environment.
    for (auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(home);
  }
  fs::path home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(UserFilesTest, DataDirectoryFollowsXdgDataHomeElseHome) {
  EXPECT_EQ(platform::userDataDirectory(), home.string() + "/.local/share/kestrel");
  setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(platform::userDataDirectory(), "/somewhere/data/kestrel");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(platform::userDataDirectory(), home.string() + "/.local/share/kestrel");
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(platform::userDataDirectory(), "");
}

// Each step adds a source that outranks the ones before it and leaves those in place, so the order
// of the steps is what proves the precedence.
TEST_F(UserFilesTest, ScreenshotsGoToThePicturesDirectoryElseTheDataDirectory) {
  EXPECT_EQ(platform::screenshotDirectory(), home.string() + "/.local/share/kestrel");
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(platform::screenshotDirectory(), (home / "Pictures").string());
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Bilder");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next call looks for it.
  std::ofstream(home / ".config/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::screenshotDirectory(), (home / "Bilder").string());
  fs::create_directories(home / "shots");
  setenv("XDG_PICTURES_DIR", (home / "shots").c_str(), 1);
  EXPECT_EQ(platform::screenshotDirectory(), (home / "shots").string());
}

TEST_F(UserFilesTest, ScreenshotIsTheScreenAsShownAt320x200AndNeverReplacesOne) {
  platform::setVideoMode(4);
  platform::setPalette(1);
  // 37 is odd, so the bytes run through all 256 values before repeating: byte 7 holds 259 - 256 =
  // 3.
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::screen[i] = uint8_t(i * 37);
  std::vector<uint32_t> shown(320 * 200);
  platform::renderRgb(shown.data());

  std::string first = platform::saveScreenshot();
  std::string second = platform::saveScreenshot();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // The fresh home has no Pictures directory, so the data directory is used, and saving has to
  // create it.
  EXPECT_EQ(fs::path(first).parent_path(), home / ".local/share/kestrel");
  EXPECT_EQ(fs::path(first).filename().string().rfind("kestrel-", 0), 0u);
  // Read only after the second save, so an overwritten first file would show.
  EXPECT_EQ(pngtest::readScreenshot(first), shown);
  EXPECT_EQ(pngtest::readScreenshot(second), shown);
}

TEST_F(UserFilesTest, ScreenshotThatCannotBeWrittenGivesNoPath) {
  fs::create_directories(home / "locked");
  // Readable and searchable but not writable. Root passes such permissions, hence the skip below.
  // TearDown can still remove the directory, as it is empty and its parent is writable.
  chmod((home / "locked").c_str(), 0500);
  setenv("XDG_PICTURES_DIR", (home / "locked").c_str(), 1);
  if (access((home / "locked").c_str(), W_OK) == 0) GTEST_SKIP() << "running as root";
  EXPECT_EQ(platform::saveScreenshot(), "");
}

}  // namespace
