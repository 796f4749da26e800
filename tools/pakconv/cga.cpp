#include "cga.h"

namespace {
constexpr uint32_t kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// A rasteriser that keeps crisp edges is exact; anything this far off is art
// that was not drawn in the picture's four colours (or antialiased text).
constexpr int kFarDistanceSquared = 24 * 24;
}  // namespace

uint32_t cgaColour(int index) { return kCga[index & 15]; }

std::array<uint32_t, 4> pictureColours(int palette, int background) {
  int intense = background & 16 ? 8 : 0;
  int first = palette ? 3 : 2;
  return {cgaColour(background & 15), cgaColour(first + intense), cgaColour(first + 2 + intense),
          cgaColour(first + 4 + intense)};
}

int nearestPixelValue(const std::array<uint32_t, 4>& colours, uint32_t rgb, bool* far) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int value = 0; value < 4; ++value) {
    int dr = int((rgb >> 16) & 255) - int((colours[value] >> 16) & 255);
    int dg = int((rgb >> 8) & 255) - int((colours[value] >> 8) & 255);
    int db = int(rgb & 255) - int(colours[value] & 255);
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = value;
    }
  }
  if (far) *far = bestDistance > kFarDistanceSquared;
  return best;
}
