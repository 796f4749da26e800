// The two fonts as the game reads and draws them: sizes, the frame characters of
// the BIOS table, dialog and status frames that close, and the panel glyphs.
#include <array>
#include <cstring>
#include <queue>
#include <string>

#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"

namespace assets_test {
namespace {

using AssetsFonts = AssetsTest;

// The twelve box-drawing glyphs of the game's BIOS glyph table.
constexpr uint8_t kBoxGlyphs[12][9] = {
    {186, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}, {187, 0x00, 0xFE, 0xFE, 0x06, 0x06, 0xE6, 0xE6, 0x66},
    {188, 0x66, 0xE6, 0xE6, 0x06, 0x06, 0xFE, 0xFE, 0x00}, {191, 0x00, 0x00, 0x00, 0xF8, 0xF8, 0x18, 0x18, 0x18},
    {192, 0x18, 0x18, 0x18, 0x1F, 0x1F, 0x00, 0x00, 0x00}, {196, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00},
    {200, 0x66, 0x67, 0x67, 0x60, 0x60, 0x7F, 0x7F, 0x00}, {201, 0x00, 0x7F, 0x7F, 0x60, 0x60, 0x67, 0x67, 0x66},
    {205, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00}, {217, 0x18, 0x18, 0x18, 0xF8, 0xF8, 0x00, 0x00, 0x00},
    {218, 0x00, 0x00, 0x00, 0x1F, 0x1F, 0x18, 0x18, 0x18}, {179, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18},
};

// The one-bit shape of a fast-font glyph as drawn: pixels not of the paper colour 0.
std::array<uint8_t, 8> drawnShape(uint8_t code) {
  drawFastGlyph(code, 0, 0);
  std::array<uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (pixel(c, r)) rows[r] |= uint8_t(0x80 >> c);
    }
  }
  return rows;
}

TEST_F(AssetsFonts, TheFontFilesHaveTheirExactSizes) {
  EXPECT_EQ(fs::file_size(testpaths::pakFile("fastfont.fnt")), 4096u);
  EXPECT_EQ(fs::file_size(testpaths::pakFile("fonts.fnt")), 1024u);
}

TEST_F(AssetsFonts, FastFontFrameCharactersAreThoseOfTheBiosTable) {
  for (const auto& g : kBoxGlyphs) {
    SCOPED_TRACE(int(g[0]));
    std::array<uint8_t, 8> shape = drawnShape(g[0]);
    EXPECT_EQ(0, std::memcmp(shape.data(), g + 1, 8));
  }
}

TEST_F(AssetsFonts, FastFontCodesAreShapedAsCodePage437) {
  std::array<uint8_t, 8> blank{};
  EXPECT_EQ(drawnShape(' '), blank);
  EXPECT_EQ(drawnShape(0), blank);
  // Every printable character is drawn, and no two look alike.
  std::vector<std::array<uint8_t, 8>> seen;
  for (int code = 33; code < 127; ++code) {
    std::array<uint8_t, 8> shape = drawnShape(uint8_t(code));
    EXPECT_NE(shape, blank) << code;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), shape), seen.end()) << code;
    seen.push_back(shape);
  }
  // Code 1, the smiling face of the score heading: an outlined face, left-right
  // symmetric, whose inverse is code 2's filled face within the outline.
  std::array<uint8_t, 8> face = drawnShape(1), filled = drawnShape(2);
  int ink = 0;
  for (int r = 0; r < 8; ++r) {
    uint8_t mirrored = 0;
    for (int c = 0; c < 8; ++c) mirrored |= uint8_t(((face[r] >> c) & 1) << (7 - c));
    EXPECT_EQ(face[r], mirrored) << "row " << r;
    ink += __builtin_popcount(face[r]);
  }
  EXPECT_GT(ink, 12);
  EXPECT_NE(face, filled);
  EXPECT_EQ(face[0], filled[0]) << "both faces share the outline's top";
}

// Fills the background (value 0) 4-connected from (x, y); reports whether the
// fill stayed inside the pixel rectangle [left, right] x [top, bottom].
bool fillStaysInside(int x, int y, int left, int top, int right, int bottom) {
  std::vector<bool> seen(320 * 200);
  std::queue<std::pair<int, int>> todo;
  todo.push({x, y});
  while (!todo.empty()) {
    auto [px, py] = todo.front();
    todo.pop();
    if (px < 0 || py < 0 || px >= 320 || py >= 200 || seen[py * 320 + px] || pixel(px, py) != 0) continue;
    if (px < left || px > right || py < top || py > bottom) return false;
    seen[py * 320 + px] = true;
    todo.push({px + 1, py});
    todo.push({px - 1, py});
    todo.push({px, py + 1});
    todo.push({px, py - 1});
  }
  return true;
}

TEST_F(AssetsFonts, DialogBoxesAndButtonsDrawAsClosedFrames) {
  clearScreen(0);
  // A dialog box as the dialogs draw it: double frame, one message line, a button.
  std::string top = "\xC9" + std::string(37, '\xCD') + "\xBB";
  std::string side = "\xBA" + std::string(37, ' ') + "\xBA";
  std::string buttonTop = side, buttonMiddle = side, buttonBottom = side;
  buttonTop.replace(12, 5, "\xDA\xC4\xC4\xC4\xBF");
  buttonMiddle.replace(12, 5,
                       "\xB3"
                       "Aye"
                       "\xB3");
  buttonBottom.replace(12, 5, "\xC0\xC4\xC4\xC4\xD9");
  std::string bottom = "\xC8" + std::string(37, '\xCD') + "\xBC";
  setTextCursor(6, 0);
  for (const std::string& line : {top, side, buttonTop, buttonMiddle, buttonBottom, side, bottom})
    drawText(line.c_str());
  // Inside the box (rows 7-11, columns 0-38), between its strokes, in the button.
  EXPECT_TRUE(fillStaysInside(40, 60, 0, 48, 311, 111));
  EXPECT_TRUE(fillStaysInside(2 * 8 + 3, 6 * 8 + 3, 0, 48, 311, 111)) << "between the double strokes";
  // The button's lines run through the middle of its cells: columns 12-16, rows 8-10.
  EXPECT_TRUE(fillStaysInside(13 * 8 + 4, 8 * 8 + 6, 12 * 8 + 3, 8 * 8 + 3, 16 * 8 + 4, 10 * 8 + 4)) << "in the button";
  EXPECT_FALSE(fillStaysInside(4, 4, 0, 48, 311, 111)) << "the test itself: outside is not inside";
}

TEST_F(AssetsFonts, TheStatusLinesFrameClosesWithItsSteppedCorners) {
  clearScreen(0);
  setTextCursor(20, 0);
  drawText((" \xDA" + std::string(36, '\xC4') + "\xBF").c_str());
  drawText(("\xDA\xD9" + std::string(36, ' ') + "\xC0\xBF").c_str());
  drawText(("\xB3" + std::string(38, ' ') + "\xB3").c_str());
  drawText(("\xC0\xBF" + std::string(36, ' ') + "\xDA\xD9").c_str());
  drawText((" \xC0" + std::string(36, '\xC4') + "\xD9").c_str());
  EXPECT_TRUE(fillStaysInside(160, 22 * 8 + 4, 0, 160, 319, 199));
  EXPECT_FALSE(fillStaysInside(160, 150, 0, 160, 319, 199));
}

// Panel glyph g as drawn by the game: its one-bit rows.
std::array<uint8_t, 8> panelGlyph(int g) {
  drawPanelGlyph(uint8_t(g), 0, 0, 0xFF, 0x00);
  std::array<uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (pixel(2 * c, r)) rows[r] |= uint8_t(0x80 >> c);
    }
  }
  return rows;
}

TEST_F(AssetsFonts, PanelGlyphsShowEverythingThePanelDraws) {
  std::array<uint8_t, 8> blank{};
  EXPECT_EQ(panelGlyph(46), blank) << "glyph 46 fills the panel";
  // Digits 0-9 (0 at 34, d at d + 1) and gun numbers 1-15 (2-16) all differ.
  std::vector<std::array<uint8_t, 8>> digits;
  for (int g : {34, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    std::array<uint8_t, 8> shape = panelGlyph(g);
    EXPECT_NE(shape, blank) << g;
    EXPECT_EQ(std::find(digits.begin(), digits.end(), shape), digits.end()) << g;
    digits.push_back(shape);
  }
  // The stored layout's unlit gun numbers look like the ones drawn later.
  for (int gun = 1; gun <= 15; ++gun) EXPECT_EQ(panelGlyph(65 + gun), panelGlyph(gun + 1)) << gun;
  // Single glyphs: gun cell, move arrows, elevation, placeholder, decorations.
  for (int g : {19, 64, 65, 81, 82, 98, 126, 127}) EXPECT_NE(panelGlyph(g), blank) << g;
  // Words and icons: each drawn over its cells, every one with ink somewhere.
  struct Word {
    int first, count;
  };
  for (Word w : {Word{20, 6}, Word{40, 6}, Word{57, 6}, Word{46, 5}, Word{52, 5}, Word{110, 5}, Word{115, 5},
                 Word{99, 5}, Word{26, 4}, Word{30, 4}}) {
    int inkGlyphs = 0;
    for (int g = w.first; g < w.first + w.count; ++g) inkGlyphs += panelGlyph(g) != blank;
    EXPECT_GE(inkGlyphs, w.count >= 5 ? 3 : w.count) << "word at " << w.first;
  }
  EXPECT_NE(panelGlyph(81), panelGlyph(82));
  EXPECT_NE(panelGlyph(64), panelGlyph(65));
}

}  // namespace
}  // namespace assets_test
