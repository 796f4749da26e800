// The window's picture scaled in software: the same look as the renderer's
// two steps (nearest to a whole multiple, then linear), and the same picture
// whether drawn whole or only where the screen changed.
#include "host/sdl/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using platform::sdl::Scaler;
constexpr int kW = Scaler::kWidth, kH = Scaler::kHeight;

// A screen of CGA colours, different in every row and column.
std::vector<uint32_t> screenOf(unsigned seed) {
  static const uint32_t colours[] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF, 0x0000AA, 0xAA5500};
  std::vector<uint32_t> s(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s[y * kW + x] = colours[(x * 7 + y * 13 + seed * (x ^ y)) % 6];
  return s;
}

// The renderer's two steps, in exact arithmetic: the screen to k times its
// size by nearest neighbour, then sampled linearly at each pixel's centre.
double reference(const std::vector<uint32_t>& s, int w, int h, int x, int y, int shift) {
  auto axis = [](int size, int source, int i, int* a, int* b, double* f) {
    if (size % source == 0) {
      *a = *b = i * source / size;
      *f = 0;
      return;
    }
    int k = (size + source - 1) / source, prescaled = source * k;
    double u = std::max(0.0, (i + 0.5) * prescaled / size - 0.5);
    int p0 = int(std::floor(u));
    *f = u - p0;
    *a = std::min(p0, prescaled - 1) / k;
    *b = std::min(p0 + 1, prescaled - 1) / k;
  };
  int xa, xb, ya, yb;
  double fx, fy;
  axis(w, kW, x, &xa, &xb, &fx);
  axis(h, kH, y, &ya, &yb, &fy);
  auto c = [&](int sx, int sy) { return double((s[sy * kW + sx] >> shift) & 0xFF); };
  double top = c(xa, ya) * (1 - fx) + c(xb, ya) * fx, bottom = c(xa, yb) * (1 - fx) + c(xb, yb) * fx;
  return top * (1 - fy) + bottom * fy;
}

std::vector<uint32_t> drawWhole(Scaler& scaler, const std::vector<uint32_t>& s) {
  std::vector<uint32_t> out(size_t(scaler.width()) * scaler.height());
  scaler.take(s.data());
  scaler.draw(out.data(), scaler.width(), true, [](int, int) {});
  return out;
}

struct Size {
  int w, h;
  bool whole;
};
const Size kSizes[] = {{320, 200, true},    {1280, 1000, true}, {1600, 1200, true}, {1280, 960, false},
                       {1700, 1275, false}, {321, 241, false},  {640, 480, false}};

TEST(ScalerTest, LooksAsTheRenderersNearestThenLinearSteps) {
  std::vector<uint32_t> s = screenOf(3);
  for (const Size& size : kSizes) {
    Scaler scaler;
    scaler.resize(size.w, size.h);
    std::vector<uint32_t> out = drawWhole(scaler, s);
    int worst = 0;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        uint32_t got = out[size_t(y) * size.w + x];
        if (size.whole) {
          // Whole multiples are nearest neighbour alone: exactly the screen's pixels.
          ASSERT_EQ(got, s[(y * kH / size.h) * kW + x * kW / size.w])
              << size.w << "x" << size.h << " " << x << "," << y;
          continue;
        }
        for (int shift : {0, 8, 16}) {
          worst = std::max(
              worst,
              int(std::lround(std::abs(double((got >> shift) & 0xFF) - reference(s, size.w, size.h, x, y, shift)))));
        }
      }
    }
    EXPECT_LE(worst, 2) << size.w << "x" << size.h;
  }
}

TEST(ScalerTest, DrawingOnlyTheChangedRowsGivesTheWholeNewPicture) {
  std::vector<uint32_t> first = screenOf(1), second = first;
  // A few changed rows, apart and together, the first and the last among them.
  for (int y : {0, 57, 58, 59, 120, 199})
    for (int x = 0; x < kW; x += 3) second[y * kW + x] ^= 0xFFFFFF;
  for (const Size& size : kSizes) {
    Scaler scaler;
    scaler.resize(size.w, size.h);
    std::vector<uint32_t> shown = drawWhole(scaler, first);
    scaler.take(second.data());
    int rowsWritten = 0, bands = 0;
    scaler.draw(shown.data(), size.w, false, [&](int first, int count) {
      EXPECT_GE(first, 0);
      EXPECT_LE(first + count, size.h);
      rowsWritten += count;
      ++bands;
    });
    Scaler whole;
    whole.resize(size.w, size.h);
    EXPECT_EQ(shown, drawWhole(whole, second)) << size.w << "x" << size.h;
    EXPECT_EQ(bands, 4) << size.w << "x" << size.h;  // rows 0, 57-59, 120, 199
    EXPECT_LT(rowsWritten, size.h / 10) << size.w << "x" << size.h;
    // Nothing changed: nothing to draw.
    EXPECT_FALSE(scaler.take(second.data()));
  }
}

}  // namespace
