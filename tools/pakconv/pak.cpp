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
