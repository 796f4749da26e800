// Reading and writing PNG images as 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Image makeImage(int width, int height, uint32_t fill);
// False when the file is missing or not a PNG.
bool readPng(const std::string& path, Image* image);
// Opaque RGB PNG; false on failure. The same pixels always give the same bytes.
bool writePng(const std::string& path, const Image& image);
