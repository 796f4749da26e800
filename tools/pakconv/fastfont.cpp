// The fastfont command: code page 437 from the console font, the frame
// characters from the description, coloured ready for the screen.
#include <cstdio>

#include "common.h"
#include "graphics/screen.h"

// Builds the font in two steps: one bit a pixel in shapes, then two bits a pixel in bytes, 256
// codes of 8 rows of 2 bytes, 4096 in all. A shape comes from the description's glyph lines first,
// then from the line model of the frame characters, then from the console font. The preview is
// drawn from the finished bytes, so it shows what was written.
int convertFastFont(const Options& options) {
  Description d = readDescription(options.description);
  std::string output = textValue(d, "output", "pak/fastfont.fnt");
  int ink = numberValue(d, "ink", 3, 0, 3);
  int paper = numberValue(d, "paper", 0, 0, 3);
  int frame = numberValue(d, "frame", ink, 0, 3);
  if (ink == paper || frame == paper) fail(d.path + ": ink and frame must differ from paper");
  if (options.consoleFont.empty()) fail("fastfont needs --console-font");
  ConsoleFont console = readConsoleFont(options.consoleFont);

  std::array<GlyphRows, 256> shapes{};
  std::array<bool, 256> given{};
  for (const DescriptionLine& line : d.lines) {
    if (line.key != "glyph") continue;
    // Nine values are the code and its eight rows, top row first.
    if (line.values.size() != 9) descriptionError(d, line.number, "glyph CODE and eight rows in hex");
    int code = toNumber(d, line, 0, 0, 255);
    for (int r = 0; r < 8; ++r) {
      const std::string& word = line.values[1 + r];
      char* end = nullptr;
      long bits = std::strtol(word.c_str(), &end, 16);
      if (word.empty() || *end || bits < 0 || bits > 255)
        descriptionError(d, line.number, "'" + word + "' is not a hex row");
      shapes[code][r] = uint8_t(bits);
    }
    given[code] = true;
    GlyphRows model;
    // A difference is only reported; the shape from the description stays.
    if (boxDrawingGlyph(code, &model) && model != shapes[code]) {
      std::fprintf(stderr, "%s:%d: glyph %d differs from the line model of the other frame characters\n",
                   d.path.c_str(), line.number, code);
    }
  }
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    // The order matters: a given code stops the test before boxDrawingGlyph can write over its
    // shape.
    if (given[code] || boxDrawingGlyph(code, &shapes[code])) continue;
    uint32_t u = cp437CodePoint(code);
    if (u == 0 || u == 0x20 || u == 0xA0) continue;  // blank by nature
    auto found = console.glyphOfCodePoint.find(u);
    // The console font draws the pointers of codes 16 and 17 as the other triangles.
    if (found == console.glyphOfCodePoint.end() && (u == 0x25BA || u == 0x25C4)) {
      found = console.glyphOfCodePoint.find(u == 0x25BA ? 0x25B6 : 0x25C0);
    }
    if (found == console.glyphOfCodePoint.end()) {
      std::fprintf(stderr, "pakconv: %s has no glyph for code %d (U+%04X); it stays blank\n",
                   options.consoleFont.c_str(), code, unsigned(u));
      ++missing;
      continue;
    }
    shapes[code] = console.glyphs[size_t(found->second)];
  }

  std::vector<uint8_t> bytes(4096);
  for (int code = 0; code < 256; ++code) {
    // Codes 179 to 218 are the line and block-free frame characters of code page 437, so frames
    // can have a colour of their own.
    int colour = code >= 179 && code <= 218 ? frame : ink;
    for (int r = 0; r < 8; ++r) {
      uint16_t row = 0;
      // Each bit, leftmost first, becomes a two-bit pixel value. With ink 3 and paper 0 the row
      // 0x81 gives 0xC003.
      for (int c = 0; c < 8; ++c) row = uint16_t(row << 2 | (shapes[code][r] & (0x80 >> c) ? colour : paper));
      // The high byte goes first whatever the byte order of the host, so the left four pixels come
      // first, as in screen memory.
      bytes[16 * code + 2 * r] = uint8_t(row >> 8);
      bytes[16 * code + 2 * r + 1] = uint8_t(row);
    }
  }
  writeOutput(options.outDir, output, bytes);

  // Preview: every code in rows of 32, and below them a framed box with a button
  // as the dialogs draw them, on the palette the game starts with.
  uint8_t screen[16384] = {};
  auto cell = [&](int code, int row, int column) {
    for (int r = 0; r < 8; ++r) {
      int y = row * 8 + r;
      // A character is two bytes wide on the screen, hence column * 2.
      int at = screenOffset(y, column * 2);
      screen[at] = bytes[16 * code + 2 * r];
      screen[at + 1] = bytes[16 * code + 2 * r + 1];
    }
  };
  // Every second text row is used, from row 1: code 255 lands in row 15, column 35, above the box
  // that starts in row 18.
  for (int code = 0; code < 256; ++code) cell(code, 1 + 2 * (code / 32), 4 + code % 32);
  const std::string top = "\xC9" + std::string(17, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(17, '\xCD') + "\xBC";
  // The literal with Aye is split because A is a hex digit and would be read as part of the escape
  // \xB3 before it.
  const std::string box[] = {top,
                             "\xBA Kestrel \x01       \xBA",
                             "\xBA  \xDA\xC4\xC4\xC4\xBF          \xBA",
                             "\xBA  \xB3"
                             "Aye\xB3          \xBA",
                             "\xBA  \xC0\xC4\xC4\xC4\xD9          \xBA",
                             bottom};
  for (int line = 0; line < 6; ++line) {
    // The cast keeps codes above 127 positive where char is signed; a negative code would index
    // outside bytes.
    for (size_t c = 0; c < box[line].size(); ++c) cell(uint8_t(box[line][c]), 18 + line, 11 + int(c));
  }
  Image preview = enlargeFourThree(screenImage(screen, pictureColours(1, 1)));
  writePreview(options.outDir, baseName(options.description), preview);
  std::printf("%s: 4096 bytes, %d codes blank for want of a glyph\n", output.c_str(), missing);
  return 0;
}
