// The screen as the hosts show it, as a PNG picture.
#include "machine/screenshot.h"

#include <vector>

#include "host/files/png.h"
#include "host/files/user_files.h"
#include "machine/host.h"

namespace platform {

namespace {
std::vector<uint32_t> presentedRgb() {
  std::vector<uint32_t> rgb(320 * 200);
  renderRgb(rgb.data());
  return rgb;
}
}  // namespace

bool writeScreenshot(const char* path) { return writeRgbPng(path, 320, 200, presentedRgb().data()); }

std::string saveScreenshot() { return saveScreenshot(presentedRgb().data()); }

}  // namespace platform
