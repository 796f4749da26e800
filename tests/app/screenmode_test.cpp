// The switch into the game's graphics mode and back, the box-drawing glyphs of
// the console output, and the Ctrl-Break hook.
#include <gtest/gtest.h>

#include <cstring>

#include "app/kestrel.h"
#include "machine/host.h"
#include "tests/support/flow_fixture.h"

namespace {

// Each test drives one of the paired switches, switchScreenMode or switchGlyphTable, and reads the
// result back through the platform's getters or its screen memory. The first call of a pair saves
// what it finds and installs the game's setting; every later call puts the saved setting back, so
// the pair is not a toggle. The order of calls therefore matters: a test that needs graphics mode
// makes exactly one switch first. The glyph data below serves both the check of the table in
// memory and the check of the pixels drawn from it.
class ScreenModeTest : public flowtest::Fixture {};

// One character code and its eight pixel rows, top row first; the highest bit of a row is the
// leftmost pixel.
struct GlyphCase {
  int code;
  uint8_t rows[8];
};
const GlyphCase kGlyphs[] = {
    {0xBA, {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}}, {0xBB, {0x00, 0xFE, 0xFE, 0x06, 0x06, 0xE6, 0xE6, 0x66}},
    {0xBC, {0x66, 0xE6, 0xE6, 0x06, 0x06, 0xFE, 0xFE, 0x00}}, {0xBF, {0x00, 0x00, 0x00, 0xF8, 0xF8, 0x18, 0x18, 0x18}},
    {0xC0, {0x18, 0x18, 0x18, 0x1F, 0x1F, 0x00, 0x00, 0x00}}, {0xC4, {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
    {0xC8, {0x66, 0x67, 0x67, 0x60, 0x60, 0x7F, 0x7F, 0x00}}, {0xC9, {0x00, 0x7F, 0x7F, 0x60, 0x60, 0x67, 0x67, 0x66}},
    {0xCD, {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00}}, {0xD9, {0x18, 0x18, 0x18, 0xF8, 0xF8, 0x00, 0x00, 0x00}},
    {0xDA, {0x00, 0x00, 0x00, 0x1F, 0x1F, 0x18, 0x18, 0x18}}, {0xB3, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
};

TEST_F(ScreenModeTest, FirstSwitchSetsGraphicsModePaletteBackgroundAndEquipment) {
  // Every value set here differs from the one expected after the switch (mode 7 against 4, palette
  // 0 against 1, background 5 against 0, flag 1 against 0), so a step left out of the switch shows
  // up.
  platform::setEquipmentByte(0x31);  // a monochrome adapter's initial mode
  platform::setVideoMode(7);
  platform::setBackground(5);
  platform::setPalette(0);
  quitFlag = 1;
  switchScreenMode();
  EXPECT_EQ(platform::videoMode(), 4);
  EXPECT_EQ(platform::palette(), 1);
  EXPECT_EQ(platform::background(), 0);
  EXPECT_EQ(platform::equipmentByte(), 0x21);  // 80x25 colour, other bits kept
  EXPECT_EQ(quitFlag, 0);
  EXPECT_EQ(platform::glyphTable(), screenmode.boxGlyphTable);

  // The next call restores what it found, monochrome included.
  switchScreenMode();
  EXPECT_EQ(platform::videoMode(), 7);
  EXPECT_EQ(platform::equipmentByte(), 0x31);
  EXPECT_EQ(platform::glyphTable(), nullptr);
  switchScreenMode();  // and stays a restore
  EXPECT_EQ(platform::videoMode(), 7);
}

TEST_F(ScreenModeTest, EquipmentByteKeepsItsOtherBits) {
  // Only bits 4 and 5 may change: 0xDF with both cleared is 0xCF, and setting bit 5 gives 0xEF.
  // The restore must bring back the whole byte.
  platform::setEquipmentByte(0xDF);
  switchScreenMode();
  EXPECT_EQ(platform::equipmentByte(), 0xEF);
  switchScreenMode();
  EXPECT_EQ(platform::equipmentByte(), 0xDF);
}

TEST_F(ScreenModeTest, GlyphTableHoldsTheTwelveBoxGlyphsAndNothingElse) {
  switchGlyphTable();
  uint8_t expected[kGlyphTableBytes] = {};
  // The table starts at code 128 with eight bytes a glyph, so 0xBA (186) lands at 58 * 8 = 464.
  // Bytes that no glyph covers stay zero in the expected table, which is how a stray glyph is
  // caught.
  for (const GlyphCase& g : kGlyphs) std::memcpy(expected + (g.code - 128) * 8, g.rows, 8);
  EXPECT_EQ(std::memcmp(screenmode.boxGlyphTable, expected, sizeof expected), 0);
  EXPECT_EQ(platform::glyphTable(), screenmode.boxGlyphTable);
}

TEST_F(ScreenModeTest, GlyphTableRestoresTheVectorItFoundEveryLaterCall) {
  // Static because the platform keeps the pointer itself, not a copy of the bytes.
  static const uint8_t other[kGlyphTableBytes] = {1};
  platform::setGlyphTable(other);
  switchGlyphTable();
  EXPECT_EQ(platform::glyphTable(), screenmode.boxGlyphTable);
  switchGlyphTable();
  EXPECT_EQ(platform::glyphTable(), other);
  switchGlyphTable();  // the exit routine after the restore: the same again
  EXPECT_EQ(platform::glyphTable(), other);
}

TEST_F(ScreenModeTest, ConsoleOutputShowsTheBoxGlyphsInGraphicsMode) {
  switchScreenMode();
  platform::setCursor(3, 5);
  const char frame[] = {char(0xC9), char(0xCD), char(0xBB), char(0xB3), char(0xDA), 'A', 0};
  platform::consoleWrite(frame);
  for (int i = 0; i < 5; ++i) {
    const uint8_t* rows = nullptr;
    // The cast matters where char is signed: 0xC9 would be negative there and never equal the int
    // code.
    for (const GlyphCase& g : kGlyphs)
      if (g.code == uint8_t(frame[i])) rows = g.rows;
    ASSERT_NE(rows, nullptr);
    for (int r = 0; r < 8; ++r) {
      int line = 3 * 8 + r;
      // A row of a character cell is two bytes at two bits a pixel, joined here with the left byte
      // on top. Pixel 0 is then bits 15 and 14, and any colour but 0 counts as set. For the row
      // 0x66, pixels 1, 2, 5 and 6 are lit.
      uint16_t word = uint16_t(platform::screen[screenOffset(line, 2 * (5 + i))] << 8 |
                               platform::screen[screenOffset(line, 2 * (5 + i) + 1)]);
      uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if ((word >> (14 - 2 * bit)) & 3) bits |= uint8_t(0x80 >> bit);
      EXPECT_EQ(bits, rows[r]) << "glyph " << i << " row " << r;
    }
  }
  EXPECT_EQ(dialogtest::cellCode(3, 10), 'A');
  // A code from 128 up without a glyph shows blank.
  platform::setCursor(4, 0);
  platform::consolePutChar(char(0xB0));
  for (int r = 0; r < 8; ++r) EXPECT_EQ(platform::screen[screenOffset(32 + r, 0)], 0);
}

TEST_F(ScreenModeTest, CtrlBreakOnlyRaisesQuitFlag) {
  switchScreenMode();
  VoyageState before = voyage;
  platform::requestBreak();
  platform::pump();
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(std::memcmp(&before, &voyage, sizeof voyage), 0);
  EXPECT_EQ(platform::videoMode(), 4);
  // Cleared so that the direct call of the handler has to raise it again by itself.
  quitFlag = 0;
  onBreak();
  EXPECT_EQ(quitFlag, 1);
}

TEST_F(ScreenModeTest, ExitRoutinePutsTheGlyphVectorBackAfterAFatalEnd) {
  switchScreenMode();
  ASSERT_EQ(platform::glyphTable(), screenmode.boxGlyphTable);
  platform::runExitRoutines();
  EXPECT_EQ(platform::glyphTable(), nullptr);
  EXPECT_EQ(platform::videoMode(), 4);  // a fatal end leaves the mode as it was
}

}  // namespace
