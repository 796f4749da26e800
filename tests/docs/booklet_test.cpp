// The instruction booklet (docs/booklet.md) and its pictures: every picture is
// what the game makes now from its script in docs/pictures/, the booklet shows
// each one, and the loading drill done as its pictures show loads a gun and
// fires it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/paths.h"

namespace {

using e2etest::fs::path;
namespace fs = std::filesystem;
using filetest::readFile;

const path kPictures = testpaths::sourceDirectory() / "docs" / "pictures";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Any size of PNG, as RGB bytes; width 0 when it cannot be read.
Picture readPicture(const path& file) {
  Picture picture;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return picture;
  picture.width = int(image.width);
  picture.height = int(image.height);
  return picture;
}

std::set<std::string> pngNames(const path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  }
  return names;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Booklet, EveryCommittedPictureIsWhatItsScriptMakesNow) {
  path build = testpaths::buildDirectory();
  path out = fs::temp_directory_path() / ("kestrel_booklet_" + std::to_string(getpid()));
  fs::remove_all(out);
  std::string command =
      programtest::shellQuoted((testpaths::sourceDirectory() / "tools" / "booklet-pictures.sh").string()) + " " +
      programtest::shellQuoted(build.string()) + " " + programtest::shellQuoted(out.string()) + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> made = pngNames(out), committed = pngNames(kPictures);
  EXPECT_EQ(made, committed) << "make them again with tools/booklet-pictures.sh";
  EXPECT_GE(committed.size(), 40u);
  for (const std::string& name : committed) {
    if (!made.count(name)) continue;
    Picture now = readPicture(out / name), then = readPicture(kPictures / name);
    ASSERT_GT(then.width, 0) << name;
    EXPECT_TRUE(now.width == then.width && now.height == then.height && now.rgb == then.rgb)
        << name << " is no longer what its script makes: make the pictures again with tools/booklet-pictures.sh";
  }
  fs::remove_all(out);
}

TEST(Booklet, ShowsEveryPictureAndOnlyPicturesThatAreMade) {
  std::string booklet = readFile(testpaths::sourceDirectory() / "docs" / "booklet.md");
  ASSERT_FALSE(booklet.empty());
  std::set<std::string> shown;
  std::regex image(R"(\]\(pictures/([A-Za-z0-9_-]+\.png)\))");
  for (auto it = std::sregex_iterator(booklet.begin(), booklet.end(), image); it != std::sregex_iterator(); ++it) {
    shown.insert((*it)[1]);
  }
  EXPECT_EQ(shown, pngNames(kPictures));
  // Every step of the drill has its picture, in order.
  size_t at = 0;
  for (int step = 1; step <= 12; ++step) {
    char name[32];
    std::snprintf(name, sizeof name, "pictures/drill-%02d.png", step);
    size_t found = booklet.find(name, at);
    EXPECT_NE(found, std::string::npos) << name;
    if (found != std::string::npos) at = found;
  }
}

class BookletDrill : public e2etest::VoyageRunTest {};

// The drill script presses the button only where a picture shows the pointer:
// each press is the line right after its picture. Played alone, it marks gun 8,
// loads it and fires it.
TEST_F(BookletDrill, DoneAsItsPicturesShowItLoadsTheGunAndFiresIt) {
  std::vector<std::string> script = lines(readFile(kPictures / "drill.txt"));
  ASSERT_FALSE(script.empty());
  bool inBattle = false;
  int pictured = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i].rfind("screenshot drill-", 0) == 0) inBattle = true;
    if (!inBattle || script[i] != "key kp5") continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(script[i - 1].rfind("screenshot drill-", 0), 0u) << "line " << i + 1 << ": a press no picture shows";
    ++pictured;
  }
  EXPECT_EQ(pictured, 11);  // Load, gun 8, the bucket and the seven clicks after it, Fire

  programtest::ProgramRun run = runHeadless("--script " + programtest::shellQuoted((kPictures / "drill.txt").string()));
  ASSERT_TRUE(run.exited && run.status == 0) << run.errors;
  std::vector<std::string> dumps;
  for (const std::string& line : lines(dump())) {
    if (!line.empty() && line[0] == '{') dumps.push_back(line);
  }
  ASSERT_GE(dumps.size(), 3u);
  // The state is dumped with gun 8 marked, loaded, fired.
  const char* expected[3] = {"[0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0]",
                             "[0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0]",
                             "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e2etest::arrayField(dumps[i], "gunState"), expected[i]) << "dump " << i + 1;
    EXPECT_EQ(e2etest::field(dumps[i], "shot"), 44) << "dump " << i + 1;  // one unit of the 45, taken at the mark
    EXPECT_EQ(e2etest::field(dumps[i], "selectedGun"), 8);
  }
}

}  // namespace
