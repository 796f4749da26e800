/*
 * Stretches the screen in two passes, across and then down, so that a changed screen row is
 * stretched across once and shared by the picture rows that use it. resize() builds the sampling
 * tables and must come before drawRow(), which reads them. take() keeps a copy of the screen to
 * find the rows that differ and restretches those.
 */
#include "host/sdl/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

namespace {

constexpr int kMaxPrescale = 16;

uint32_t blend(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  // Red and blue share one multiply: the weights add up to 256, so blue peaks at 0xFF00 and cannot
  // carry into red.
  uint32_t rb = ((a & 0xFF00FF) * uint32_t(256 - weight) + (b & 0xFF00FF) * uint32_t(weight)) >> 8;
  uint32_t g = ((a & 0x00FF00) * uint32_t(256 - weight) + (b & 0x00FF00) * uint32_t(weight)) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

}  // namespace

// Where each picture pixel along one axis samples the screen, as the two-step
// renderer does: the centre of the pixel in the prescaled picture (a whole
// multiple k of the screen), between its two nearest pixels there, each of
// which is one screen pixel.
std::vector<Scaler::Tap> Scaler::taps(int size, int source) {
  std::vector<Tap> out(static_cast<size_t>(size));
  if (size % source == 0) {
    for (int i = 0; i < size; ++i) out[size_t(i)].a = out[size_t(i)].b = i * source / size;
    return out;
  }
  // Size 800 from 320 gives k = 3 and 960 prescaled pixels; picture pixel 2 lands at u = 2.5,
  // between screen pixels 0 and 1 with weight 128.
  int k = std::clamp((size + source - 1) / source, 1, kMaxPrescale);
  int prescaled = source * k;
  for (int i = 0; i < size; ++i) {
    double u = (i + 0.5) * prescaled / size - 0.5;
    int p0 = std::max(0, int(std::floor(u)));
    int p1 = std::min(p0 + 1, prescaled - 1);
    Tap& t = out[size_t(i)];
    t.a = std::min(p0, prescaled - 1) / k;
    t.b = p1 / k;
    t.weight = t.a == t.b ? 0 : std::clamp(int(std::lround((u - std::floor(u)) * 256)), 0, 256);
  }
  return out;
}

void Scaler::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  columns_ = taps(width_, kWidth);
  rows_ = taps(height_, kHeight);
  wide_.assign(size_t(width_) * kHeight, 0);
  // The kept screen is restretched here because take() skips rows equal to it.
  for (int sy = 0; sy < kHeight; ++sy) scaleRow(sy);
  std::fill(std::begin(changed_), std::end(changed_), true);
}

bool Scaler::take(const uint32_t* screen) {
  bool any = false;
  for (int sy = 0; sy < kHeight; ++sy) {
    const uint32_t* row = screen + sy * kWidth;
    uint32_t* kept = screen_ + sy * kWidth;
    if (std::memcmp(row, kept, sizeof(uint32_t) * kWidth) == 0) continue;
    std::memcpy(kept, row, sizeof(uint32_t) * kWidth);
    if (width_ > 0) scaleRow(sy);
    changed_[sy] = any = true;
  }
  // Flags stay set until draw() clears them, so changes not yet drawn are still reported when this
  // screen is identical.
  return any || std::find(std::begin(changed_), std::end(changed_), true) != std::end(changed_);
}

void Scaler::scaleRow(int sy) {
  const uint32_t* row = screen_ + sy * kWidth;
  uint32_t* out = wide_.data() + size_t(sy) * width_;
  for (int x = 0; x < width_; ++x) {
    const Tap& t = columns_[size_t(x)];
    out[x] = blend(row[t.a], row[t.b], t.weight);
  }
}

void Scaler::drawRow(int y, uint32_t* out) {
  const Tap& t = rows_[size_t(y)];
  const uint32_t* a = wide_.data() + size_t(t.a) * width_;
  if (t.weight == 0) {
    std::memcpy(out, a, sizeof(uint32_t) * size_t(width_));
    return;
  }
  const uint32_t* b = wide_.data() + size_t(t.b) * width_;
  for (int x = 0; x < width_; ++x) out[x] = blend(a[x], b[x], t.weight);
}

}  // namespace platform::sdl
