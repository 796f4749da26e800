// RGB pictures as PNG files, through libpng.
#include "host/files/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

bool writeRgbPng(const char* path, int width, int height, const uint32_t* rgb) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero. Any later
  // failure in writing therefore ends in the same cleanup as a failed creation.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The index is widened before multiplying. Each cast keeps the low eight bits: 0x123456
      // becomes 0x12, 0x34, 0x56.
      uint32_t c = rgb[size_t(y) * width + x];
      row[x * 3] = png_byte(c >> 16);
      row[x * 3 + 1] = png_byte(c >> 8);
      row[x * 3 + 2] = png_byte(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at the close, so its result counts too.
  return std::fclose(file) == 0;
}

}  // namespace platform
