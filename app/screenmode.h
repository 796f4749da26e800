// The game's graphics mode and its restore, the box-drawing glyphs of the
// console output, and the Ctrl-Break hook.
#pragma once

#include <cstdint>

constexpr int kGlyphTableBytes = 1024;  // codes 128-255, 8 rows each

// First call: the one-time set-up and 320x200 four colours; later calls: the
// video mode found at start.
void switchScreenMode();
// First call installs the glyph table; later calls put the old one back.
void switchGlyphTable();

struct ScreenmodeState {
  int16_t graphicsModeSet = 0;
  uint8_t startMode = 0;       // the video mode found at start
  uint8_t startEquipment = 0;  // the BIOS equipment byte found at start
  int16_t glyphInstallPending = 1;
  const uint8_t* previousGlyphs = nullptr;
  // The installed table (filled on the first switchGlyphTable).
  uint8_t boxGlyphTable[kGlyphTableBytes] = {};
};

extern ScreenmodeState screenmode;
