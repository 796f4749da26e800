// screencrop: cuts a part out of a screenshot the game wrote and enlarges it by
// a whole factor, each pixel a square block, so a booklet picture keeps the
// sharp edges of the screen it was taken from.
//
//   screencrop IN.png OUT.png [--scale N] [--crop LEFT TOP WIDTH HEIGHT]
//
// The crop is in the screen's pixels (320 x 200), before enlarging; the default
// is the whole picture at scale 2.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/png.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};

bool readPng(const char* path, Image* image) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  image->width = int(png.width);
  image->height = int(png.height);
  image->rgb.resize(size_t(image->width) * size_t(image->height));
  for (size_t i = 0; i < image->rgb.size(); ++i) {
    image->rgb[i] = uint32_t(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
  }
  return true;
}

bool number(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < low || value > high) return false;
  *out = int(value);
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: screencrop IN.png OUT.png [--scale N] [--crop LEFT TOP WIDTH HEIGHT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  int scale = 2, left = 0, top = 0, width = -1, height = -1;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
      if (!number(argv[++i], 1, 8, &scale)) return usage();
    } else if (!std::strcmp(argv[i], "--crop") && i + 4 < argc) {
      if (!number(argv[i + 1], 0, 10000, &left) || !number(argv[i + 2], 0, 10000, &top) ||
          !number(argv[i + 3], 1, 10000, &width) || !number(argv[i + 4], 1, 10000, &height)) {
        return usage();
      }
      i += 4;
    } else {
      return usage();
    }
  }
  Image in;
  if (!readPng(argv[1], &in)) {
    std::fprintf(stderr, "screencrop: cannot read %s\n", argv[1]);
    return 1;
  }
  if (width < 0) width = in.width - left;
  if (height < 0) height = in.height - top;
  if (left + width > in.width || top + height > in.height || width <= 0 || height <= 0) {
    std::fprintf(stderr, "screencrop: the crop lies outside the %d x %d picture %s\n", in.width, in.height, argv[1]);
    return 1;
  }
  Image out;
  out.width = width * scale;
  out.height = height * scale;
  out.rgb.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.rgb[size_t(y) * out.width + x] = in.rgb[size_t(top + y / scale) * in.width + left + x / scale];
    }
  }
  if (!platform::writeRgbPng(argv[2], out.width, out.height, out.rgb.data())) {
    std::fprintf(stderr, "screencrop: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
