// Shared set-up of the data-file tests: the build's own pak/ directory (beside
// the test binary, where the build writes it), a headless machine, and access to
// pixels of screen memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/reset.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tests/support/paths.h"

namespace assets_test {

namespace fs = std::filesystem;

inline std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Pixel value 0-3 at (x, y) of screen memory.
inline int pixel(int x, int y) {
  uint8_t b = platform::screen[screenOffset(y, x >> 2)];
  return (b >> (6 - 2 * (x & 3))) & 3;
}

// Gives back a sprite loaded straight with loadSprite (the game keeps its own
// for the whole run; the sprite module allocates with the C heap).
inline void releaseSprite(Sprite* sprite) {
  std::free(sprite->image);
  std::free(sprite->mask);
  std::free(sprite->saveArea);
  std::free(sprite);
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    platform::setDataDirectory(testpaths::dataDirectory().c_str());
    resetForTests();
    ASSERT_TRUE(fs::exists(testpaths::pakFile("fastfont.fnt")))
        << "the data files are not built in " << testpaths::dataDirectory();
  }
  void TearDown() override { resetForTests(); }
};

}  // namespace assets_test
