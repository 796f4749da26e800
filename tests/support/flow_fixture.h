// Shared set-up of the game-flow tests: a headless machine, a private data
// directory with the fast font, the sixteen sprites and small pictures, every
// module back at its program-start state, and a model of the random generator
// to replay the draws the game makes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/kestrel.h"
#include "app/screenmode.h"
#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "host/headless/headless.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "port/market.h"
#include "tests/support/assets_fixture.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/paths.h"
#include "world/voyage.h"

namespace flowtest {

// The generator as the game defines it, kept apart from the game's own code.
struct RandomModel {
  uint32_t state;
  explicit RandomModel(uint32_t seed) : state(seed) {}
  int draw() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

// The price and dicker rows after one drift made with these 24 draws.
inline void modelDrift(RandomModel& random, PriceRow prices[kPriceRows], uint8_t dicker[kPriceRows][kPortColumns]) {
  for (int row = 0; row < kPriceRows; ++row) {
    for (int table = 0; table < 2; ++table) {
      int n = random.draw() & 7;
      int8_t* p = prices[row].value;
      uint8_t* d = dicker[row];
      int8_t oldP[kPortColumns];
      uint8_t oldD[kPortColumns];
      std::copy(p, p + kPortColumns, oldP);
      std::copy(d, d + kPortColumns, oldD);
      for (int c = 0; c < kPortColumns; ++c) {
        if (table == 0)
          p[c] = oldP[(c + n) % kPortColumns];
        else
          d[c] = oldD[(c + n) % kPortColumns];
      }
    }
  }
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A picture of runs of one byte, runs x 128 bytes from the top of the even bank.
inline std::vector<uint8_t> runPicture(uint8_t fill, int runs) {
  std::vector<uint8_t> data;
  for (int i = 0; i < runs; ++i) {
    data.push_back(0xFF);
    data.push_back(fill);
  }
  return graphics_test::pictureFile(graphics_test::PictureHeader{}, data);
}

constexpr uint8_t kLogoFill = 0x55;
constexpr uint8_t kTitleFill = 0xAA;
constexpr uint8_t kChartFill = 0x66;
constexpr uint8_t kBootyFill = 0x99;
constexpr uint8_t kPortFill = 0x77;  // the trader's screens, for a visit after a passage

// Removes the data directory when the test process ends (not when a death
// test's child ends, which shares it).
struct DataDirectory {
  std::filesystem::path path;
  pid_t owner = 0;
  ~DataDirectory() {
    if (!path.empty() && getpid() == owner) std::filesystem::remove_all(path);
  }
};

// A data directory with everything the program start reads.
inline std::filesystem::path writeGameData() {
  static DataDirectory data;
  if (!data.path.empty()) return data.path;
  data.owner = getpid();
  data.path = std::filesystem::temp_directory_path() / ("kestrel_flow_" + std::to_string(getpid()));
  const std::filesystem::path& directory = data.path;
  std::filesystem::create_directories(directory / "pak");
  std::filesystem::copy_file(std::filesystem::path(dialogtest::writeSyntheticFont()) / "pak" / "fastfont.fnt",
                             directory / "pak" / "fastfont.fnt", std::filesystem::copy_options::overwrite_existing);
  std::vector<uint8_t> image(16, 0x33);
  std::vector<uint8_t> sprite = graphics_test::spriteFile(graphics_test::SpriteSpec{}, image);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      writeBytes(directory / "pak" / ("ship" + std::to_string(i) + std::to_string(j) + ".spr"), sprite);
    }
  }
  for (const char* name : {"flame", "goodeck", "badeck", "ball0", "ball1", "ball2", "ball3"})
    writeBytes(directory / "pak" / (std::string(name) + ".spr"), sprite);
  writeBytes(directory / "pak" / "LOGO.pak", runPicture(kLogoFill, 125));   // the whole screen
  writeBytes(directory / "pak" / "title.pak", runPicture(kTitleFill, 10));  // even lines 0-30
  writeBytes(directory / "pak" / "africa.pak", runPicture(kChartFill, 10));
  writeBytes(directory / "pak" / "booty.pak", runPicture(kBootyFill, 10));
  for (const char* name : {"trader", "manifest", "genstore", "repair"})
    writeBytes(directory / "pak" / (std::string(name) + ".pak"), runPicture(kPortFill, 10));
  // The battle on which a passage is played needs the build's own backdrops,
  // result pictures, panel font and sprites (its deck scroll takes the decks'
  // exact size).
  std::vector<std::string> battleFiles = {"sea.pak",   "BLDFITE.pak", "BLDSUNK.pak", "KESTDOWN.pak",
                                          "fonts.fnt", "flame.spr",   "goodeck.spr", "badeck.spr"};
  for (int i = 0; i < 4; ++i) battleFiles.push_back("ball" + std::to_string(i) + ".spr");
  for (int i = 0; i < 9; ++i) battleFiles.push_back("ship" + std::to_string(i / 3) + std::to_string(i % 3) + ".spr");
  for (const std::string& name : battleFiles) {
    std::filesystem::path built = testpaths::pakFile(name);
    if (std::filesystem::exists(built)) {
      std::filesystem::copy_file(built, directory / "pak" / name, std::filesystem::copy_options::overwrite_existing);
    }
  }
  return data.path;
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    resetForTests();
    platform::setDataDirectory(writeGameData().c_str());
  }
  void TearDown() override {
    platform::clearExitRoutines();
    resetForTests();
  }

  // The machine as the first voyage leaves it, without the device menu: graphics
  // mode, the timer hook, the keypad chosen, the sprites loaded.
  void setUpHardware() {
    hardwareReady = 1;
    platform::setVideoMode(4);
    platform::setBreakHandler(dialogtest::quitOnBreak);
    pointer.deviceChosen = 1;
    pointer.useKeypad = 1;
    pointer.useMouse = pointer.useJoystick = 0;
    installTicker();
    loadAllSprites();
  }
};

}  // namespace flowtest
