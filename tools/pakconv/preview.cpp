/*
 * Decodes CGA screen memory into an RGB image, stretches images to 4:3 and draws labelled outlines
 * and crosses on the result. Marks go on after enlarging, so their lines and text keep a fixed
 * thickness. The enlarger and the marker both take rows from previewRow, which keeps outlines
 * exactly on the edges of the stretched lines.
 */
#include "preview.h"

#include "graphics/screen.h"

namespace {
// Outline colours that no CGA picture has, so marks never melt into the art.
constexpr uint32_t kMarkColours[] = {0xFFFF00, 0x00FF80, 0xFF8000, 0x80C0FF, 0xFF0080, 0xC0FF00};
constexpr uint32_t kShadow = 0x000000;

// Both corners are included. Clipping happens here, pixel by pixel, so callers may pass marks that
// hang over the image's edge.
void fillRect(Image& image, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y <= y1; ++y) {
    if (y < 0 || y >= image.height) continue;
    for (int x = x0; x <= x1; ++x) {
      if (x >= 0 && x < image.width) image.at(x, y) = colour;
    }
  }
}

void frameRect(Image& image, int x0, int y0, int x1, int y1, int thickness, uint32_t colour) {
  fillRect(image, x0, y0, x1, y0 + thickness - 1, colour);
  fillRect(image, x0, y1 - thickness + 1, x1, y1, colour);
  fillRect(image, x0, y0, x0 + thickness - 1, y1, colour);
  fillRect(image, x1 - thickness + 1, y0, x1, y1, colour);
}

void drawLabel(Image& image, int x, int y, const std::string& text, uint32_t colour,
               const std::array<GlyphRows, 256>& font) {
  fillRect(image, x - 1, y - 1, x + 8 * int(text.size()), y + 8, kShadow);
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative indexes.
    const GlyphRows& g = font[uint8_t(text[i])];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (g[r] & (0x80 >> c)) fillRect(image, x + 8 * int(i) + c, y + r, x + 8 * int(i) + c, y + r, colour);
      }
    }
  }
}
}  // namespace

Image screenImage(const uint8_t* screen, const std::array<uint32_t, 4>& colours) {
  Image image = makeImage(320, 200, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t b = screen[screenOffset(y, x >> 2)];
      // The leftmost pixel sits in the top two bits: x = 5 reads byte 1 with a shift of 4.
      image.at(x, y) = colours[(b >> (6 - 2 * (x & 3))) & 3];
    }
  }
  return image;
}

int previewRow(int line) { return line * kPreviewScale * 6 / 5; }

Image enlargeFourThree(const Image& image) {
  Image out = makeImage(image.width * kPreviewScale, previewRow(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    // Running to the next line's start leaves no gaps; a line fills three or four rows.
    for (int py = previewRow(y); py < previewRow(y + 1); ++py) {
      for (int x = 0; x < out.width; ++x) out.at(x, py) = image.at(x / kPreviewScale, y);
    }
  }
  return out;
}

void markRegions(Image& preview, const std::vector<PreviewRegion>& regions, const std::vector<PreviewPoint>& points,
                 const std::array<GlyphRows, 256>& font, int originX, int originY) {
  int n = 0;
  for (const PreviewRegion& r : regions) {
    uint32_t colour = kMarkColours[n++ % std::size(kMarkColours)];
    // Right and bottom are inclusive, hence the + 1 before scaling and - 1 after: columns 6 to 24
    // cover x 72 to 299.
    int x0 = (r.left - originX) * 4 * kPreviewScale, x1 = (r.right + 1 - originX) * 4 * kPreviewScale - 1;
    int y0 = previewRow(r.top - originY), y1 = previewRow(r.bottom + 1 - originY) - 1;
    frameRect(preview, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 1, kShadow);
    frameRect(preview, x0, y0, x1, y1, 2, colour);
    drawLabel(preview, x0 + 3, y0 + 3, r.name, colour, font);
  }
  for (const PreviewPoint& p : points) {
    uint32_t colour = kMarkColours[n++ % std::size(kMarkColours)];
    int x = (p.x - originX) * 4 * kPreviewScale, y = previewRow(p.y - originY);
    fillRect(preview, x - 7, y - 2, x + 7, y + 2, kShadow);
    fillRect(preview, x - 2, y - 7, x + 2, y + 7, kShadow);
    // Both shadow bars come first, or the second would cut through the coloured cross.
    fillRect(preview, x - 6, y - 1, x + 6, y + 1, colour);
    fillRect(preview, x - 1, y - 6, x + 1, y + 6, colour);
    drawLabel(preview, x + 9, y + 4, p.name, colour, font);
  }
}
