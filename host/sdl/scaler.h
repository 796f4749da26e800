// The picture scaled in software, for windows whose OpenGL is itself software:
// only the rows that changed are scaled again, into the window's own pixels.
// The look is the renderer's: nearest neighbour at whole multiples; otherwise
// nearest up to the whole multiple at or above the size, then smooth (linear)
// down to it, in one pass that blends at most two pictures' pixels each way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace platform::sdl {

class Scaler {
 public:
  static constexpr int kWidth = 320, kHeight = 200;

  // Scales to a picture of width x height (each at least 1).
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Takes a new 320 x 200 screen (0xRRGGBB); returns whether any row changed
  // since the last one (every row counts as changed after resize()).
  bool take(const uint32_t* screen);
  // Writes the rows of the picture that the changed screen rows reach into out
  // (pitch in pixels), calling band(first, count) for each run of rows written;
  // all = every row. The changes are taken as shown afterwards.
  template <class Band>
  void draw(uint32_t* out, int pitch, bool all, Band band) {
    int runStart = -1;
    for (int y = 0; y <= height_; ++y) {
      bool write = y < height_ && (all || changed_[rows_[y].a] || changed_[rows_[y].b]);
      if (write) {
        drawRow(y, out + static_cast<std::size_t>(y) * pitch);
        if (runStart < 0) runStart = y;
      } else if (runStart >= 0) {
        band(runStart, y - runStart);
        runStart = -1;
      }
    }
    std::fill(std::begin(changed_), std::end(changed_), false);
  }

 private:
  // A picture pixel from two screen pixels: a * (256 - weight) + b * weight.
  struct Tap {
    int a = 0, b = 0, weight = 0;
  };
  static std::vector<Tap> taps(int size, int source);
  void scaleRow(int sy);
  void drawRow(int y, uint32_t* out);

  int width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> wide_;  // each screen row scaled across: 200 x width
  uint32_t screen_[kWidth * kHeight] = {};
  bool changed_[kHeight] = {};
};

}  // namespace platform::sdl
