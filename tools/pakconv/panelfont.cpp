// The panelfont command: the hand-drawn panel glyphs (rows of '#' and '.') become
// the 1,024-byte one-bit font, with a preview of every glyph.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common.h"
#include "graphics/screen.h"

namespace {

// drawn is kept apart from glyphs because an all-zero glyph may be drawn on purpose; the bits
// alone cannot tell that from a missing one.
struct PanelSource {
  std::string output = "pak/fonts.fnt";
  // Used when the description has no such line. They colour the preview only; the font bytes do
  // not depend on them.
  int palette = 1, background = 1;
  std::array<GlyphRows, 128> glyphs{};
  std::array<bool, 128> drawn{};
  std::vector<std::pair<int, int>> required, blank;  // ranges
  std::vector<std::string> rows;                     // the file, for messages
  std::string path;
};

// index counts from 0 in rows, the message from 1.
[[noreturn]] void sourceError(const PanelSource& s, size_t index, const std::string& message) {
  std::fprintf(stderr, "%s:%zu: %s\n", s.path.c_str(), index + 1, message.c_str());
  std::exit(1);
}

// The whole word must be a number: "12x" fails because strtol stops at the x. An empty word needs
// its own test, since there strtol stops at the terminator as if all had been read.
int glyphNumber(const PanelSource& s, size_t index, const std::string& word) {
  char* end = nullptr;
  long n = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end || n < 0 || n > 127) sourceError(s, index, "'" + word + "' is not a glyph 0-127");
  return int(n);
}

// Both ends are inclusive: "32-47" gives {32, 47} and "5" gives {5, 5}. "-5" is refused, because
// the part before its dash is empty.
std::vector<std::pair<int, int>> readRanges(const PanelSource& s, size_t index, std::istringstream& words) {
  std::vector<std::pair<int, int>> ranges;
  std::string word;
  while (words >> word) {
    size_t dash = word.find('-');
    int first = glyphNumber(s, index, word.substr(0, dash));
    int last = dash == std::string::npos ? first : glyphNumber(s, index, word.substr(dash + 1));
    ranges.push_back({first, last});
  }
  return ranges;
}

// Loads all lines first, then walks them by index, because a glyph block consumes the pixel rows
// after its header.
PanelSource readPanelSource(const std::string& path) {
  PanelSource s;
  s.path = path;
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  for (std::string line; std::getline(in, line);) {
    // Pixel rows are checked for their exact length, so a carriage return left at the end would
    // make them fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    s.rows.push_back(line);
  }
  for (size_t i = 0; i < s.rows.size(); ++i) {
    // Here '#' starts a comment. Pixel rows, where it means ink, are read straight from s.rows
    // further down and never pass through this cut.
    std::string text = s.rows[i].substr(0, s.rows[i].find('#'));
    std::istringstream words(text);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "output") {
      words >> s.output;
    } else if (key == "palette" || key == "background") {
      // Stays -1 when the number is missing, which the range check refuses.
      int value = -1;
      words >> value;
      if (value < 0 || value > (key == "palette" ? 1 : 31)) sourceError(s, i, "bad " + key);
      (key == "palette" ? s.palette : s.background) = value;
    } else if (key == "require") {
      s.required = readRanges(s, i, words);
    } else if (key == "blank") {
      s.blank = readRanges(s, i, words);
    } else if (key == "copy") {
      std::string a, b, c;
      words >> a >> b >> c;
      // A missing word arrives empty and is refused by glyphNumber, which also limits the count to
      // 127.
      int first = glyphNumber(s, i, a), from = glyphNumber(s, i, b), count = glyphNumber(s, i, c);
      if (first + count > 128 || from + count > 128) sourceError(s, i, "copy runs past glyph 127");
      // Copies upwards and marks each target as drawn at once, so an overlapping copy repeats:
      // "copy 11 10 4" with only glyph 10 drawn fills 11-14 with it.
      for (int k = 0; k < count; ++k) {
        if (!s.drawn[from + k]) sourceError(s, i, "copy of glyph " + std::to_string(from + k) + ", not drawn yet");
        s.glyphs[first + k] = s.glyphs[from + k];
        s.drawn[first + k] = true;
      }
    } else if (key == "glyph" || key == "glyphs") {
      // The glyph numbers, row by row of glyphs.
      std::vector<std::vector<int>> layout(1);
      // "glyphs 1 2 / 3 4" gives {{1, 2}, {3, 4}} and expects 16 pixel rows of 16 characters.
      std::string word;
      while (words >> word) {
        if (word == "/")
          layout.emplace_back();
        else
          layout.back().push_back(glyphNumber(s, i, word));
      }
      size_t columns = layout[0].size();
      for (const auto& row : layout) {
        if (row.empty() || row.size() != columns)
          sourceError(s, i, "every row of glyphs needs the same number of glyphs");
      }
      if (key == "glyph" && (layout.size() != 1 || columns != 1)) sourceError(s, i, "'glyph' takes one number");
      // i moves on through the pixel rows; errors about the block as a whole still point at its
      // header.
      size_t header = i;
      for (size_t glyphRow = 0; glyphRow < layout.size(); ++glyphRow) {
        for (int r = 0; r < 8; ++r) {
          // Moving the outer loop's index makes parsing resume after the block. Each row must
          // follow directly, with no blank or comment line between.
          ++i;
          if (i >= s.rows.size()) sourceError(s, header, "the picture is cut short");
          const std::string& pixels = s.rows[i];
          if (pixels.size() != 8 * columns || pixels.find_first_not_of("#.") != std::string::npos) {
            sourceError(s, i, "expected a row of " + std::to_string(8 * columns) + " '#' or '.'");
          }
          for (size_t g = 0; g < columns; ++g) {
            uint8_t bits = 0;
            for (int c = 0; c < 8; ++c) {
              if (pixels[g * 8 + c] == '#') bits |= uint8_t(0x80 >> c);
            }
            s.glyphs[layout[glyphRow][g]][r] = bits;
          }
        }
        // Marked only after all eight rows are in, which also catches a number named twice in one
        // header.
        for (int g : layout[glyphRow]) {
          if (s.drawn[g]) sourceError(s, header, "glyph " + std::to_string(g) + " is drawn twice");
          s.drawn[g] = true;
        }
      }
    } else {
      sourceError(s, i, "unknown line '" + key + "'");
    }
  }
  return s;
}

}  // namespace

// Both checks come before writeOutput, so a font that breaks them is not written.
int convertPanelFont(const Options& options) {
  PanelSource s = readPanelSource(options.description);
  for (auto [first, last] : s.required) {
    for (int g = first; g <= last; ++g) {
      if (!s.drawn[g]) fail(s.path + ": glyph " + std::to_string(g) + " is shown by the game but not drawn");
    }
  }
  // Tests the bits, not drawn: a glyph that was never drawn is all zero and passes.
  for (auto [first, last] : s.blank) {
    for (int g = first; g <= last; ++g) {
      for (uint8_t bits : s.glyphs[g]) {
        if (bits) fail(s.path + ": glyph " + std::to_string(g) + " must stay blank");
      }
    }
  }
  std::vector<uint8_t> bytes(1024);
  for (int g = 0; g < 128; ++g) {
    for (int r = 0; r < 8; ++r) bytes[8 * g + r] = s.glyphs[g][r];
  }
  writeOutput(options.outDir, s.output, bytes);

  // Preview: the glyphs 16 to a row as the panel draws them (double width, colour
  // 3 on the background), each numbered below.
  uint8_t screen[16384] = {};
  for (int g = 0; g < 128; ++g) {
    // Eight rows of sixteen glyphs, 24 lines apart. Each glyph is 4 bytes wide, so a row fills
    // byte columns 8-71, centred in the 80.
    int line = 4 + 24 * (g / 16), byteColumn = 8 + 4 * (g % 16);
    for (int r = 0; r < 8; ++r) {
      int y = line + r;
      uint32_t wide = 0;
      // Each glyph bit becomes four screen bits, two pixels of colour 3: 0x81 widens to
      // 0xF000000F, stored as F0 00 00 0F from the left.
      for (int c = 0; c < 8; ++c) wide = wide << 4 | (s.glyphs[g][r] & (0x80 >> c) ? 0xF : 0x0);
      for (int k = 0; k < 4; ++k) screen[screenOffset(y, byteColumn + k)] = uint8_t(wide >> (24 - 8 * k));
    }
  }
  Image preview = enlargeFourThree(screenImage(screen, pictureColours(s.palette, s.background)));
  std::array<GlyphRows, 256> font = readFastFontShapes(options.fontPath, 0);
  std::vector<PreviewPoint> none;
  for (int g = 0; g < 128; ++g) {
    std::string label = std::to_string(g);
    // Labels are drawn after the enlargement, at one preview pixel per font pixel, so the position
    // is converted: four pixels per byte column times the scale, and ten screen lines below the
    // glyph's top.
    int x = (8 + 4 * (g % 16)) * 4 * kPreviewScale, y = previewRow(4 + 24 * (g / 16) + 10);
    for (size_t i = 0; i < label.size(); ++i) {
      const GlyphRows& shape = font[uint8_t(label[i])];
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          // Yellow numbers mark glyphs that were drawn or copied, grey ones those the description
          // leaves out.
          if (shape[r] & (0x80 >> c)) preview.at(x + 8 * int(i) + c, y + r) = s.drawn[g] ? 0xFFFF00 : 0x808080;
        }
      }
    }
  }
  writePreview(options.outDir, baseName(options.description), preview);
  std::printf("%s: 1024 bytes\n", s.output.c_str());
  return 0;
}
