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

#include <png.h>
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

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
  // An icon drawn for each standard size, sharp: whole pixels of the game's
  // colours (or none at a rounded corner), never the blend of a scaled drawing.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    fs::path icon = prefix / "share/icons/hicolor" / name / "apps/kestrel.png";
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, icon.c_str())) << icon;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << icon;
    EXPECT_EQ(image.width, unsigned(size));
    EXPECT_EQ(image.height, unsigned(size));
    size_t blended = 0, ship = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      uint32_t rgb = uint32_t(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
      if (rgba[i + 3] == 0) continue;
      bool cga = rgb == 0x0000AA || rgb == 0x00AAAA || rgb == 0xAA00AA || rgb == 0xAAAAAA;
      blended += rgba[i + 3] != 255 || !cga;
      ship += rgb == 0xAA00AA || rgb == 0xAAAAAA;
    }
    EXPECT_EQ(blended, 0u) << name;
    EXPECT_GT(ship, size_t(size * size / 8)) << name;
  }
  EXPECT_NE(fileText(prefix / "share/icons/hicolor/scalable/apps/kestrel.svg").find("<svg"), std::string::npos);

  // The instruction booklet as a web page, with its style and every picture it shows.
  fs::path doc = prefix / "share/doc/kestrel";
  std::string booklet = fileText(doc / "booklet.html");
  for (const char* part : {"<!doctype html>", "<link rel=\"stylesheet\" href=\"booklet.css\">",
                           "<h3 id=\"loading-a-gun-the-drill-step-by-step\">", "<table>",
                           "<td><strong>Tobruk</strong></td>", "<a href=\"#at-sea-the-battle-screen\">"}) {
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

bool onPath(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// What desktops, software centres and distributions read beside the game: the
// manual page, the metainfo, the desktop entry and the licence, each valid under
// the tool that checks it (where that tool is installed).
TEST(Install, PutsAValidManualPageMetainfoDesktopEntryAndTheLicence) {
  fs::path build = testpaths::kestrelExecutable().parent_path();
  fs::path prefix = fs::temp_directory_path() / ("kestrel_prefix_files_" + std::to_string(getpid()));
  fs::remove_all(prefix);
  std::string install = "cmake --install " + programtest::shellQuoted(build.string()) + " --prefix " +
                        programtest::shellQuoted(prefix.string()) + " >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  auto quoted = [&](const char* relative) { return programtest::shellQuoted((prefix / relative).string()); };

  EXPECT_NE(fileText(prefix / "share/doc/kestrel/LICENSE").find("MIT License"), std::string::npos);
  fs::path metainfo = prefix / "share/metainfo/org.kestrelgame.Kestrel.metainfo.xml";
  std::string meta = fileText(metainfo);
  for (const char* part :
       {"<id>org.kestrelgame.Kestrel</id>", "<launchable type=\"desktop-id\">kestrel.desktop<",
        "<content_rating type=\"oars-1.1\">", "<release version=\"1.0\"", "/voyage-chart.png</image>"}) {
    EXPECT_NE(meta.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(meta.find('@'), std::string::npos);  // every placeholder filled in
  // Each screenshot is one of the booklet's pictures installed with the game.
  for (size_t at = meta.find("/pictures/"); at != std::string::npos; at = meta.find("/pictures/", at + 1)) {
    std::string name = meta.substr(at + 10, meta.find('<', at) - at - 10);
    EXPECT_TRUE(fs::exists(prefix / "share/doc/kestrel/pictures" / name)) << name;
  }

  // The manual page, compressed, reads as a page of section 6 with every option.
  std::string page = "zcat " + quoted("share/man/man6/kestrel.6.gz");
  FILE* pipe = popen(page.c_str(), "r");
  std::string roff;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) roff.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(roff.rfind(".\\\" DO NOT MODIFY", 0), 0u) << roff.substr(0, 80);
  for (const char* part :
       {".TH KESTREL \"6\"", "kestrel \\- sail", "\\fB\\-\\-playback\\fR FILE", "\\fB\\-\\-device\\fR DEVICE",
        "Copyright \\(co 2026 The Kestrel developers", "Licence MIT", "scores.dat"}) {
    EXPECT_NE(roff.find(part), std::string::npos) << part;
  }
  if (onPath("man")) {
    EXPECT_EQ(
        std::system(
            ("MANWIDTH=80 man -l " + quoted("share/man/man6/kestrel.6.gz") + " 2>&1 | grep -q 'sail, trade'").c_str()),
        0);
  }
  if (onPath("appstreamcli")) {
    EXPECT_EQ(std::system(
                  ("appstreamcli validate --no-net " + programtest::shellQuoted(metainfo.string()) + " >/dev/null 2>&1")
                      .c_str()),
              0);
  }
  if (onPath("desktop-file-validate")) {
    std::string out = "desktop-file-validate " + quoted("share/applications/kestrel.desktop") + " 2>&1";
    FILE* check = popen(out.c_str(), "r");
    std::string said;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, check)) > 0;) said.append(buffer, n);
    EXPECT_EQ(pclose(check), 0);
    EXPECT_EQ(said, "");  // not even a hint
  }
  fs::remove_all(prefix);
}

// Installed under a prefix anybody could write (as root, every prefix is), the
// game still keeps the score table in the player's data directory: the
// installation is the system's, and a table there would be every user's.
TEST(Install, AnInstalledGameWritesItsScoreTableInTheUsersDirectoryNeverInItsPrefix) {
  fs::path build = testpaths::kestrelExecutable().parent_path();
  fs::path top = fs::temp_directory_path() / ("kestrel_prefix_scores_" + std::to_string(getpid()));
  fs::path prefix = top / "usr", home = top / "home";
  fs::remove_all(top);
  fs::create_directories(home);
  std::string install = "cmake --install " + programtest::shellQuoted(build.string()) + " --prefix " +
                        programtest::shellQuoted(prefix.string()) + " >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  fs::path pak = prefix / "share/kestrel/pak";
  ASSERT_EQ(access(pak.c_str(), W_OK), 0);  // the game could write there

  // A won voyage up to the name of its entry in the table.
  fs::path script = top / "won.txt";
  {
    std::ifstream in(fs::path(KESTREL_SOURCE_DIR) / "tests/e2e/won.txt");
    std::ofstream out(script);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("screenshot", 0) == 0) continue;
      out << line << "\n";
      if (line == "type Anna Lindqvist") break;
    }
    out << "key enter\nwait 20\nsettle\nquit\n";
  }
  std::string run = "cd / && env -u XDG_DATA_HOME HOME=" + programtest::shellQuoted(home.string()) +
                    " timeout -s KILL 60 " + programtest::shellQuoted((prefix / "bin/kestrel").string()) +
                    " --headless --script " + programtest::shellQuoted(script.string()) + " >/dev/null 2>&1";
  int status = std::system(("sh -c " + programtest::shellQuoted(run)).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  fs::path table = home / ".local/share/kestrel/scores.dat";
  ASSERT_TRUE(fs::exists(table));
  EXPECT_NE(fileText(table).find("Anna Lindqvist"), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    EXPECT_EQ(entry.path().filename().string().rfind("scores.dat", 0), std::string::npos) << entry.path();
  }
  fs::remove_all(top);
}

}  // namespace
