// PNG files made with libpng, in memory: the file is written by png_file.cpp.
#include <png.h>

#include <vector>

#include "platform/png_write.h"

namespace platform {

namespace {

// The io pointer is the caller's vector, set by png_set_write_fn below; libpng hands the file over
// in pieces, added in order.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng would put its own stdio flush in place of a null one, and that would take the vector for
// a FILE.
void noFlush(png_structp) {}

}  // namespace

bool encodeRgbPng(int width, int height, const uint32_t* rgb, std::vector<uint8_t>* out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Made before the setjmp, so that a jump back from a libpng error still leaves through its
  // destructor.
  std::vector<png_byte> row(size_t(width) * 3);
  // The null tests come first because png_jmpbuf needs a live png. A later libpng error lands here
  // too, with out perhaps partly filled.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, appendBytes, noFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[size_t(y) * width + x];
      // The casts keep the low byte: 0x123456 gives 0x12, 0x34, 0x56, and the top byte is dropped.
      row[x * 3] = png_byte(c >> 16);
      row[x * 3 + 1] = png_byte(c >> 8);
      row[x * 3 + 2] = png_byte(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace platform
