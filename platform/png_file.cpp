// PNG files of the screen and of other pictures, written through the one safe
// writer whichever encoder the build has.
#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "platform/png_write.h"
#include "platform/safe_file.h"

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

bool writeScreen(const std::string& path, WriteKind kind) {
  std::vector<uint32_t> rgb(320 * 200);
  renderRgb(rgb.data());
  return writePng(path, 320, 200, rgb.data(), kind);
}

}  // namespace

bool writeRgbPng(const char* path, int width, int height, const uint32_t* rgb) {
  return writePng(path, width, height, rgb, WriteKind::replace);
}

bool writeScreenshot(const char* path) { return writeScreen(path, WriteKind::replace); }

bool writeNewScreenshot(const std::string& path) { return writeScreen(path, WriteKind::createNew); }

}  // namespace platform
