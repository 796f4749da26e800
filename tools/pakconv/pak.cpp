#include "pak.h"

#include <algorithm>
#include <climits>

namespace {
constexpr char kPrefix[8] = "KESTPIC";
constexpr int kLongestRun = 128;

void putWord(std::vector<uint8_t>& out, size_t offset, int value) {
  out[offset] = uint8_t(value & 0xFF);
  out[offset + 1] = uint8_t((value >> 8) & 0xFF);
}
int word(const std::vector<uint8_t>& in, size_t offset) { return in[offset] | in[offset + 1] << 8; }
}  // namespace

std::vector<uint8_t> encodeRuns(const std::vector<uint8_t>& bytes) {
  // cost[i]: fewest bytes that encode bytes[i..]; choice[i]: the run taken there,
  // positive for a literal of that length, negative for a repeat.
  size_t n = bytes.size();
  std::vector<int> cost(n + 1, INT_MAX), choice(n + 1, 0);
  cost[n] = 0;
  for (size_t i = n; i-- > 0;) {
    size_t same = 1;
    while (same < kLongestRun && i + same < n && bytes[i + same] == bytes[i]) ++same;
    for (size_t length = 2; length <= same; ++length) {
      int c = 2 + cost[i + length];
      if (c < cost[i]) cost[i] = c, choice[i] = -int(length);
    }
    for (size_t length = 1; length <= kLongestRun && i + length <= n; ++length) {
      int c = 1 + int(length) + cost[i + length];
      if (c < cost[i]) cost[i] = c, choice[i] = int(length);
    }
  }
  std::vector<uint8_t> out;
  out.reserve(size_t(cost[0]));
  for (size_t i = 0; i < n;) {
    if (choice[i] < 0) {
      size_t length = size_t(-choice[i]);
      out.push_back(uint8_t(0x80 | (length - 1)));
      out.push_back(bytes[i]);
      i += length;
    } else {
      size_t length = size_t(choice[i]);
      out.push_back(uint8_t(length - 1));
      out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + length));
      i += length;
    }
  }
  return out;
}

std::vector<uint8_t> buildPictureFile(const PictureFormat& format, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> data = encodeRuns(stream);
  std::vector<uint8_t> file(7 + 16 + data.size(), 0);
  std::copy(kPrefix, kPrefix + 7, file.begin());
  std::copy(data.begin(), data.end(), file.begin() + 7 + 16);
  const PictureArea& a = format.area;
  int start = (a.top / 2) * 80 + a.left;
  int last = start + (a.height / 2) * 80;
  size_t length = file.size();
  // Count bytes are acted on below offset E - 8 of the picture; with E equal to
  // the file's length the last run is read and the loader's extra byte is not.
  putWord(file, 7 + 0, int(length));
  file[7 + 2] = uint8_t(format.background);
  file[7 + 4] = uint8_t(format.palette);
  putWord(file, 7 + 6, format.wide ? 1 : 0);
  putWord(file, 7 + 8, start);
  putWord(file, 7 + 10, last);
  putWord(file, 7 + 12, a.width);
  return file;
}

void decodePicture(const std::vector<uint8_t>& p, uint8_t* screen) {
  if (p.size() < 17) return;
  unsigned end = unsigned(word(p, 0));
  bool wide = word(p, 6) != 0;
  int start = word(p, 8), last = word(p, 10), width = word(p, 12);
  size_t r = 16;
  int w = start, room = width;
  bool odd = false, full = false;
  auto output = [&](uint8_t b) {
    if (full) return;
    if (room <= 0) {
      w += 80 - width;
      room = width;
      if (!odd && w >= last) {
        w = start + 8192;
        odd = true;
      }
      if (odd && w >= last + 8192) {
        full = true;
        return;
      }
    }
    auto put = [&](int at, uint8_t value) {
      if (at >= 0 && at < 16384) screen[at] = value;
    };
    if (!wide) {
      put(w, b);
      w += 1;
      room -= 1;
    } else {
      auto twice = [](int a, int b2) { return uint8_t(a << 6 | a << 4 | b2 << 2 | b2); };
      put(w, twice(b >> 6 & 3, b >> 4 & 3));
      put(w + 1, twice(b >> 2 & 3, b & 3));
      w += 2;
      room -= 2;
    }
  };
  while (r < p.size()) {
    uint8_t c = p[r++];
    if (uint16_t(r) > uint16_t(end - 8)) break;
    if (c < 0x80) {
      for (int k = 0; k <= c && r < p.size(); ++k) output(p[r++]);
    } else {
      if (r >= p.size()) break;
      for (int k = 0; k <= (c & 0x7F); ++k) output(p[r]);
      ++r;
    }
  }
}
