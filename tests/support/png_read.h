// Reads back the PNG files the headless screenshot writes, to check what they
// show.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

namespace pngtest {

// The pixels of a 320 x 200 PNG as 0xRRGGBB, row by row; empty when the file
// is missing, not a PNG or of another size.
inline std::vector<uint32_t> readScreenshot(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  bool read = png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) != 0;
  if (!read || image.width != 320 || image.height != 200) return {};
  std::vector<uint32_t> pixels(320 * 200);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint32_t(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
  }
  return pixels;
}

// The screen as it is presented now.
inline std::vector<uint32_t> presentedScreen() {
  std::vector<uint32_t> pixels(320 * 200);
  platform::renderRgb(pixels.data());
  return pixels;
}

}  // namespace pngtest
