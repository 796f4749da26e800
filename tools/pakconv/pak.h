// The picture file: run encoding and the header. The converter reads what it
// wrote back through the game's own decoder (gamecheck.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs as the decoder reads them: count c 0x00-0x7F is c + 1 literal bytes, c
// 0x80-0xFF one byte repeated (c & 0x7F) + 1 times. The shortest encoding.
std::vector<uint8_t> encodeRuns(const std::vector<uint8_t>& bytes);

struct PictureArea {
  int top = 0;       // screen line, even
  int left = 0;      // byte column
  int width = 80;    // screen bytes
  int height = 200;  // lines, even
};

struct PictureFormat {
  int background = 0;
  int palette = 1;
  bool wide = false;
  PictureArea area;
};

// The largest picture file the game's 16,000-byte buffer loads (capacity + 5).
constexpr size_t kLargestPictureFile = 16005;

// The whole .pak file: 7-byte prefix, 16-byte header, packed data, with the end
// mark E set to the file's length so that decoding stops at its last byte.
// stream holds the area's bytes as they are stored: even lines top to bottom,
// then odd lines, each line width (or width / 2 when wide) bytes.
std::vector<uint8_t> buildPictureFile(const PictureFormat& format, const std::vector<uint8_t>& stream);
