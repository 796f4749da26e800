/*
 * Supplies 8x8 one-bit glyph shapes from three sources: box-drawing characters built from a table
 * of line arms, a PSF1 console font, and the shapes inside an already coloured fast font.
 * cp437CodePoint gives the Unicode value of a code, the same kind of key that the console font's
 * glyphOfCodePoint map uses. The tables are constant and the functions share no other state, so
 * they can be called in any order. The two file readers check sizes before they index the data,
 * and report unusable input through fail.
 */
#include "glyphs.h"

#include <zlib.h>

#include <cstdio>

#include "description.h"

namespace {

// Indexed by code - 128, so code 128 gives 0x00C7 and code 255 gives 0x00A0.
constexpr uint32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr uint32_t kCp437Low[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Arms of the box-drawing codes 179-218: up, down, left, right; 0 none, 1 single,
// 2 double.
struct Arms {
  int up, down, left, right;
};
// Indexed by code - 179: code 196 is entry 17, {0, 0, 1, 1}, a single horizontal line. Where two
// opposite arms both exist they have the same kind, which boxDrawingGlyph relies on.
constexpr Arms kBoxArms[40] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // 179-183
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // 184-188
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // 189-193
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // 194-198
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // 199-203
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // 204-208
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // 209-213
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // 214-218
};

// Pixel spans of a line kind across its direction: the whole band and, for double
// lines, the gap between its two strokes.
int bandFirst(int kind) { return kind == 2 ? 1 : 3; }
// Both ends are inclusive: a single line covers pixels 3-4, a double one 1-6. Call these with a
// nonzero kind only, since 0 would count as a single line.
int bandLast(int kind) { return kind == 2 ? 6 : 4; }

// First and last are both included, and must lie within 0-7.
void setSpan(bool cells[8][8], int rowFirst, int rowLast, int columnFirst, int columnLast, bool value) {
  for (int r = rowFirst; r <= rowLast; ++r) {
    for (int c = columnFirst; c <= columnLast; ++c) cells[r][c] = value;
  }
}

}  // namespace

// The code must be 0-255, as it indexes the tables directly. Only 32-126 map to themselves; 127
// has a picture of its own, like the codes below 32.
uint32_t cp437CodePoint(int code) {
  if (code < 32) return kCp437Low[code];
  if (code == 127) return 0x2302;
  if (code < 128) return uint32_t(code);
  return kCp437High[code - 128];
}

// Paints solid bands for the arms, collects the gaps of double lines separately, and subtracts
// them at the end. Subtracting last matters: a band painted later would otherwise fill a gap cut
// earlier. For a code outside the range rows is left untouched.
bool boxDrawingGlyph(int code, GlyphRows* rows) {
  if (code < 179 || code > 218) return false;
  Arms a = kBoxArms[code - 179];
  // The kind of the line in each direction, 0 when there is none; the larger value simply picks
  // whichever arm exists.
  int vertical = a.up > a.down ? a.up : a.down;
  int horizontal = a.left > a.right ? a.left : a.right;
  bool ink[8][8] = {};
  bool gap[8][8] = {};
  // Bands: an arm reaches from its edge across the band of the crossing line, so
  // corners and joints are filled.
  if (a.up) setSpan(ink, 0, horizontal ? bandLast(horizontal) : 7, bandFirst(a.up), bandLast(a.up), true);
  // Code 218 (down and right, both single) shows the joint: down inks rows 3-7 of columns 3-4 and
  // right inks columns 3-7 of rows 3-4, giving 0x1F in rows 3-4 and 0x18 below.
  if (a.down) setSpan(ink, horizontal ? bandFirst(horizontal) : 0, 7, bandFirst(a.down), bandLast(a.down), true);
  if (a.left) setSpan(ink, bandFirst(a.left), bandLast(a.left), 0, vertical ? bandLast(vertical) : 7, true);
  if (a.right) setSpan(ink, bandFirst(a.right), bandLast(a.right), vertical ? bandFirst(vertical) : 0, 7, true);
  // Gaps of double lines. A double line running straight through keeps its gap
  // unless lines cross it from both sides; a line that stops at the joint opens
  // its gap into the gap of a double crossing line, and stops short of a single one.
  bool verticalThrough = a.up && a.down && !(a.left && a.right);
  bool horizontalThrough = a.left && a.right && !(a.up && a.down);
  // An end of 7 cuts the full height, 4 reaches through the crossing line's gap in rows 3-4, and 2
  // stops above a single line in those rows. In code 215 the single line therefore stays whole
  // across the double one, while in 199 the double line's gap runs on past the branch.
  int upGapEnd = verticalThrough || !horizontal ? 7 : horizontal == 2 ? 4 : 2;
  int downGapStart = verticalThrough || !horizontal ? 0 : horizontal == 2 ? 3 : 5;
  int leftGapEnd = horizontalThrough || !vertical ? 7 : vertical == 2 ? 4 : 2;
  int rightGapStart = horizontalThrough || !vertical ? 0 : vertical == 2 ? 3 : 5;
  if (a.up == 2) setSpan(gap, 0, upGapEnd, 3, 4, true);
  if (a.down == 2) setSpan(gap, downGapStart, 7, 3, 4, true);
  if (a.left == 2) setSpan(gap, 3, 4, 0, leftGapEnd, true);
  if (a.right == 2) setSpan(gap, 3, 4, rightGapStart, 7, true);
  for (int r = 0; r < 8; ++r) {
    uint8_t bits = 0;
    for (int c = 0; c < 8; ++c) {
      // In code 201 (double, down and right) this gives row 1 as 0x7F, row 3 as 0x60, row 5 as
      // 0x67 and row 7 as 0x66: an outer corner with a smaller one inside.
      if (ink[r][c] && !gap[r][c]) bits |= uint8_t(0x80 >> c);
    }
    (*rows)[r] = bits;
  }
  return true;
}

ConsoleFont readConsoleFont(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) fail("cannot read the console font " + path);
  std::vector<uint8_t> data;
  uint8_t chunk[4096];
  // Signed because gzread returns -1 on an error, which ends the loop just as the end of the file
  // does.
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
  gzclose(file);
  // PSF1: magic 36 04, mode (bit 0: 512 glyphs, bit 1: Unicode table), height.
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8 || !(data[2] & 2)) {
    fail(path + " is not an 8x8 PSF1 font with a Unicode table");
  }
  size_t count = data[2] & 1 ? 512 : 256;
  // The glyphs follow the 4-byte header at 8 bytes each, so the file needs at least 2,052 bytes
  // for 256 glyphs or 4,100 for 512.
  if (data.size() < 4 + count * 8) fail(path + " is cut short");
  ConsoleFont font;
  font.glyphs.resize(count);
  for (size_t g = 0; g < count; ++g) {
    for (int r = 0; r < 8; ++r) font.glyphs[g][r] = data[4 + g * 8 + r];
  }
  size_t glyph = 0;
  // The table is a run of little-endian 16-bit values, one list per glyph in glyph order, each
  // closed by 0xFFFF. Bytes 41 00 FF FF at its start map 0x41 to glyph 0 and move on to glyph 1.
  // Stopping at count keeps later data from naming glyphs that do not exist.
  for (size_t i = 4 + count * 8; glyph < count && i + 1 < data.size(); i += 2) {
    uint32_t u = data[i] | uint32_t(data[i + 1]) << 8;
    if (u == 0xFFFF) {
      ++glyph;
    } else if (u != 0xFFFE) {
      font.glyphOfCodePoint.emplace(u, int(glyph));  // the first glyph listed wins
    }
  }
  return font;
}

std::array<GlyphRows, 256> readFastFontShapes(const std::string& path, int paper) {
  std::array<GlyphRows, 256> shapes{};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) fail("cannot read the fast font " + path);
  uint8_t data[4096];
  size_t got = std::fread(data, 1, sizeof data, file);
  std::fclose(file);
  if (got != sizeof data) fail(path + " is not a 4,096-byte fast font");
  for (int code = 0; code < 256; ++code) {
    for (int r = 0; r < 8; ++r) {
      // Each glyph takes 16 bytes, two per row with the high byte first, and each pixel two bits
      // from the left. With paper 0, the bytes C0 03 have value 3 in the first and last pixel
      // only, so the shape row is 0x81.
      uint16_t row = uint16_t(data[16 * code + 2 * r] << 8 | data[16 * code + 2 * r + 1]);
      uint8_t bits = 0;
      for (int c = 0; c < 8; ++c) {
        if (((row >> (14 - 2 * c)) & 3) != paper) bits |= uint8_t(0x80 >> c);
      }
      shapes[code][r] = bits;
    }
  }
  return shapes;
}
