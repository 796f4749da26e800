#include "tests/support/graphics_fixture.h"

namespace {

using namespace graphics_test;

// Fast font: row r of the glyph for code c is the screen bytes c, 16 r + (c & 15).

// Panel font: every row of glyph g is the bit pattern g, so a drawn cell tells
// which glyph it shows. Glyph 19 is stored as 18: loading sets its bit 0 (and
// frames its first and last rows).
Bytes panelFontFile() {
  Bytes font;
  for (int g = 0; g < 128; ++g)
    for (int r = 0; r < 8; ++r) font.push_back(uint8_t(g == 19 ? 18 : g));
  font.insert(font.end(), 64, 0xEE);  // bytes past the first 1,024 are not used
  return font;
}

// The four screen bytes of glyph row bits drawn with these colour bytes.
uint32_t expandedRow(uint8_t bits, uint8_t foreground, uint8_t background) {
  uint32_t value = 0;
  for (int bit = 7; bit >= 0; --bit) value = value << 4 | (((bits >> bit) & 1 ? foreground : background) & 0x0F);
  return value;
}

uint32_t screenRow(int byteColumn, int line) {
  const uint8_t* p = platform::screen + screenOffset(line, byteColumn);
  return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The panel cell (row 0-3, cell 0-19) as drawn from a glyph with all rows equal.
struct PanelCell {
  int row, cell;
  uint8_t glyph, foreground, background;
};
void expectPanelCell(const PanelCell& c) {
  SCOPED_TRACE(::testing::Message() << "row " << c.row << " cell " << c.cell);
  for (int r = 1; r < 7; ++r)  // rows 0 and 7 of glyph 19 are its frame
    EXPECT_EQ(screenRow(4 * c.cell, 168 + 8 * c.row + r), expandedRow(c.glyph, c.foreground, c.background))
        << "glyph row " << r;
}

class FontTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    writeFile("fastfont.fnt", codedFastFontFile());
    writeFile("Fonts.FNT", panelFontFile());
  }
};

TEST_F(FontTest, FastGlyphCopiesItsRowsIntoBothBanks) {
  drawFastGlyph(0xC9, 3, 7);
  EXPECT_TRUE(cellShowsCode(0xC9, 3, 7));
  drawFastGlyph(0, 24, 39);
  EXPECT_TRUE(cellShowsCode(0, 24, 39));
  // Nothing beside the cell changed.
  EXPECT_EQ(platform::screen[3 * 320 + 16], 0);
  EXPECT_EQ(platform::screen[3 * 320 + 13], 0);
}

TEST_F(FontTest, CellsOffTheGridAreNotDrawn) {
  for (auto [row, column] : {std::pair{25, 0}, {-1, 0}, {0, 40}, {0, -1}, {32767, 32767}}) {
    drawFastGlyph('A', int16_t(row), int16_t(column));
  }
  EXPECT_EQ(screenBytes(), Bytes(platform::kScreenBytes, 0));
}

TEST_F(FontTest, DrawTextCursorRules) {
  struct Case {
    int row, column;
    const char* text;
    int endRow, endColumn;
    std::vector<std::tuple<char, int, int>> cells;
  } cases[] = {
      {3, 5, "", 4, 0, {}},
      {5, 10, "AB\nC", 7, 0, {{'A', 5, 10}, {'B', 5, 11}, {'C', 6, 0}}},
      {24, 3, "Z", 24, 0, {{'Z', 24, 3}}},
      {23, 0, "x\ny", 24, 0, {{'x', 23, 0}, {'y', 24, 0}}},
      {0, 0, "\n\n", 3, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clearScreen(0);
    setTextCursor(int16_t(c.row), int16_t(c.column));
    drawText(c.text);
    int16_t row, column;
    getTextCursor(&row, &column);
    EXPECT_EQ(row, c.endRow);
    EXPECT_EQ(column, c.endColumn);
    Bytes expected(platform::kScreenBytes, 0);
    for (auto [code, r, col] : c.cells) EXPECT_TRUE(cellShowsCode(uint8_t(code), r, col)) << code;
    if (c.cells.empty()) {
      EXPECT_EQ(screenBytes(), expected);
    }
  }
}

TEST_F(FontTest, TextCursorIsTheMachineCursor) {
  setTextCursor(12, 34);
  EXPECT_EQ(platform::cursorRow(), 12);
  EXPECT_EQ(platform::cursorColumn(), 34);
  platform::setCursor(2, 3);
  int16_t row, column;
  getTextCursor(&row, &column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
}

TEST_F(FontTest, FastFontLoadsOnceAndDamagedFontEndsWithTheReport) {
  drawFastGlyph('A', 0, 0);
  removeFile("fastfont.fnt");
  drawFastGlyph('B', 0, 1);  // already in memory
  EXPECT_TRUE(cellShowsCode('B', 0, 1));

  fastfont.fastFontLoaded = false;  // read the file again
  const std::string report = "^BUGOUT at File fastfont, line [0-9]+ \n Hit a key\\. \n: ";
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        drawText("A");
      },
      ::testing::ExitedWithCode(1), report + "No such file or directory");
  Bytes font = codedFastFontFile();
  font.pop_back();
  writeFile("fastfont.fnt", font);
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        drawFastGlyph('A', 0, 0);
      },
      ::testing::ExitedWithCode(1), report);
}

TEST_F(FontTest, PanelGlyphExpandsEachPixelToTwoInTheLowFourBitsOfItsColours) {
  drawPanelGlyph(0xA0 & 0x7F, 8, 100, 0xFF, 0x00);  // bits 0010 0000
  EXPECT_EQ(screenRow(8, 100), 0x00F00000u);
  // Only the low four bits count: 0x35 draws as 0x55, 0x3A as 0xAA.
  drawPanelGlyph(0x50, 12, 100, 0x35, 0x3A);  // bits 0101 0000
  EXPECT_EQ(screenRow(12, 100), 0xA5A5AAAAu);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(screenRow(12, 100 + r), 0xA5A5AAAAu) << r;
  EXPECT_EQ(screenRow(12, 108), 0u);
  EXPECT_EQ(platform::screen[screenOffset(100, 16)], 0);
}

TEST_F(FontTest, GlyphNineteenGetsItsFrameAndDrawPanelShowsTheGunCellsInverted) {
  drawPanel();
  // Row 3 cell 3: colour-0 frame lines on a colour-3 cell.
  EXPECT_EQ(screenRow(12, 192), 0x00000000u);
  EXPECT_EQ(screenRow(12, 199), 0x00000000u);
  // Rows 1-6: the file's 0001 0010 with bit 0 set, in colour 0 on colour 3.
  for (int r = 1; r < 7; ++r) EXPECT_EQ(screenRow(12, 192 + r), 0xFFF0FF00u) << r;
}

TEST_F(FontTest, DrawPanelColourRule) {
  drawPanel();
  const PanelCell cells[] = {
      {0, 0, 46, 0x55, 0x00},         {0, 1, 127, 0x55, 0x00},         {0, 3, 98, 0xFF, 0x00},
      {0, 11, 98, 0xFF, 0x00},        {0, 7, 154 & 0x7F, 0xAA, 0x00},  {1, 14, 161 & 0x7F, 0xAA, 0x00},
      {0, 9, 209 & 0x7F, 0x55, 0x00}, {1, 1, 46, 0xFF, 0x00},          {1, 6, 46, 0xFF, 0x00},
      {1, 15, 99, 0xFF, 0x00},        {1, 19, 103, 0xFF, 0x00},        {1, 0, 46, 0x55, 0x00},
      {2, 3, 66, 0x55, 0x00},         {2, 19, 193 & 0x7F, 0x55, 0x00}, {3, 3, 19, 0x00, 0xFF},
      {3, 17, 19, 0x00, 0xFF},        {3, 18, 192 & 0x7F, 0x55, 0x00}, {3, 2, 193 & 0x7F, 0x55, 0x00},
  };
  for (const PanelCell& c : cells) expectPanelCell(c);
}

TEST_F(FontTest, TwoDigitNumbersDrawZeroAsGlyph34) {
  struct Case {
    void (*draw)(int16_t);
    int16_t n;
    int firstCell;
    uint8_t tens, units;
  } cases[] = {
      {drawShotCount, 0, 3, 34, 34}, {drawShotCount, 40, 3, 5, 34}, {drawShotCount, 5, 3, 34, 6},
      {drawShotCount, 98, 3, 10, 9}, {drawAimNumber, 17, 10, 2, 8}, {drawAimNumber, 0, 10, 34, 34},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.n);
    c.draw(c.n);
    expectPanelCell({0, c.firstCell, c.tens, 0xFF, 0x00});
    expectPanelCell({0, c.firstCell + 1, c.units, 0xFF, 0x00});
  }
}

TEST_F(FontTest, SingleFieldOperations) {
  drawLeftIcon(1);
  for (auto c : {PanelCell{0, 7, 26, 0xFF, 0}, {0, 8, 27, 0xFF, 0}, {1, 7, 28, 0xFF, 0}, {1, 8, 29, 0xFF, 0}})
    expectPanelCell(c);
  drawRightIcon(0);
  for (auto c : {PanelCell{0, 13, 30, 0xAA, 0}, {0, 14, 31, 0xAA, 0}, {1, 13, 32, 0xAA, 0}, {1, 14, 33, 0xAA, 0}})
    expectPanelCell(c);
  drawGunCell(5, 0xAA);
  expectPanelCell({3, 7, 19, 0x00, 0xAA});
  drawGunNumber(15, 0);
  expectPanelCell({2, 17, 16, 0x55, 0x00});
  drawGunNumber(1, 1);
  expectPanelCell({2, 3, 2, 0xFF, 0x00});
  drawResultWord(110);
  for (int i = 0; i < 5; ++i) expectPanelCell({0, 15 + i, uint8_t(110 + i), 0xFF, 0});
  drawBattleKindWord(57);
  for (int i = 0; i < 6; ++i) expectPanelCell({1, 1 + i, uint8_t(57 + i), 0xFF, 0});
  // Fields draw only on the screen: the layout is drawn again as stored.
  drawShotCount(12);
  drawPanel();
  expectPanelCell({0, 3, 98, 0xFF, 0x00});
  expectPanelCell({0, 15, 46, 0x55, 0x00});
}

TEST_F(FontTest, PanelArgumentChecks) {
  // The limits themselves are accepted.
  drawAimNumber(98);
  drawShotCount(0);
  drawGunNumber(15, 1);
  drawGunNumber(1, 0);
  for (int16_t first : {46, 52, 110, 115}) drawResultWord(first);
  for (int16_t first : {20, 40, 57}) drawBattleKindWord(first);

  struct Case {
    const char* what;
    void (*call)();
  } cases[] = {
      {"aim 99", [] { drawAimNumber(99); }},
      {"aim -1", [] { drawAimNumber(-1); }},
      {"shot 99", [] { drawShotCount(99); }},
      {"gun 16", [] { drawGunNumber(16, 1); }},
      {"gun 0", [] { drawGunNumber(0, 1); }},
      {"lit 2", [] { drawGunNumber(3, 2); }},
      {"result 47", [] { drawResultWord(47); }},
      {"kind 21", [] { drawBattleKindWord(21); }},
      {"glyph 128", [] { drawPanelGlyph(128, 0, 168, 0xFF, 0); }},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), "Assertion failed: file status, line");
  }
}

// Cells placed far off the panel; screen memory has guard bytes on both sides.
TEST_F(FontTest, PanelCellsOffTheScreenStayInsideScreenMemory) {
  struct Case {
    int16_t byteColumn, line;
  } cases[] = {{79, 199}, {-4, 0}, {77, 198}, {-32000, 168 + 24}, {30000, 168 + 24}, {32000, 32000}, {-32000, -32000}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.byteColumn << ", " << c.line);
    drawPanelGlyph(5, c.byteColumn, c.line, 0xFF, 0);
    EXPECT_TRUE(platform::screenGuardsIntact());
  }
  drawGunCell(-32000, 0xFF);
  drawGunCell(30000, 0xFF);
  EXPECT_TRUE(platform::screenGuardsIntact());
}

TEST_F(FontTest, DamagedPanelFontEndsWithTheReport) {
  const std::string report = "^BUGOUT at File status, line [0-9]+ \n Hit a key\\. \n: ";
  removeFile("Fonts.FNT");
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        drawPanel();
      },
      ::testing::ExitedWithCode(1), report + "No such file or directory");
  writeFile("fonts.fnt", Bytes(1023, 0));
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        drawShotCount(1);
      },
      ::testing::ExitedWithCode(1), report);
}

}  // namespace
