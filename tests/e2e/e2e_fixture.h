// Shared by the whole-voyage tests: the real program run headless on a script
// of tests/e2e (or a recording) in a scratch directory with a data directory
// of its own, and what they read back: the state it dumps, the text its
// screenshots show, how much two screenshots differ.
//
// The scripts move the pointer with the keypad only, and first into a corner
// of the screen's clip, so they depend on the game's regions and pointer
// steps, not on where a picture puts anything. The seed comes from the clock,
// which runs in virtual time: the same script always takes the same course.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "machine/bios_font.h"
#include "tests/support/file_helpers.h"
#include "tests/support/paths.h"
#include "tests/support/png_read.h"
#include "tests/support/program_runner.h"

namespace e2etest {

namespace fs = std::filesystem;
using filetest::readFile;

// A cell's pixels with each colour replaced by the order of its first
// appearance: a glyph drawn in any colours on any background gives the same
// pattern as the glyph itself.
using Pattern = std::string;
template <typename ValueAt>
inline Pattern patternOf(ValueAt valueAt) {
  std::vector<uint32_t> seen;
  Pattern out;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t v = valueAt(x, y);
      size_t i = 0;
      while (i < seen.size() && seen[i] != v) ++i;
      if (i == seen.size()) seen.push_back(v);
      out.push_back(char(i));
    }
  }
  return out;
}

// Reads the text of a screenshot back, cell by cell, against the game's fast
// font and the console's font: box characters come out as '#', anything else
// that is no character as '?'.
class ScreenReader {
 public:
  explicit ScreenReader(const fs::path& fastFontFile) {
    std::string font = readFile(fastFontFile);
    for (int code = 255; code >= 32 && font.size() == 4096; --code) {
      const uint8_t* glyph = reinterpret_cast<const uint8_t*>(font.data()) + 16 * code;
      glyphs_[patternOf([&](int x, int y) {
        return uint32_t(((glyph[2 * y] << 8 | glyph[2 * y + 1]) >> (14 - 2 * x)) & 3);
      })] = char(code >= 128 ? '#' : code);
    }
    for (int code = 126; code >= 32; --code) {
      glyphs_.emplace(patternOf([&](int x, int y) { return uint32_t(platform::biosFont[code][y] >> (7 - x) & 1); }),
                      char(code));
    }
  }
  std::string text(const std::vector<uint32_t>& png) const {
    std::string out;
    if (png.empty()) return out;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 40; ++column) {
        auto found = glyphs_.find(patternOf([&](int x, int y) { return png[(8 * row + y) * 320 + 8 * column + x]; }));
        out += found == glyphs_.end() ? '?' : found->second;
      }
      out += '\n';
    }
    return out;
  }
  bool fontRead() const { return glyphs_.size() > 100; }

 private:
  std::map<Pattern, char> glyphs_;
};

// The text with every run of spaces, line breaks and frame characters made one
// space, so a message compares whatever its wrap.
inline std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    char d = (c == '\n' || c == '#') ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  return out;
}

// The squeezed text without the words that are no text (frame pieces read as
// '?'), so a message that wraps between a dialog's side bars compares whole.
inline std::string words(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (word.find_first_not_of("?#") != std::string::npos) out += (out.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out;
}

// A number field of the dumped JSON object (the last one when there are several).
inline long long field(const std::string& json, const std::string& name, size_t from = 0) {
  size_t at = json.find("\"" + name + "\": ", from);
  if (at == std::string::npos) return -99999;
  return std::stoll(json.substr(at + name.size() + 4));
}
inline std::string arrayField(const std::string& json, const std::string& name) {
  size_t at = json.find("\"" + name + "\": [");
  if (at == std::string::npos) return "";
  size_t begin = at + name.size() + 4;
  return json.substr(begin, json.find(']', begin) - begin + 1);
}

class VoyageRunTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_e2e_" + std::to_string(getpid()));
  fs::path scripts = testpaths::sourceDirectory() / "tests" / "e2e";
  void SetUp() override {
    fs::remove_all(dir);
    freshData();
  }
  void TearDown() override { fs::remove_all(dir); }

  // A data directory of its own, as built: the score table a run writes stays
  // here, and the next run can start from none again.
  void freshData() {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    fs::copy(testpaths::buildDirectory() / "pak", dir / "data" / "pak", fs::copy_options::recursive);
    fs::remove(dir / "data" / "pak" / "scores.dat");
  }

  // The program headless in the scratch directory (where the screenshots go)
  // with these options too, its state dumped to out.json.
  programtest::ProgramRun runHeadless(const std::string& options) {
    using programtest::shellQuoted;
    return programtest::runKestrel(
        "--headless --data " + shellQuoted((dir / "data").string()) + " " + options + " --dump-state out.json",
        "cd " + shellQuoted(dir.string()) + " &&", 30);
  }
  programtest::ProgramRun play(const std::string& script) {
    return runHeadless("--script " + programtest::shellQuoted((scripts / script).string()));
  }
  std::string screen(const std::string& name) {
    static const ScreenReader reader(testpaths::buildDirectory() / "pak" / "fastfont.fnt");
    EXPECT_TRUE(reader.fontRead());
    std::string text = reader.text(pngtest::readScreenshot((dir / (name + ".png")).string()));
    EXPECT_FALSE(text.empty()) << name;
    return squeezed(text);
  }
  std::vector<uint32_t> pixels(const std::string& name) {
    return pngtest::readScreenshot((dir / (name + ".png")).string());
  }
  std::string dump() { return readFile(dir / "out.json"); }
  std::string scoreTable() { return readFile(dir / "data" / "pak" / "scores.dat"); }
};

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many pixels of lines first..last differ between two screens.
inline int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int first, int last) {
  int count = 0;
  for (int i = first * 320; i < (last + 1) * 320 && i < int(a.size()) && i < int(b.size()); ++i) count += a[i] != b[i];
  return count;
}

}  // namespace e2etest
