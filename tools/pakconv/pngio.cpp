/*
 * Creates, loads and saves Image values, decoding through libpng's simplified interface and
 * encoding through the platform's RGB writer.
 */
#include "pngio.h"

#include <png.h>

#include <cstdio>

#include "host/files/png.h"

Image makeImage(int width, int height, uint32_t fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, fill);
  return image;
}

bool readPng(const std::string& path, Image* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_BGRA;  // little-endian words read as 0xAARRGGBB
  std::vector<uint32_t> pixels(size_t(png.width) * png.height);
  // A row stride of 0 means rows without padding, matching the size of pixels.
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  // Reached only after a complete decode, so a failed read leaves the caller's image unchanged.
  image->width = int(png.width);
  image->height = int(png.height);
  image->pixels = std::move(pixels);
  return true;
}

bool writePng(const std::string& path, const Image& image) {
  return platform::writeRgbPng(path.c_str(), image.width, image.height, image.pixels.data());
}
