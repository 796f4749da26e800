// PNG files of pictures, written through the one safe writer whichever
// encoder the build has.
#include <cerrno>
#include <vector>

#include "host/files/png.h"
#include "host/files/safe_file.h"

namespace platform {

namespace {

bool writePng(const std::string& path, int width, int height, const uint32_t* rgb, WriteKind kind) {
  std::vector<uint8_t> png;
  if (!encodeRgbPng(width, height, rgb, &png)) {
    errno = ENOMEM;
    return false;
  }
  return writeWholeFile(path, png.data(), png.size(), kind);
}

}  // namespace

bool writeRgbPng(const char* path, int width, int height, const uint32_t* rgb) {
  return writePng(path, width, height, rgb, WriteKind::replace);
}

bool writeNewRgbPng(const std::string& path, int width, int height, const uint32_t* rgb) {
  return writePng(path, width, height, rgb, WriteKind::createNew);
}

}  // namespace platform
