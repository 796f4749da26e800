// Shared set-up of the pointer, dialog, region and sound-cue tests: a headless
// machine in graphics mode with the game's timer hook, a fast font of our own
// (the VGA-style console glyphs in colour 3, plus the box-drawing characters of
// the dialogs) written to a temporary data directory, and helpers that read the
// characters back from screen memory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "host/headless/headless.h"
#include "input/pointer.h"
#include "machine/bios_font.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tests/support/paths.h"

namespace dialogtest {

// Glyph rows (bit 7 leftmost) of the box-drawing characters the dialogs use.
struct BoxGlyph {
  uint8_t code;
  uint8_t rows[8];
};
inline const std::vector<BoxGlyph>& boxGlyphs() {
  static const std::vector<BoxGlyph> glyphs = {
      {201, {0x00, 0x00, 0x3F, 0x20, 0x2F, 0x28, 0x28, 0x28}},  // double top left
      {187, {0x00, 0x00, 0xFC, 0x04, 0xF4, 0x14, 0x14, 0x14}},  // double top right
      {200, {0x28, 0x28, 0x2F, 0x20, 0x3F, 0x00, 0x00, 0x00}},  // double bottom left
      {188, {0x14, 0x14, 0xF4, 0x04, 0xFC, 0x00, 0x00, 0x00}},  // double bottom right
      {205, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double horizontal
      {186, {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28}},  // double vertical
      {218, {0x00, 0x00, 0x00, 0x1F, 0x10, 0x10, 0x10, 0x10}},  // top left
      {191, {0x00, 0x00, 0x00, 0xF0, 0x10, 0x10, 0x10, 0x10}},  // top right
      {192, {0x10, 0x10, 0x10, 0x1F, 0x00, 0x00, 0x00, 0x00}},  // bottom left
      {217, {0x10, 0x10, 0x10, 0xF0, 0x00, 0x00, 0x00, 0x00}},  // bottom right
      {196, {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // horizontal
      {179, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}},  // vertical
  };
  return glyphs;
}

inline const uint8_t* glyphRows(int code) {
  static uint8_t blank[8] = {};
  if (code < 128) return platform::biosFont[code];
  for (const BoxGlyph& g : boxGlyphs()) {
    if (g.code == code) return g.rows;
  }
  return blank;
}

// One-bit row to the two screen bytes of the fast font, set bits in colour 3.
inline void expandRow(uint8_t bits, uint8_t* out) {
  uint16_t word = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (bits & (0x80 >> bit)) word |= uint16_t(3u << (14 - 2 * bit));
  }
  out[0] = uint8_t(word >> 8);
  out[1] = uint8_t(word);
}

inline std::string writeSyntheticFont() {
  static std::string directory;
  if (!directory.empty()) return directory;
  directory = testpaths::scratchDirectory("dialogtest").string();
  std::filesystem::create_directories(directory + "/pak");
  std::vector<uint8_t> font(4096);
  for (int code = 0; code < 256; ++code) {
    const uint8_t* rows = glyphRows(code);
    for (int r = 0; r < 8; ++r) expandRow(rows[r], &font[16 * code + 2 * r]);
  }
  FILE* file = std::fopen((directory + "/pak/fastfont.fnt").c_str(), "wb");
  std::fwrite(font.data(), 1, font.size(), file);
  std::fclose(file);
  return directory;
}

// The character in a text cell, read back from its lit pixels (whatever their
// colour): printable ASCII first, then the box characters; '?' for anything else.
inline int cellCode(int row, int column) {
  uint8_t bits[8];
  for (int r = 0; r < 8; ++r) {
    int line = 8 * row + r;
    uint16_t word = uint16_t(platform::screen[screenOffset(line, 2 * column)] << 8 |
                             platform::screen[screenOffset(line, 2 * column + 1)]);
    uint8_t b = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((word >> (14 - 2 * bit)) & 3) b |= uint8_t(0x80 >> bit);
    }
    bits[r] = b;
  }
  for (int code = 32; code < 127; ++code) {
    if (std::memcmp(bits, platform::biosFont[code], 8) == 0) return code;
  }
  for (const BoxGlyph& g : boxGlyphs()) {
    if (std::memcmp(bits, g.rows, 8) == 0) return g.code;
  }
  return '?';
}

// Columns first..last of a text row as characters; box characters are shown as
// '#' (double frame), '+' (button corners), '-' and '|' (button edges).
inline std::string rowText(int row, int first = 0, int last = 39) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    int code = cellCode(row, column);
    switch (code) {
      case 201:
      case 187:
      case 200:
      case 188:
      case 205:
      case 186: text += '#'; break;
      case 218:
      case 191:
      case 192:
      case 217: text += '+'; break;
      case 196: text += '-'; break;
      case 179: text += '|'; break;
      default: text += char(code);
    }
  }
  return text;
}

// The message text of a framed line (columns 2 to 36), trailing spaces removed.
inline std::string messageLine(int row) {
  std::string text = rowText(row, 2, 36);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// All rows of the screen joined, for looking for a text anywhere on it.
inline std::string screenText() {
  std::string text;
  for (int row = 0; row < 25; ++row) text += rowText(row) + "\n";
  return text;
}

// The rows of a captured screen text.
inline std::vector<std::string> rowsOf(const std::string& screen) {
  std::vector<std::string> rows;
  for (size_t start = 0; start < screen.size();) {
    size_t end = screen.find('\n', start);
    rows.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

inline void fillScreen(uint8_t seed) {
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::screen[i] = uint8_t(i * 7 + seed);
}

inline void quitOnBreak() { quitFlag = 1; }

// A calibrated stick: the centre as the machine's game port reads it.
inline void calibrateStickAtCentre() {
  platform::headless::setStick(0, 0);
  pointer.sampleDelay = 4;
  platform::GamePortReading r = platform::readGamePort(4);
  pointer.joystickState.centreX = r.axis[0];
  pointer.joystickState.centreY = r.axis[1];
  pointer.joystickState.deadZone = int16_t(r.axis[0] / 5);
  pointer.joystickState.calibrated = 1;
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    resetForTests();
    // No device and no menu: a wait ends only when the test answers it.
    pointer.deviceChosen = 1;
    platform::setDataDirectory(writeSyntheticFont().c_str());
    platform::setVideoMode(4);
    // The game's Ctrl-Break hook: a quit request raises quitFlag.
    platform::setBreakHandler(quitOnBreak);
    installTicker();
  }
  void TearDown() override { resetForTests(); }

  // The device as if chosen in the menu.
  static void useDevice(int16_t* flag) {
    pointer.deviceChosen = 1;
    pointer.useKeypad = pointer.useJoystick = pointer.useMouse = 0;
    *flag = 1;
    platform::setMouseInUse(pointer.useMouse != 0);  // as the menu tells the machine
  }
};

}  // namespace dialogtest
