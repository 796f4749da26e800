// 8x8 one-bit glyphs: the console font they come from, code page 437, and the
// box-drawing characters built from one line model.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Row 0 on top, bit 7 the leftmost pixel.
using GlyphRows = std::array<uint8_t, 8>;

struct ConsoleFont {
  std::vector<GlyphRows> glyphs;
  std::map<uint32_t, int> glyphOfCodePoint;  // from the font's Unicode table
};

// Reads a gzip-compressed PSF1 font of 8x8 glyphs with a Unicode table; anything
// else ends the converter.
ConsoleFont readConsoleFont(const std::string& path);

// The Unicode code point code page 437 shows for a code (0-255).
uint32_t cp437CodePoint(int code);

// True for the box-drawing codes 179-218; rows gets the glyph of the line model:
// single lines two pixels thick through the middle (rows 3-4, columns 3-4),
// double lines as two such pairs (rows 1-2 and 5-6, columns 1-2 and 5-6), joined
// so that frames of either kind close without gaps.
bool boxDrawingGlyph(int code, GlyphRows* rows);

// The one-bit shapes of a ready-coloured fast font file (4,096 bytes): a pixel
// belongs to the shape when its value differs from paper.
std::array<GlyphRows, 256> readFastFontShapes(const std::string& path, int paper);
