// Whole voyages played by the real program from its device menu to its end,
// with scripts from tests/e2e: checked by the exit status, the state the
// program dumps at its end and the text its screenshots show.
//
// The scripts move the pointer with the keypad only, and first into a corner
// of the screen's clip, so they depend on the game's regions and pointer
// steps, not on where a picture puts anything. The seed comes from the clock,
// which runs in virtual time: the same script always takes the same course.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/bios_font.h"
#include "png_read.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cell's pixels with each colour replaced by the order of its first
// appearance: a glyph drawn in any colours on any background gives the same
// pattern as the glyph itself.
using Pattern = std::string;
template <typename ValueAt>
Pattern patternOf(ValueAt valueAt) {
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
      glyphs_[patternOf([&](int x, int y) { return uint32_t(((glyph[2 * y] << 8 | glyph[2 * y + 1]) >> (14 - 2 * x)) & 3); })] =
          char(code >= 128 ? '#' : code);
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
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    char d = (c == '\n' || c == '#') ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  return out;
}

// A number field of the dumped JSON object (the last one when there are several).
long long field(const std::string& json, const std::string& name, size_t from = 0) {
  size_t at = json.find("\"" + name + "\": ", from);
  if (at == std::string::npos) return -99999;
  return std::stoll(json.substr(at + name.size() + 4));
}
std::string arrayField(const std::string& json, const std::string& name) {
  size_t at = json.find("\"" + name + "\": [");
  if (at == std::string::npos) return "";
  size_t begin = at + name.size() + 4;
  return json.substr(begin, json.find(']', begin) - begin + 1);
}

class VoyageRunTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_e2e_" + std::to_string(getpid()));
  fs::path scripts = fs::path(KESTREL_SOURCE_DIR) / "tests" / "e2e";
  void SetUp() override {
    fs::remove_all(dir);
    // A data directory of its own: the score table the runs write stays here.
    fs::create_directories(dir / "data");
    fs::copy(programtest::kestrelExecutable().parent_path() / "pak", dir / "data" / "pak",
             fs::copy_options::recursive);
    fs::remove(dir / "data" / "pak" / "scores.dat");
  }
  void TearDown() override { fs::remove_all(dir); }

  programtest::ProgramRun play(const std::string& script) {
    using programtest::shellQuoted;
    return programtest::runKestrel("--headless --data " + shellQuoted((dir / "data").string()) + " --script " +
                                       shellQuoted((scripts / script).string()) + " --dump-state out.json",
                                   "cd " + shellQuoted(dir.string()) + " &&", 30);
  }
  std::string screen(const std::string& name) {
    static const ScreenReader reader(programtest::kestrelExecutable().parent_path() / "pak" / "fastfont.fnt");
    EXPECT_TRUE(reader.fontRead());
    std::string text = reader.text(pngtest::readScreenshot((dir / (name + ".png")).string()));
    EXPECT_FALSE(text.empty()) << name;
    return squeezed(text);
  }
  std::vector<uint32_t> pixels(const std::string& name) {
    return pngtest::readScreenshot((dir / (name + ".png")).string());
  }
  std::string dump() { return readFile(dir / "out.json"); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How many pixels of lines first..last differ between two screens.
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int first, int last) {
  int count = 0;
  for (int i = first * 320; i < (last + 1) * 320 && i < int(a.size()) && i < int(b.size()); ++i) count += a[i] != b[i];
  return count;
}

TEST_F(VoyageRunTest, TradingVoyageToTobrukEndsWithTheCrewStarvedAndTheProgramWithZero) {
  programtest::ProgramRun run = play("voyage.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  EXPECT_TRUE(has(screen("log"), "Captain's Log Feb 17, 1798")) << screen("log");
  EXPECT_TRUE(has(screen("log"), "Hit a key to continue."));
  std::string chart = screen("chart");
  EXPECT_TRUE(has(chart, "Ye must now select thy destination from the chart!")) << chart;
  EXPECT_TRUE(has(chart, "Day: 1 Port: Casablanca Men: 32 Food: 224 Gold: 5000 Cannonball & Powder: 45")) << chart;
  EXPECT_TRUE(has(screen("sail"), "There be a 6 day sail to this port!")) << screen("sail");
  // The battle screen: no dialog and no chart panel, and another picture.
  std::string battle = screen("battle");
  EXPECT_FALSE(has(battle, "Captain")) << battle;
  EXPECT_FALSE(has(battle, "Port:")) << battle;
  EXPECT_GT(differing(pixels("battle"), pixels("sail"), 0, 199), 20000);
  EXPECT_TRUE(has(screen("trader"), "I be the Master Trader Torvaldby from Tobruk.")) << screen("trader");
  EXPECT_TRUE(has(screen("trader"), "Buy Sell Store Repairs Ship"));
  // Six days at sea with 32 men left 32 food; two more starve them.
  std::string starved = screen("starved");
  EXPECT_TRUE(has(starved, "Ye have run out of food and water")) << starved;
  EXPECT_TRUE(has(starved, "Day: 7 Port: Tobruk Men: 32 Food: 32 Gold: 3188")) << starved;
  std::string scores = screen("scores");
  EXPECT_TRUE(has(scores, "To bad you didn't make the top ten!")) << scores;
  EXPECT_TRUE(has(scores, "1) Admiral 0")) << scores;

  // Ten Rum at 180 and one unit of shot at 12 (paid for, though the hold of
  // shot was full); the ship never left Tobruk.
  std::string json = dump();
  EXPECT_EQ(field(json, "gold"), 5000 - 1800 - 12);
  EXPECT_EQ(arrayField(json, "cargo"), "[4, 2, 1, 1, 1, 2, 6, 13]");
  EXPECT_EQ(field(json, "holdRoom"), 170);
  EXPECT_EQ(field(json, "shot"), 45);
  EXPECT_EQ(field(json, "food"), 32 - 2 * 32);
  EXPECT_EQ(field(json, "day"), 9);
  EXPECT_EQ(field(json, "port"), 10);
  EXPECT_EQ(field(json, "destination"), 8);
  EXPECT_EQ(field(json, "gameStatus"), 2);
  EXPECT_FALSE(fs::exists(dir / "data" / "pak" / "scores.dat"));  // no name was entered
}

TEST_F(VoyageRunTest, KidnapperFoughtWithoutTheRansomSinksTheShipAndTheScoreTableFollows) {
  programtest::ProgramRun run = play("kidnapper.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  std::string json = dump();
  ASSERT_EQ(field(json, "kidnapperIsland"), 2) << "the script sails to the Canary Islands";
  EXPECT_TRUE(has(screen("lagoon"), "There is someone else here!")) << screen("lagoon");
  EXPECT_TRUE(has(screen("ransom"), "Ye have found RADIRARODUD!")) << screen("ransom");
  // The final fight is on the battle screen, with its own picture.
  EXPECT_FALSE(has(screen("fight"), "Captain"));
  EXPECT_GT(differing(pixels("fight"), pixels("passage"), 0, 109), 5000);
  EXPECT_LT(differing(pixels("fight"), pixels("passage"), 110, 165), differing(pixels("fight"), pixels("passage"), 0, 109));
  EXPECT_TRUE(has(screen("damaged"), "The ship is badly damaged")) << screen("damaged");
  std::string sinking = screen("sinking");
  EXPECT_TRUE(has(sinking, "We be sinking fast.")) << sinking;
  EXPECT_GT(differing(pixels("sinking"), pixels("fight"), 0, 199), 10000);  // the ship going down
  EXPECT_TRUE(has(screen("scores"), "To bad you didn't make the top ten!")) << screen("scores");

  EXPECT_EQ(field(json, "gameStatus"), 1);
  EXPECT_EQ(field(json, "hullDamage"), 12);
  EXPECT_EQ(field(json, "men"), 32 - 12);
  EXPECT_EQ(field(json, "port"), 2);
  EXPECT_EQ(field(json, "day"), 4);
  EXPECT_EQ(field(json, "gold"), 5000);
  EXPECT_EQ(field(json, "food"), 224 - 3 * 32);
}

TEST_F(VoyageRunTest, AnotherVoyageStartsAfreshAndCtrlBreakEndsVoyagesAndTheProgram) {
  programtest::ProgramRun run = play("break.txt");
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;

  std::string json = dump();
  size_t second = json.find("\"day\"", json.find("\"day\"") + 1);
  size_t last = json.find("\"day\"", second + 1);
  ASSERT_NE(last, std::string::npos) << "three dumps: two voyages starting and the end";
  for (size_t at : {size_t(0), second}) {
    EXPECT_EQ(field(json, "day", at), 1);
    EXPECT_EQ(field(json, "gold", at), 5000);
    EXPECT_EQ(field(json, "port", at), 4);
    EXPECT_EQ(field(json, "food", at), 224);
    EXPECT_EQ(field(json, "quitFlag", at), 0);
  }
  // Each voyage is seeded from the clock at its start: the second one later.
  EXPECT_GT(field(json, "lastSeed", second), field(json, "lastSeed"));
  EXPECT_EQ(field(json, "lastSeed", second), field(json, "lastSeed", last));
  EXPECT_EQ(field(json, "quitFlag", last), 1);  // the break at the question

  EXPECT_TRUE(has(screen("scores"), "To bad you didn't make the top ten!")) << screen("scores");
  EXPECT_TRUE(has(screen("title"), "Do ye need to read the ship's")) << screen("title");
  EXPECT_TRUE(has(screen("again"), "How about another voyage my Capitan?")) << screen("again");
}

}  // namespace
