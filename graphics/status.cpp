// The panel font and the battle's status panel: four rows of twenty 16 x 8 cells
// at the bottom of the screen.
#include "graphics/status.h"

#include <cerrno>
#include <cstdio>

#include "core/reset.h"
#include "graphics/screen.h"
#include "machine/machine.h"

// Draws glyphs of a panel font into screen memory, and builds the status panel from them.
// drawPanelGlyph loads the font at the first glyph and does the pixel work; drawCell places a
// glyph in the panel's grid, and the number, icon, gun and word functions go through it. These
// change only the screen, not panelLayout, so drawPanel has to come first: a later call paints
// over what they drew.
static constexpr const char* kSourceName = "status";

namespace {

// Serves both the first start and the reset. The font flag is false, so the first glyph after
// either one reads the file.
constexpr StatusState kStatusAtStart = {
    {
        46, 255, 254, 98, 98,  254, 255, 154, 155, 209, 98,  98,  210, 158, 159, 46,  46,  46,  46,  46,
        46, 46,  46,  46, 46,  46,  46,  156, 157, 209, 255, 255, 210, 160, 161, 99,  100, 101, 102, 103,
        46, 192, 193, 66, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 192, 193,
        46, 192, 193, 19, 19,  19,  19,  19,  19,  19,  19,  19,  19,  19,  19,  19,  19,  19,  192, 193,
    },
    {},
    false,
};

}  // namespace

StatusState status = kStatusAtStart;

namespace {

[[maybe_unused]] const bool registered = registerReset([] { status = kStatusAtStart; });

constexpr const char* kPanelFontFile = "pak\\fonts.fnt";
constexpr int kGlyphCount = 128;
constexpr int kFramedGlyph = 19;
constexpr int kPanelTop = 168;

constexpr uint8_t kColour0 = 0x00, kColour1 = 0x55, kColour2 = 0xAA, kColour3 = 0xFF;
constexpr uint8_t kZeroGlyph = 34;

void loadPanelFont() {
  FILE* file = platform::openDataFile(kPanelFontFile, "rb");
  if (!file) {
    platform::dataFileNotOpened(kPanelFontFile);
    GAME_BUGOUT();
  }
  // A refused file ends the program; where that end unwinds (inside the tests)
  // the file is closed with it.
  struct Closer {
    FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{file};
  errno = 0;
  if (std::fread(status.panelFont, kPanelFontBytes, 1, file) != 1) {
    platform::dataFileCutShort(file, kPanelFontFile, "the panel font's 1024 bytes");
    GAME_BUGOUT();
  }
  // The gun cells get a frame on the top, right and bottom edges.
  uint8_t* glyph = status.panelFont + kFramedGlyph * 8;
  // Bit 0 is the rightmost pixel. The change is made to the font in memory, so glyph 19 carries
  // the frame wherever it is drawn.
  for (int r = 0; r < 8; ++r) glyph[r] |= 0x01;
  glyph[0] = 0xFF;
  glyph[7] = 0xFF;
  status.panelFontLoaded = true;
}

void drawCell(uint8_t glyph, int row, int cell, uint8_t foreground, uint8_t background) {
  drawPanelGlyph(glyph, int16_t(4 * cell), int16_t(kPanelTop + 8 * row), foreground, background);
}

// The digits 1 to 9 are glyphs 2 to 10, but 0 has its own place at 34, so 7 drawn as 07 takes
// glyphs 34 and 8.
uint8_t digitGlyph(int digit) { return digit == 0 ? kZeroGlyph : uint8_t(digit + 1); }

void drawTwoDigits(int n, int row, int firstCell) {
  drawCell(digitGlyph(n / 10), row, firstCell, kColour3, kColour0);
  drawCell(digitGlyph(n % 10), row, firstCell + 1, kColour3, kColour0);
}

// Four consecutive glyphs form a 2 x 2 block, upper pair first. Unlit uses the same colour
// drawPanel gives these cells.
void drawIcon(uint8_t firstGlyph, int firstCell, int16_t lit) {
  uint8_t foreground = lit ? kColour3 : kColour2;
  drawCell(firstGlyph, 0, firstCell, foreground, kColour0);
  drawCell(uint8_t(firstGlyph + 1), 0, firstCell + 1, foreground, kColour0);
  drawCell(uint8_t(firstGlyph + 2), 1, firstCell, foreground, kColour0);
  drawCell(uint8_t(firstGlyph + 3), 1, firstCell + 1, foreground, kColour0);
}

// Only cells 3 to 17 of row 3 get a colour 3 background: they are the cells gun + 2 for guns 1 to
// 15.
void panelColours(int row, int cell, uint8_t* foreground, uint8_t* background) {
  *foreground = kColour1;
  *background = kColour0;
  bool iconCell = cell == 7 || cell == 8 || cell == 13 || cell == 14;
  if (row <= 1 && iconCell) {
    *foreground = kColour2;
  } else if (row == 0 && (cell == 3 || cell == 4 || cell == 10 || cell == 11)) {
    *foreground = kColour3;
  } else if (row == 1 && ((cell >= 1 && cell <= 6) || (cell >= 15 && cell <= 19))) {
    *foreground = kColour3;
  } else if (row == 3 && cell >= 3 && cell <= 17) {
    *foreground = kColour0;
    *background = kColour3;
  }
}

}  // namespace

void drawPanelGlyph(uint8_t glyph, int16_t byteColumn, int16_t line, uint8_t foreground, uint8_t background) {
  GAME_ASSERT(glyph < kGlyphCount);
  if (!status.panelFontLoaded) loadPanelFont();
  const uint8_t* rows = status.panelFont + glyph * 8;
  for (int r = 0; r < 8; ++r) {
    uint32_t value = 0;
    for (int bit = 7; bit >= 0; --bit) {
      uint8_t colour = (rows[r] >> bit) & 1 ? foreground : background;
      // Each font bit becomes four bits, two equal pixels, so 8 font columns fill 16 pixels. Row
      // 0x81 in 0xFF on 0x00 gives 0xF000000F, stored as F0 00 00 0F.
      value = value << 4 | (colour & 0x0F);
    }
    // The cell's rows start on the even line of line's pair.
    int screenLine = (line >> 1) * 2 + r;
    for (int i = 0; i < 4; ++i) {
      // A cell placed off the screen loses the bytes that fall outside its bank.
      int inBank = offsetInBank(screenLine, byteColumn + i);
      if (inBank < 0 || inBank >= kScreenOddBank) continue;
      platform::screen[screenOffset(screenLine, byteColumn + i)] = uint8_t(value >> (24 - 8 * i));
    }
  }
}

void drawPanel() {
  for (int row = 0; row < 4; ++row) {
    for (int cell = 0; cell < 20; ++cell) {
      uint8_t foreground, background;
      panelColours(row, cell, &foreground, &background);
      // The top bit of a layout byte is dropped, so 154 becomes glyph 26; drawPanelGlyph accepts
      // only indices below 128.
      drawCell(status.panelLayout[20 * row + cell] & 0x7F, row, cell, foreground, background);
    }
  }
}

void drawAimNumber(int16_t n) {
  GAME_ASSERT(n >= 0 && n <= 98);
  drawTwoDigits(n, 0, 10);
}

void drawShotCount(int16_t n) {
  GAME_ASSERT(n >= 0 && n <= 98);
  drawTwoDigits(n, 0, 3);
}

void drawLeftIcon(int16_t lit) { drawIcon(26, 7, lit); }

void drawRightIcon(int16_t lit) { drawIcon(30, 13, lit); }

// The given colour fills the background, while the glyph's frame stays in colour 0.
void drawGunCell(int16_t gun, uint8_t colour) { drawCell(kFramedGlyph, 3, gun + 2, kColour0, colour); }

void drawGunNumber(int16_t gun, int16_t lit) {
  GAME_ASSERT(gun >= 1 && gun <= 15);
  GAME_ASSERT(lit == 0 || lit == 1);
  drawCell(uint8_t(gun + 1), 2, gun + 2, lit ? kColour3 : kColour1, kColour0);
}

void drawResultWord(int16_t first) {
  // Five glyphs from first on are drawn, so even 115 ends at 119, inside the font.
  GAME_ASSERT(first == 46 || first == 52 || first == 110 || first == 115);
  for (int i = 0; i < 5; ++i) drawCell(uint8_t(first + i), 0, 15 + i, kColour3, kColour0);
}

void drawBattleKindWord(int16_t first) {
  GAME_ASSERT(first == 20 || first == 40 || first == 57);
  for (int i = 0; i < 6; ++i) drawCell(uint8_t(first + i), 1, 1 + i, kColour3, kColour0);
}
