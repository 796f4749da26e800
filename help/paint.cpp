// The help's drawing: the game's fast font, drawn recoloured into a copy of
// the screen.
#include "help/paint.h"

#include <cstdio>
#include <cstring>

#include "graphics/fastfont.h"
#include "machine/bios_font.h"

namespace {

constexpr int kFontBytes = kFastFontBytes;
constexpr int kGlyphBytes = 16;
constexpr int kRows = 25, kColumns = 40;
constexpr int kTextColumn = 2;

// Box-drawing codes of the font (code page 437), as the dialogs frame.
constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr uint8_t kAcross = 205, kDown = 186;

// The game's fast font once the game has read it (help reads no file of its
// own: what it reads would be the game's); before that, when no text of the
// game's is on the screen yet, the video BIOS's characters, ready-coloured in
// colour 3 (they have no frames).
struct BiosGlyphs {
  uint8_t bytes[kFontBytes] = {};
  BiosGlyphs() {
    for (int code = 0; code < 128; ++code) {
      for (int r = 0; r < 8; ++r) {
        uint16_t word = 0;
        for (int bit = 0; bit < 8; ++bit) {
          if (platform::biosFont[code][r] & (0x80 >> bit)) word |= uint16_t(3u << (14 - 2 * bit));
        }
        bytes[code * kGlyphBytes + 2 * r] = uint8_t(word >> 8);
        bytes[code * kGlyphBytes + 2 * r + 1] = uint8_t(word);
      }
    }
  }
};

const uint8_t* fontBytes() {
  static const BiosGlyphs bios;
  return fastfont.fastFontLoaded ? fastfont.fastFont : bios.bytes;
}

void putPixel(ScreenCopy& copy, int x, int y, uint8_t colour) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
  uint8_t& byte = copy[platform::screenOffset(y, x >> 2)];
  int shift = 6 - 2 * (x & 3);
  byte = uint8_t((byte & ~(3 << shift)) | (colour & 3) << shift);
}

}  // namespace

// The font has no em dash: code 196, its long single line, is the nearest.
const char kAwayLine[] = "Paused \xC4 click or press a key to go on";

void drawHelpGlyph(ScreenCopy& copy, uint8_t code, int row, int column, uint8_t ink, uint8_t paper) {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
  const uint8_t* glyph = fontBytes() + code * kGlyphBytes;
  for (int r = 0; r < 8; ++r) {
    uint16_t stored = uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]);
    uint16_t drawn = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      int shift = 14 - 2 * pixel;
      uint16_t colour = ((stored >> shift) & 3) ? ink : paper;
      drawn = uint16_t(drawn | (colour & 3) << shift);
    }
    int offset = platform::screenOffset(8 * row + r, 2 * column);
    copy[offset] = uint8_t(drawn >> 8);
    copy[offset + 1] = uint8_t(drawn);
  }
}

void drawHelpText(ScreenCopy& copy, const std::string& text, int row, int column, uint8_t ink) {
  for (size_t i = 0; i < text.size(); ++i) drawHelpGlyph(copy, uint8_t(text[i]), row, column + int(i), ink);
}

void drawHelpBox(ScreenCopy& copy, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      uint8_t code = ' ';
      bool topRow = row == top, bottomRow = row == bottom;
      bool leftEdge = column == 0, rightEdge = column == kColumns - 1;
      if (topRow)
        code = leftEdge ? kTopLeft : rightEdge ? kTopRight : kAcross;
      else if (bottomRow)
        code = leftEdge ? kBottomLeft : rightEdge ? kBottomRight : kAcross;
      else if (leftEdge || rightEdge)
        code = kDown;
      drawHelpGlyph(copy, code, row, column, kFrameColour);
    }
  }
}

void frameRegion(ScreenCopy& copy, const Region& region, uint8_t colour) {
  int left = region.left * 4 - 2, right = region.right * 4 + 4 + 1;
  int top = region.top - 2, bottom = region.bottom + 2;
  for (int x = left; x <= right; ++x) {
    for (int t = 0; t < 2; ++t) {
      putPixel(copy, x, top + t, colour);
      putPixel(copy, x, bottom - t, colour);
    }
  }
  for (int y = top; y <= bottom; ++y) {
    for (int t = 0; t < 2; ++t) {
      putPixel(copy, left + t, y, colour);
      putPixel(copy, right - t, y, colour);
    }
  }
}

int drawHelpPage(ScreenCopy& copy, const HelpPage& page, int index, int count) {
  int lines = int(page.lines.size());
  if (lines > kHelpPageLines) lines = kHelpPageLines;
  // Frame, title, a blank row, the lines, a blank row, the footer, frame.
  int bottom = lines + 5;
  drawHelpBox(copy, 0, bottom);
  drawHelpText(copy, page.title, 1, kTextColumn, kTitleColour);
  for (int i = 0; i < lines; ++i) drawHelpText(copy, page.lines[size_t(i)], 3 + i, kTextColumn, kInk);
  char footer[64];
  if (count > 1) {
    std::snprintf(footer, sizeof footer, "%d/%d Space:next PgUp:back Esc:play", index + 1, count);
  } else {
    std::snprintf(footer, sizeof footer, "Esc or F1: back to the game");
  }
  drawHelpText(copy, footer, bottom - 1, kTextColumn, kFrameColour);
  return bottom;
}

void drawAwayLine(ScreenCopy& copy) {
  constexpr int kRow = 12;
  drawHelpBox(copy, kRow - 1, kRow + 1);
  int length = int(std::strlen(kAwayLine));
  drawHelpText(copy, kAwayLine, kRow, (kColumns - length) / 2, kInk);
}

bool wordsOnScreen(const char* words) {
  // Until the game has read its font, none of its text is on the screen.
  if (!fastfont.fastFontLoaded) return false;
  int length = int(std::strlen(words));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column + length <= kColumns; ++column) {
      bool all = true;
      for (int i = 0; i < length && all; ++i) {
        const uint8_t* glyph = fastfont.fastFont + uint8_t(words[i]) * kGlyphBytes;
        for (int r = 0; r < 8 && all; ++r) {
          int offset = platform::screenOffset(8 * row + r, 2 * (column + i));
          all = platform::screen[offset] == glyph[2 * r] && platform::screen[offset + 1] == glyph[2 * r + 1];
        }
      }
      if (all) return true;
    }
  }
  return false;
}
