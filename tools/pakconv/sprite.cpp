// The sprite command: a .spr.txt description and its SVG become a .spr file (the
// mask made from transparency) and a preview.
#include <cstdio>

#include "common.h"
#include "gamecheck.h"

int convertSprite(const Options& options) {
  Description d = readDescription(options.description);
  std::string name = baseName(options.description);
  std::string output = textValue(d, "output", "");
  std::string source = textValue(d, "source", "");
  if (output.empty() || source.empty()) descriptionError(d, 0, "needs 'output' and 'source'");
  int palette = numberValue(d, "palette", 1, 0, 1);
  int background = numberValue(d, "background", 0, 0, 31);
  int width = numberValue(d, "width", 0, 1, 80);
  int height = numberValue(d, "height", 0, 2, 200);
  std::string kindName = textValue(d, "kind", "masked");
  if (kindName != "masked" && kindName != "plain") descriptionError(d, 0, "kind is 'masked' or 'plain'");
  int kind = kindName == "masked" ? 0 : 1;
  int saveUnder = numberValue(d, "saveunder", 1, 0, 1);
  if (height % 2) fail(d.path + ": sprites stand on even lines and have an even height");
  if (width * height >= 16000) fail(d.path + ": a sprite plane holds at most 15,999 bytes");

  std::array<uint32_t, 4> colours = pictureColours(palette, background);
  std::array<GlyphRows, 256> font = readFastFontShapes(options.fontPath, 0);
  int pixelsWide = width * 4;
  Image art =
      rasterise(options, d.directory + "/" + source, pixelsWide, height, options.outDir + "/raster/" + name + ".png");
  std::vector<int> pixels = mapColours(art, colours, kind == 0, source);

  // Planes in bank order: even lines top to bottom, then odd lines.
  int size = width * height;
  std::vector<uint8_t> image, mask;
  for (int bank = 0; bank < 2; ++bank) {
    for (int y = bank; y < height; y += 2) {
      for (int b = 0; b < width; ++b) {
        uint8_t imageByte = 0, maskByte = 0;
        for (int k = 0; k < 4; ++k) {
          int v = pixels[size_t(y) * pixelsWide + b * 4 + k];
          imageByte = uint8_t(imageByte << 2 | (v < 0 ? 0 : v));
          maskByte = uint8_t(maskByte << 2 | (v < 0 ? 3 : 0));
        }
        image.push_back(imageByte);
        mask.push_back(maskByte);
      }
    }
  }
  // The header is the game's Sprite record: only kind, saveUnder, height, width
  // and size are read; the run-time words stay 0.
  std::vector<uint8_t> file(28, 0);
  auto put = [&](int wordIndex, int value) {
    file[2 * wordIndex] = uint8_t(value & 0xFF);
    file[2 * wordIndex + 1] = uint8_t((value >> 8) & 0xFF);
  };
  put(0, kind);
  put(1, saveUnder);
  put(3, height);
  put(4, width);
  put(6, size);
  file.insert(file.end(), image.begin(), image.end());
  if (kind == 0) file.insert(file.end(), mask.begin(), mask.end());
  writeOutput(options.outDir, output, file);
  checkSpriteInGame(options.outDir, output, kind, saveUnder, width, height, image, mask);

  // Preview: the sprite on a grey checker where it is transparent; with 'origin'
  // it stands at its place on the screen, so regions can be given in screen
  // coordinates.
  int originX = 0, originY = 0;
  bool onScreen = false;
  if (const DescriptionLine* line = findLine(d, "origin")) {
    originX = toNumber(d, *line, 0, -80, 80);
    originY = toNumber(d, *line, 1, -200, 200);
    onScreen = true;
  }
  int canvasWidth = onScreen ? 320 : pixelsWide, canvasHeight = onScreen ? 200 : height;
  int left = onScreen ? originX * 4 : 0, top = onScreen ? originY : 0;
  Image canvas = makeImage(canvasWidth, canvasHeight, 0);
  for (int y = 0; y < canvasHeight; ++y) {
    for (int x = 0; x < canvasWidth; ++x) {
      int sx = x - left, sy = y - top;
      int v = sx >= 0 && sy >= 0 && sx < pixelsWide && sy < height ? pixels[size_t(sy) * pixelsWide + sx] : -1;
      canvas.at(x, y) = v >= 0 ? colours[v] : ((x / 2 + y / 2) & 1) ? 0x505050 : 0x383838;
    }
  }
  Image preview = enlargeFourThree(canvas);
  markRegions(preview, readRegions(d), readPoints(d), font);
  writePreview(options.outDir, name, preview);
  std::printf("%s: %d x %d bytes, %s%s\n", output.c_str(), width, height, kind == 0 ? "masked" : "plain",
              saveUnder ? ", save-under" : "");
  return 0;
}
