// Machine set-up owned by the game: the switch into 320x200 four colours and
// back, the glyphs the console output shows for codes 128-255, and the hook that
// turns Ctrl-Break into a quit request.
#include "app/screenmode.h"

#include <cstring>

#include "app/kestrel.h"
#include "core/program.h"
#include "core/reset.h"
#include "machine/machine.h"

ScreenmodeState screenmode;

namespace {

constexpr uint8_t kGraphicsMode = 4;
constexpr uint8_t kColourPalette = 1;  // cyan, magenta, white
constexpr uint8_t kBlackBackground = 0;
// Initial video mode bits of the equipment byte: 80x25 colour, so that the
// BIOS drives the colour adapter.
constexpr uint8_t kEquipmentVideoMask = 0xCF;
constexpr uint8_t kEquipmentColour80 = 0x20;

struct Glyph {
  uint8_t code;
  uint8_t rows[8];
};

// The double and single box-drawing characters of the frames the console shows.
constexpr Glyph kBoxGlyphs[] = {
    {186, {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66}}, {187, {0x00, 0xFE, 0xFE, 0x06, 0x06, 0xE6, 0xE6, 0x66}},
    {188, {0x66, 0xE6, 0xE6, 0x06, 0x06, 0xFE, 0xFE, 0x00}}, {191, {0x00, 0x00, 0x00, 0xF8, 0xF8, 0x18, 0x18, 0x18}},
    {192, {0x18, 0x18, 0x18, 0x1F, 0x1F, 0x00, 0x00, 0x00}}, {196, {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
    {200, {0x66, 0x67, 0x67, 0x60, 0x60, 0x7F, 0x7F, 0x00}}, {201, {0x00, 0x7F, 0x7F, 0x60, 0x60, 0x67, 0x67, 0x66}},
    {205, {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00}}, {217, {0x18, 0x18, 0x18, 0xF8, 0xF8, 0x00, 0x00, 0x00}},
    {218, {0x00, 0x00, 0x00, 0x1F, 0x1F, 0x18, 0x18, 0x18}}, {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
};

[[maybe_unused]] const bool registered = registerReset([] { screenmode = ScreenmodeState{}; });

}  // namespace

void switchScreenMode() {
  if (screenmode.graphicsModeSet) {
    platform::setEquipmentByte(screenmode.startEquipment);
    platform::setVideoMode(screenmode.startMode);
    switchGlyphTable();
    return;
  }
  quitFlag = 0;
  platform::setBreakHandler(onBreak);  // the Ctrl-Break hook
  platform::atProgramExit(switchGlyphTable);
  screenmode.graphicsModeSet = 1;
  screenmode.startMode = platform::videoMode();
  screenmode.startEquipment = platform::equipmentByte();
  platform::setEquipmentByte(uint8_t((screenmode.startEquipment & kEquipmentVideoMask) | kEquipmentColour80));
  platform::setVideoMode(kGraphicsMode);
  platform::setPalette(kColourPalette);
  platform::setBackground(kBlackBackground);
  switchGlyphTable();
}

void switchGlyphTable() {
  if (!screenmode.glyphInstallPending) {
    // Also reached once more at exit, after the restore: setting the same
    // table again is harmless.
    platform::setGlyphTable(screenmode.previousGlyphs);
    return;
  }
  std::memset(screenmode.boxGlyphTable, 0, sizeof screenmode.boxGlyphTable);
  for (const Glyph& glyph : kBoxGlyphs) std::memcpy(screenmode.boxGlyphTable + (glyph.code - 128) * 8, glyph.rows, 8);
  screenmode.previousGlyphs = platform::glyphTable();
  platform::setGlyphTable(screenmode.boxGlyphTable);
  screenmode.glyphInstallPending = 0;
}
