// The picture command: a .pic description and its SVG become a .pak file and a
// preview.
#include <cstdio>
#include <cstring>

#include "common.h"
#include "gamecheck.h"
#include "graphics/screen.h"
#include "machine/machine.h"
#include "pak.h"

namespace {

struct TextStamp {
  int line, byteColumn, colour, paper;  // paper -1: the art shows between the strokes
  std::string text;
};

std::vector<TextStamp> readTexts(const Description& d) {
  std::vector<TextStamp> stamps;
  for (const DescriptionLine& line : d.lines) {
    if (line.key != "text") continue;
    if (line.values.size() != 4 && line.values.size() != 5) {
      descriptionError(d, line.number, "text LINE BYTECOL COLOUR \"label\" [PAPER]");
    }
    TextStamp s{toNumber(d, line, 0, 0, 199), toNumber(d, line, 1, 0, 79), toNumber(d, line, 2, 0, 3), -1,
                line.values[3]};
    if (line.values.size() == 5) s.paper = toNumber(d, line, 4, 0, 3);
    stamps.push_back(s);
  }
  return stamps;
}

PictureArea readArea(const Description& d) {
  PictureArea a;
  const DescriptionLine* line = findLine(d, "area");
  if (!line) return a;
  if (line->values.size() != 4) descriptionError(d, line->number, "area TOP LEFT WIDTH HEIGHT");
  a.top = toNumber(d, *line, 0, 0, 198);
  a.left = toNumber(d, *line, 1, 0, 79);
  a.width = toNumber(d, *line, 2, 1, 80);
  a.height = toNumber(d, *line, 3, 2, 200);
  if (a.top % 2 || a.height % 2)
    descriptionError(d, line->number, "a picture starts on an even line and covers an even number of lines");
  if (a.left + a.width > 80 || a.top + a.height > 200) descriptionError(d, line->number, "the area leaves the screen");
  return a;
}

}  // namespace

int convertPicture(const Options& options) {
  Description d = readDescription(options.description);
  std::string name = baseName(options.description);
  std::string output = textValue(d, "output", "");
  if (output.empty()) descriptionError(d, 0, "no 'output'");
  std::string source = textValue(d, "source", "");
  if (source.empty()) descriptionError(d, 0, "no 'source'");
  PictureFormat format;
  format.palette = numberValue(d, "palette", 1, 0, 1);
  format.background = numberValue(d, "background", 0, 0, 31);
  format.wide = numberValue(d, "wide", 0, 0, 1) != 0;
  format.area = readArea(d);
  if (format.wide && format.area.width % 2) fail(d.path + ": a wide picture needs an even area width");
  std::array<uint32_t, 4> colours = pictureColours(format.palette, format.background);
  std::array<GlyphRows, 256> font = readFastFontShapes(options.fontPath, 0);

  // The canvas in stored pixels: a wide picture stores every other screen pixel.
  int canvasWidth = format.wide ? 160 : 320;
  Image art =
      rasterise(options, d.directory + "/" + source, canvasWidth, 200, options.outDir + "/raster/" + name + ".png");
  std::vector<int> pixels = mapColours(art, colours, false, source);
  auto pixel = [&](int x, int y) -> int& { return pixels[size_t(y) * canvasWidth + x]; };

  // Stamped text lies on the screen's 8x8 grid positions given; in a wide picture
  // its glyphs are stored at half width, so they show double width.
  for (const TextStamp& s : readTexts(d)) {
    int x0 = format.wide ? s.byteColumn * 2 : s.byteColumn * 4;
    for (size_t i = 0; i < s.text.size(); ++i) {
      const GlyphRows& g = font[uint8_t(s.text[i])];
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          int x = x0 + 8 * int(i) + c, y = s.line + r;
          if (x >= canvasWidth || y >= 200) continue;
          if (g[r] & (0x80 >> c))
            pixel(x, y) = s.colour;
          else if (s.paper >= 0)
            pixel(x, y) = s.paper;
        }
      }
    }
  }

  // The area's bytes in stored order: even lines, then odd lines.
  const PictureArea& a = format.area;
  int storedBytes = format.wide ? a.width / 2 : a.width;
  int firstPixel = format.wide ? a.left * 2 : a.left * 4;
  std::vector<uint8_t> stream;
  for (int bank = 0; bank < 2; ++bank) {
    for (int y = a.top + bank; y < a.top + a.height; y += 2) {
      for (int b = 0; b < storedBytes; ++b) {
        uint8_t byte = 0;
        for (int k = 0; k < 4; ++k) byte = uint8_t(byte << 2 | pixel(firstPixel + 4 * b + k, y));
        stream.push_back(byte);
      }
    }
  }
  std::vector<uint8_t> file = buildPictureFile(format, stream);
  if (file.size() > kLargestPictureFile) {
    fail(d.path + ": the packed picture is " + std::to_string(file.size()) + " bytes; the game loads at most " +
         std::to_string(kLargestPictureFile) + ". Use fewer colour changes along the lines (longer runs).");
  }

  // What the screen should hold after the picture is shown over a screen filled
  // with a pattern the picture cannot make by chance in the same places.
  uint8_t expected[platform::kScreenBytes];
  for (int i = 0; i < platform::kScreenBytes; ++i) expected[i] = uint8_t(i * 7 + 13);
  for (int y = a.top; y < a.top + a.height; ++y) {
    for (int b = a.left; b < a.left + a.width; ++b) {
      uint8_t byte = 0;
      for (int k = 0; k < 4; ++k) {
        int x = b * 4 + k;
        byte = uint8_t(byte << 2 | pixel(format.wide ? x / 2 : x, y));
      }
      expected[screenOffset(y, b)] = byte;
    }
  }
  writeOutput(options.outDir, output, file);
  checkPictureInGame(options.outDir, output, expected);

  std::vector<uint8_t> shown(expected, expected + platform::kScreenBytes);
  // Outside the area the screen keeps what was there before: shown dark grey.
  Image screen = screenImage(shown.data(), colours);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool inside = y >= a.top && y < a.top + a.height && x >= a.left * 4 && x < (a.left + a.width) * 4;
      if (!inside) screen.at(x, y) = ((x / 4 + y / 4) & 1) ? 0x303030 : 0x202020;
    }
  }
  Image preview = enlargeFourThree(screen);
  markRegions(preview, readRegions(d), readPoints(d), font);
  writePreview(options.outDir, name, preview);
  std::printf("%s: %zu bytes (%zu of packed data)\n", output.c_str(), file.size(), file.size() - 23);
  return 0;
}
