// The one writer of the game's files and the reader of its data files, against
// what may lie at a path: links, FIFOs, devices, directories, read-only and
// huge files, a full disk, a second game holding the table's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/safe_file.h"
#include "host/files/user_files.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screenshot.h"
#include "tests/support/file_helpers.h"

namespace {

namespace fs = std::filesystem;
using filetest::readFile;

// A blocking call that should not block is cut off by an alarm instead of
// hanging the tests: it then fails with EINTR, which the test sees.
extern "C" void onAlarm(int) {}
struct AlarmGuard {
  struct sigaction before {};
  explicit AlarmGuard(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = onAlarm;  // no SA_RESTART: the call is interrupted
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &before);
    alarm(seconds);
  }
  ~AlarmGuard() {
    alarm(0);
    sigaction(SIGALRM, &before, nullptr);
  }
};

class SafeFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_safefile_" + std::to_string(getpid()));
  fs::path victim = dir / "victim.txt";
  fs::path target = dir / "table.dat";
  void SetUp() override {
    platform::headless::startForTests();
    fs::remove_all(dir);
    fs::create_directories(dir / "pak");
    std::ofstream(victim) << "precious";
  }
  void TearDown() override {
    platform::unlockDataFile();
    platform::setDataDirectory(".");
    fs::remove_all(dir);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string write(const fs::path& path, const std::string& text,
                           platform::WriteKind kind = platform::WriteKind::replace) {
    std::string reason;
    return platform::writeWholeFile(path.string(), text.data(), text.size(), kind, &reason) ? "" : reason;
  }
};

// ---------------------------------------------------------------------------
// Replacing.

TEST_F(SafeFileTest, WhatLiesAtTheTargetDecidesAndNothingIsWrittenThroughALink) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& target, const fs::path& victim);
    const char* refusal;  // "" when the target is replaced
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, ""},
      {"a regular file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "old"; }, ""},
      {"a link", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); }, "symbolic link"},
      {"a link to nothing", [](const fs::path& t, const fs::path&) { fs::create_symlink("gone", t); }, "symbolic link"},
      {"a FIFO", [](const fs::path& t, const fs::path&) { mkfifo(t.c_str(), 0644); }, "not a regular file"},
      {"a directory", [](const fs::path& t, const fs::path&) { fs::create_directory(t); }, "not a regular file"},
      {"a read-only file",
       [](const fs::path& t, const fs::path&) {
         std::ofstream(t) << "old";
         fs::permissions(t, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    c.make(target, victim);
    fs::file_status before = fs::symlink_status(target);
    std::string oldText = fs::is_regular_file(before) ? readFile(target) : "";
    std::vector<std::string> namesBefore = names();
    std::string refusal = write(target, "new table");
    if (*c.refusal == 0) {
      EXPECT_EQ(refusal, "");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(readFile(target), "new table");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
      EXPECT_EQ(fs::symlink_status(target).type(), before.type());
      if (fs::is_regular_file(before)) {
        EXPECT_EQ(readFile(target), oldText);
      }
      EXPECT_EQ(names(), namesBefore);  // no temporary left
    }
    EXPECT_EQ(readFile(victim), "precious");
    std::error_code ignored;
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
  }
}

// The old writer opened the fixed name "<target>.new" for writing: a link put
// there was followed. Whatever lies there now is taken away unread; only a
// directory stays, and the write fails.
TEST_F(SafeFileTest, WhatLiesAtTheTemporaryNameIsNeverOpened) {
  const fs::path temporary = platform::temporaryNameFor(target.string());
  EXPECT_EQ(temporary, dir / "table.dat.new");
  std::ofstream(target) << "old";
  fs::create_symlink(victim, temporary);
  EXPECT_EQ(write(target, "new"), "");
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));

  std::ofstream(temporary) << "left by a write that was killed";
  EXPECT_EQ(write(target, "newer"), "");
  EXPECT_EQ(readFile(target), "newer");
  EXPECT_FALSE(fs::exists(temporary));

  fs::create_directory(temporary);
  EXPECT_NE(write(target, "newest"), "");
  EXPECT_EQ(readFile(target), "newer");
  EXPECT_TRUE(fs::is_directory(temporary));
}

TEST_F(SafeFileTest, ANewFileHasTheUsualModeAndAReplacedOneKeepsItsOwn) {
  mode_t mask = umask(027);
  EXPECT_EQ(write(target, "new"), "");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  fs::permissions(target, fs::perms(0600));
  EXPECT_EQ(write(target, "again"), "");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
  umask(mask);
}

// A full disk (a file size limit here): the old file stays whole, and no
// temporary is left. (SIGXFSZ is ignored in the tests as in the program.)
TEST_F(SafeFileTest, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
  std::ofstream(target) << "old";
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string refusal = write(target, std::string(1000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(refusal, std::strerror(EFBIG));
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"pak", "table.dat", "victim.txt"}));
}

TEST_F(SafeFileTest, AStreamedFileTakesItsNameOnlyWhenCommitted) {
  std::ofstream(target) << "old";
  platform::SafeFile file;
  ASSERT_TRUE(platform::beginWrite(file, target.string()));
  ASSERT_TRUE(platform::writeMore(file, "0123456789", 10));
  ASSERT_TRUE(platform::writeAt(file, 0, "AB", 2));
  EXPECT_EQ(readFile(target), "old");
  ASSERT_TRUE(platform::commitWrite(file));
  EXPECT_EQ(readFile(target), "AB23456789");

  ASSERT_TRUE(platform::beginWrite(file, target.string()));
  platform::writeMore(file, "dropped", 7);
  platform::abandonWrite(file);
  EXPECT_EQ(readFile(target), "AB23456789");

  // A target turned into a link while the file was written is not replaced.
  ASSERT_TRUE(platform::beginWrite(file, target.string()));
  platform::writeMore(file, "late", 4);
  fs::remove(target);
  fs::create_symlink(victim, target);
  EXPECT_FALSE(platform::commitWrite(file));
  EXPECT_NE(file.reason.find("symbolic link"), std::string::npos) << file.reason;
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_EQ(names(), (std::vector<std::string>{"pak", "table.dat", "victim.txt"}));
}

TEST_F(SafeFileTest, ANewFileNeverReplacesAnything) {
  fs::path shot = dir / "shot.png";
  EXPECT_EQ(write(shot, "first", platform::WriteKind::createNew), "");
  EXPECT_NE(write(shot, "second", platform::WriteKind::createNew), "");
  EXPECT_EQ(readFile(shot), "first");
  fs::path link = dir / "link.png";
  fs::create_symlink(victim, link);
  EXPECT_NE(write(link, "through", platform::WriteKind::createNew), "");
  fs::create_symlink(dir / "missing.txt", dir / "dangling.png");
  EXPECT_NE(write(dir / "dangling.png", "through", platform::WriteKind::createNew), "");
  EXPECT_FALSE(fs::exists(dir / "missing.txt"));
  EXPECT_EQ(readFile(victim), "precious");
}

// An F12 screenshot is a new file: a link planted at the name it would take
// is passed over for the next name.
TEST_F(SafeFileTest, AScreenshotIsANewFileBesideALinkAtItsName) {
  const char* home = std::getenv("HOME");
  std::string savedHome = home ? home : "";
  setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
  std::vector<std::string> taken;
  for (int second = 0; second < 3; ++second) {
    // The names of this second and the next few, in case the clock moves on.
    std::time_t now = std::time(nullptr) + second;
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path name = dir / ("kestrel-" + std::string(stamp) + ".png");
    fs::create_symlink(victim, name);
    taken.push_back(name.string());
  }
  std::string path = platform::saveScreenshot();
  unsetenv("XDG_PICTURES_DIR");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::find(taken.begin(), taken.end(), path), taken.end()) << path;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  EXPECT_EQ(readFile(victim), "precious");
}

// ---------------------------------------------------------------------------
// Reading.

TEST_F(SafeFileTest, ADataFileThatIsNoRegularFileOfItsSizeOpensAsADamagedOne) {
  platform::setDataDirectory(dir.c_str());
  struct Case {
    const char* what;
    const char* name;
    void (*make)(const fs::path& path);
    int error;  // of every read; 0: a good file
  } cases[] = {
      {"a picture", "pak\\title.pak", [](const fs::path& p) { std::ofstream(p) << "picture"; }, 0},
      {"a FIFO", "pak\\title.pak", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, EINVAL},
      {"a device", "pak\\title.pak", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, EINVAL},
      {"a directory", "pak\\title.pak", [](const fs::path& p) { fs::create_directory(p); }, EISDIR},
      {"a huge picture", "pak\\title.pak",
       [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), 50 * 1024 * 1024); }, EFBIG},
      {"a huge font", "pak\\fonts.fnt", [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), 100000); },
       EFBIG},
      {"a huge score file", "pak\\scores.dat",
       [](const fs::path& p) { fs::resize_file((std::ofstream(p), p), 100000); }, EFBIG},
      {"a FIFO at the score file", "pak\\scores.dat", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path path = dir / "pak" / (std::string(c.name).substr(4));
    fs::remove_all(path);
    c.make(path);
    FILE* file = nullptr;
    int openError = 0;
    {
      AlarmGuard guard(5);  // the old open of a FIFO waited for ever
      errno = 0;
      file = platform::openDataFile(c.name, "rb");
      openError = errno;
    }
    ASSERT_NE(file, nullptr) << std::strerror(openError);
    char byte;
    errno = 0;
    size_t read = std::fread(&byte, 1, 1, file);
    int readError = errno;
    std::fclose(file);
    if (c.error == 0) {
      EXPECT_EQ(read, 1u);
    } else {
      EXPECT_EQ(read, 0u);
      EXPECT_EQ(readError, c.error) << std::strerror(readError);
    }
  }
  EXPECT_EQ(platform::openDataFile("pak\\missing.pak", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::openDataFile("pak\\title.pak", "wb"), nullptr);  // writes go through replaceDataFile
}

TEST_F(SafeFileTest, AFifoAtTheUsersDirectorySettingsDoesNotHoldTheScreenshotUp) {
  fs::create_directories(dir / "config");
  ASSERT_EQ(mkfifo((dir / "config" / "user-dirs.dirs").c_str(), 0644), 0);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  std::string chosen;
  {
    AlarmGuard guard(5);
    chosen = platform::screenshotDirectory();
  }
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(chosen.empty());
  EXPECT_TRUE(fs::is_fifo(dir / "config" / "user-dirs.dirs"));
}

// ---------------------------------------------------------------------------
// The table's lock.

// Whether another process could take the lock on the file now.
bool othersCanLock(const fs::path& lockFile) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open(lockFile.c_str(), O_RDWR | O_NOFOLLOW);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SafeFileTest, TheTablesLockHoldsOtherGamesOffAndLeavesNoFile) {
  platform::setDataDirectory(dir.c_str());
  const fs::path lockFile = dir / "pak" / "scores.dat.lock";
  ASSERT_TRUE(platform::lockDataFile("pak\\scores.dat"));
  ASSERT_TRUE(fs::is_regular_file(lockFile));
  EXPECT_FALSE(othersCanLock(lockFile));
  platform::unlockDataFile();
  EXPECT_FALSE(fs::exists(lockFile));

  // A lock file left by a game that was killed is taken as it is.
  std::ofstream(lockFile) << "";
  ASSERT_TRUE(platform::lockDataFile("pak\\scores.dat"));
  EXPECT_FALSE(othersCanLock(lockFile));
  platform::unlockDataFile();

  // A link there is neither followed nor taken away: no lock, and the save
  // goes on without one.
  fs::create_symlink(victim, lockFile);
  EXPECT_FALSE(platform::lockDataFile("pak\\scores.dat"));
  EXPECT_TRUE(fs::is_symlink(lockFile));
  EXPECT_EQ(readFile(victim), "precious");
}

}  // namespace
