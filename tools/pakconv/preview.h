// Preview images: screen memory shown as the display shows it, enlarged to 4:3,
// with click regions outlined and positions marked, so art can be checked
// against them at a glance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glyphs.h"
#include "pngio.h"

// In pointer coordinates: lines and byte columns, edges included.
struct PreviewRegion {
  std::string name;
  int top, left, bottom, right;
};
// A position: byte column x, line y.
struct PreviewPoint {
  std::string name;
  int x, y;
};

// Horizontal enlargement; the vertical one is 1.2 times more (pixels 1.2 times
// taller than wide on a 4:3 screen).
constexpr int kPreviewScale = 3;

// 320x200 RGB of CGA screen memory (even lines at 0, odd at 8192).
Image screenImage(const uint8_t* screen, const std::array<uint32_t, 4>& colours);
// Enlarges by kPreviewScale across and 1.2 x kPreviewScale down.
Image enlargeFourThree(const Image& image);
// Preview y of screen line y (top edge).
int previewRow(int line);

// Draws the outlines and marks on an enlarged image whose screen origin is at
// byte column originX, line originY (0, 0 for a full screen).
void markRegions(Image& preview, const std::vector<PreviewRegion>& regions, const std::vector<PreviewPoint>& points,
                 const std::array<GlyphRows, 256>& font, int originX = 0, int originY = 0);
