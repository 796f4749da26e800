// The game as cmake --install puts it under a prefix: the executable, the data
// beside it in share/, a desktop entry and its icon, the booklet as a web page;
// started from anywhere it finds its data without --data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/program_runner.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Install, PutsTheGameItsDataADesktopEntryAnIconAndTheBookletUnderAnyPrefix) {
  fs::path build = testpaths::buildDirectory();
  fs::path prefix = fs::temp_directory_path() / ("kestrel_prefix_" + std::to_string(getpid())) / "opt" / "game";
  fs::remove_all(prefix.parent_path().parent_path());
  std::string install = "cmake --install " + programtest::shellQuoted(build.string()) + " --prefix " +
                        programtest::shellQuoted(prefix.string()) + " >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);

  EXPECT_TRUE(fs::exists(prefix / "bin/kestrel"));
  EXPECT_TRUE(fs::exists(prefix / "share/kestrel/pak/LOGO.pak"));
  EXPECT_TRUE(fs::exists(prefix / "share/kestrel/pak/fastfont.fnt"));
  EXPECT_FALSE(fs::exists(prefix / "share/kestrel/pak/scores.dat"));  // the build's own table stays behind
  std::string entry = fileText(prefix / "share/applications/kestrel.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Kestrel\n", "\nExec=kestrel\n",
                           "\nIcon=kestrel\n", "\nCategories=Game;"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  EXPECT_GT(fs::file_size(prefix / "share/icons/hicolor/128x128/apps/kestrel.png"), 100u);
  EXPECT_NE(fileText(prefix / "share/icons/hicolor/scalable/apps/kestrel.svg").find("<svg"), std::string::npos);

  // The instruction booklet as a web page, with its style and every picture it shows.
  fs::path doc = prefix / "share/doc/kestrel";
  std::string booklet = fileText(doc / "booklet.html");
  for (const char* part : {"<!doctype html>", "<link rel=\"stylesheet\" href=\"booklet.css\">",
                           "<h3 id=\"loading-a-gun-the-drill-step-by-step\">", "<table>", "<td><strong>Tobruk</strong></td>",
                           "<a href=\"#at-sea-the-battle-screen\">"}) {
    EXPECT_NE(booklet.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(booklet.find("@BODY@"), std::string::npos);
  EXPECT_NE(fileText(doc / "booklet.css").find("image-rendering"), std::string::npos);
  size_t pictures = 0;
  for (size_t at = booklet.find("<img src=\""); at != std::string::npos; at = booklet.find("<img src=\"", at + 1)) {
    size_t begin = at + 10;
    std::string src = booklet.substr(begin, booklet.find('"', begin) - begin);
    EXPECT_EQ(src.rfind("pictures/", 0), 0u) << src;
    EXPECT_EQ(fileText(doc / src).substr(1, 3), "PNG") << src;
    ++pictures;
  }
  EXPECT_GE(pictures, 40u);

  // Started from elsewhere, without --data: the logo comes up from the installed data.
  fs::path script = prefix / "script.txt", shot = prefix / "logo.png";
  std::ofstream(script) << "key 1\nkey enter\nsettle\nkey space\nsettle\nscreenshot " << shot.string() << "\nquit\n";
  std::string run = "cd / && timeout -s KILL 30 " + programtest::shellQuoted((prefix / "bin/kestrel").string()) +
                    " --headless --script " + programtest::shellQuoted(script.string()) + " >/dev/null 2>&1";
  int status = std::system(("sh -c " + programtest::shellQuoted(run)).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<uint32_t> pixels = pngtest::readScreenshot(shot.string());
  ASSERT_EQ(pixels.size(), 320u * 200u);
  // The logo's picture, in colours the text screens before it never show.
  size_t magenta = 0;
  for (uint32_t p : pixels) magenta += p == 0xFF55FF;
  EXPECT_GT(magenta, 300u);
  fs::remove_all(prefix.parent_path().parent_path());
}

}  // namespace
