// Shared set-up of the graphics tests: a headless machine, a private data
// directory with pak/, and builders of small picture and sprite files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace graphics_test {

using Bytes = std::vector<uint8_t>;

inline void putWord(Bytes& out, int value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

struct PictureHeader {
  int start = 0;
  int last = 8000;
  int width = 80;
  int wide = 0;
  uint8_t background = 0;
  uint8_t palette = 1;
  int endMark = -1;  // -1: the file's own length
};

// A .pak file: seven bytes of prefix, the 16-byte header, then the packed data.
inline Bytes pictureFile(const PictureHeader& h, const Bytes& data) {
  Bytes file(7, 0x42);
  int length = 7 + 16 + int(data.size());
  putWord(file, h.endMark < 0 ? length : h.endMark);
  file.push_back(h.background);
  file.push_back(0);
  file.push_back(h.palette);
  file.push_back(0);
  putWord(file, h.wide);
  putWord(file, h.start);
  putWord(file, h.last);
  putWord(file, h.width);
  putWord(file, 0);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

struct SpriteSpec {
  int kind = 1;  // 0 masked, 1 plain
  int saveUnder = 0;
  int width = 4;
  int height = 4;
  int size = INT_MIN;  // INT_MIN: width x height
};

// A .spr file: the 28-byte record, the image plane and, for masked sprites, the mask.
inline Bytes spriteFile(const SpriteSpec& s, const Bytes& image, const Bytes& mask = {}) {
  Bytes file;
  int words[14] = {
      s.kind, s.saveUnder, 0x7777, s.height, s.width, 1,      s.size == INT_MIN ? s.width * s.height : s.size,
      9,      9,           9,      9,        0x7777,  0x7777, 1};
  for (int w : words) putWord(file, w);
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), mask.begin(), mask.end());
  return file;
}

inline Bytes screenBytes() { return Bytes(platform::screen, platform::screen + platform::kScreenBytes); }

// A screen where every byte differs from its neighbours.
inline void fillScreenPattern(uint32_t seed = 1) {
  for (int i = 0; i < platform::kScreenBytes; ++i) {
    seed = seed * 1103515245u + 12345u;
    platform::screen[i] = uint8_t(seed >> 16);
  }
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    resetForTests();
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("kestrel_graphics_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_ / "pak");
    platform::setDataDirectory(dir_.c_str());
    clearScreen(0);
  }
  void TearDown() override {
    resetForTests();
    platform::setDataDirectory(".");
    std::filesystem::remove_all(dir_);
  }

  // name is the file's name inside pak/, as it is on disk.
  void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir_ / "pak" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void removeFile(const std::string& name) { std::filesystem::remove(dir_ / "pak" / name); }
  std::filesystem::path dataDir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// A fast font whose row r of code c is the screen bytes c, 16 r + (c & 15), so
// every cell drawn tells which code it shows.
inline Bytes codedFastFontFile() {
  Bytes font;
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) font.insert(font.end(), {uint8_t(c), uint8_t(16 * r + (c & 15))});
  return font;
}

inline bool cellShowsCode(uint8_t code, int row, int column) {
  for (int r = 0; r < 8; ++r) {
    const uint8_t* cell = platform::screen + screenOffset(8 * row + r, 2 * column);
    if (cell[0] != code || cell[1] != uint8_t(16 * r + (code & 15))) return false;
  }
  return true;
}

// Sprites loaded from files the test writes, released after the test.
class SpriteFileTest : public GraphicsTest {
 protected:
  Sprite* loadFromFile(const SpriteSpec& shape, const Bytes& image, const Bytes& mask) {
    std::string name = "s" + std::to_string(files_++) + ".spr";
    writeFile(name, spriteFile(shape, image, mask));
    return track(loadSprite(("pak\\" + name).c_str()));
  }
  Sprite* track(Sprite* sprite) {
    made_.push_back(sprite);
    return sprite;
  }
  void TearDown() override {
    for (Sprite* sprite : made_) {
      std::free(sprite->image);
      std::free(sprite->mask);
      std::free(sprite->saveArea);
      std::free(sprite);
    }
    GraphicsTest::TearDown();
  }

 private:
  int files_ = 0;
  std::vector<Sprite*> made_;
};

}  // namespace graphics_test
