// What the real program says when its data files cannot be used: the game's
// own report (the BUGOUT on the error stream, a picture's message on the
// standard output), after one line of the host's on the error stream that
// names the file on disk and what is wrong with it; and, for a data directory
// that is not there, one line before the game starts. Exit status 1 always.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using programtest::shellQuoted;

struct Output {
  int status = -1;
  std::string out, err;
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataFileMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrel_data_messages_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A data directory of the build's own files, without a score table.
  fs::path freshData(const std::string& name) {
    fs::path data = dir / name;
    fs::create_directories(data);
    fs::copy(testpaths::buildDirectory() / "pak", data / "pak", fs::copy_options::recursive);
    fs::remove(data / "pak" / "scores.dat");
    return data;
  }

  // The device menu and the key after it: the sprites load, then the logo.
  Output play(const fs::path& data) {
    std::ofstream(dir / "play.txt") << "type 1\nkey enter\nkey space\nwait 200\nsettle\n";
    std::string command = "timeout -s KILL 30 " + shellQuoted(testpaths::kestrelExecutable().string()) +
                          " --headless --data " + shellQuoted(data.string()) + " --script " +
                          shellQuoted((dir / "play.txt").string()) + " >" + shellQuoted((dir / "out").string()) +
                          " 2>" + shellQuoted((dir / "err").string());
    int status = std::system(command.c_str());
    Output o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = fileText(dir / "out");
    o.err = fileText(dir / "err");
    return o;
  }

  fs::path dir;
};

TEST_F(DataFileMessagesTest, ADataDirectoryWithoutGameDataIsNamedInOneLineBeforeTheGameStarts) {
  fs::create_directories(dir / "empty");
  struct Case {
    fs::path data;
    const char* missing;
  } cases[] = {
      {dir / "nonexistent", "there is no such directory"},
      {dir / "empty", "it has no pak/ directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Output o = play(c.data);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kestrel: no game data in " + c.data.string() + ": " + c.missing +
                         " (--data DIR names the directory that holds pak/)\n");
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(DataFileMessagesTest, EveryRefusedDataFileIsNamedWithItsReasonBeforeTheGamesOwnReport) {
  struct Case {
    const char* what;
    const char* file;  // in pak/
    std::function<void(const fs::path&)> damage;
    // The host's line is "kestrel: " lead, the file's path, then tail (a
    // regular expression); the game's report follows it on the error stream
    // (a regular expression) or on the standard output.
    const char* lead;
    std::string tail;
    std::string gameReport;
    std::string output;
  };
  auto truncateTo = [](uintmax_t size) { return [size](const fs::path& p) { fs::resize_file(p, size); }; };
  auto remove = [](const fs::path& p) { fs::remove(p); };
  const char* opened = "cannot open the data file ";
  const char* read = "cannot read the data file ";
  const char* damaged = "the data file ";
  const std::string bugout = " \n Hit a key\\. \n: ";
  const Case cases[] = {
      {"a missing font", "fastfont.fnt", remove, opened, ": No such file or directory",
       "BUGOUT at File fastfont, line [0-9]+" + bugout + "No such file or directory\n", ""},
      {"a font cut short", "fastfont.fnt", truncateTo(1000), damaged,
       " is damaged: it ends inside the fast font's 4096 bytes \\(it has 1000 bytes\\)",
       "BUGOUT at File fastfont, line [0-9]+" + bugout + "No data available\n", ""},
      {"an empty sprite", "flame.spr", truncateTo(0), damaged,
       " is damaged: it ends inside the sprite's 28-byte header \\(it has 0 bytes\\)",
       "BUGOUT at File sprites, line [0-9]+" + bugout + "No data available\n", ""},
      {"a sprite cut short in its image", "ship11.spr", truncateTo(40), damaged,
       " is damaged: it ends inside the sprite's image \\(it has 40 bytes\\)",
       "BUGOUT at File sprites, line [0-9]+" + bugout + "No data available\n", ""},
      {"a missing picture", "LOGO.pak", remove, opened, ": No such file or directory", "",
       "unable to open file: pak\\LOGO.pak\n"},
      {"a picture cut short", "LOGO.pak", truncateTo(40), damaged,
       " is damaged: its header counts [0-9]+ bytes, the file has 40", "", "error reading file: pak\\LOGO.pak\n:"},
      {"a picture of 100 KB", "LOGO.pak", truncateTo(100'000), damaged,
       " is damaged: it has 100000 bytes, more than the 16005 a picture may have", "",
       "error reading file: pak\\LOGO.pak\n:"},
      // Larger than any data file may be: refused before it is read at all.
      {"a picture of 50 MB", "LOGO.pak", truncateTo(50'000'000), read, ": File too large", "",
       "error reading file: pak\\LOGO.pak\n:"},
      {"a directory for a picture", "LOGO.pak",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directories(p);
       },
       read, ": Is a directory", "", "error reading file: pak\\LOGO.pak\n:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path data = freshData("data");
    fs::path file = data / "pak" / c.file;
    c.damage(file);
    Output o = play(data);
    EXPECT_EQ(o.status, 1);
    std::string hostLine = o.err.substr(0, o.err.find('\n') + 1);
    EXPECT_TRUE(
        std::regex_match(hostLine, std::regex(std::string("kestrel: ") + c.lead + file.string() + c.tail + "\n")))
        << hostLine;
    EXPECT_TRUE(std::regex_match(o.err.substr(hostLine.size()), std::regex(c.gameReport))) << o.err;
    EXPECT_EQ(o.out, c.output);
    fs::remove_all(data);
  }
}

}  // namespace
