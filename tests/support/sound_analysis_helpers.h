// Measures of rendered speaker sound shared by the sound tests: pieces by
// time, the peak level, a tone's frequency and the fast Fourier transform.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace soundtest {

constexpr int kRate = 48000;  // samples a second, as the tests render them

// The samples from one time to another, cut short at the end of the sound.
inline std::vector<float> slice(const std::vector<float>& s, double fromSeconds, double toSeconds) {
  size_t from = std::min(s.size(), size_t(fromSeconds * kRate));
  size_t to = std::min(s.size(), size_t(toSeconds * kRate));
  return std::vector<float>(s.begin() + ptrdiff_t(from), s.begin() + ptrdiff_t(to));
}

inline double peak(const std::vector<float>& s) {
  double p = 0;
  for (float v : s) p = std::max(p, double(std::fabs(v)));
  return p;
}

// Frequency from the rising zero crossings, interpolated between samples.
inline double zeroCrossingHz(const std::vector<float>& s) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * kRate / (last - first);
}

// The transform in place (radix 2: the size is a power of two).
inline void fourierTransform(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace soundtest
