// PNG files in the browser build, which has no libpng: the same PNG files,
// their pixels kept in stored (uncompressed) deflate blocks. A 320x200 picture
// is about 190 KB; only headless scripts in the page write any.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/png_write.h"

namespace platform {

namespace {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    made = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, uint32_t(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBigEndian(out, crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// A zlib stream of stored blocks.
std::string storedZlib(const std::vector<uint8_t>& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    size_t length = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + length == raw.size();
    out += char(last ? 1 : 0);
    out += char(length & 0xFF);
    out += char(length >> 8);
    out += char(~length & 0xFF);
    out += char((~length >> 8) & 0xFF);
    out.append(reinterpret_cast<const char*>(raw.data()) + at, length);
    at += length;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

bool encodeRgbPng(int width, int height, const uint32_t* rgb, std::vector<uint8_t>* png) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (1 + size_t(width) * 3));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[size_t(y) * width + x];
      raw.push_back(uint8_t(c >> 16));
      raw.push_back(uint8_t(c >> 8));
      raw.push_back(uint8_t(c));
    }
  }
  std::string header;
  putBigEndian(header, uint32_t(width));
  putBigEndian(header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string file = "\x89PNG\r\n\x1A\n";
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", storedZlib(raw));
  putChunk(file, "IEND", "");
  png->assign(file.begin(), file.end());
  return true;
}

}  // namespace platform
