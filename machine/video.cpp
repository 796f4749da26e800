// The machine's display: screen memory between guard bytes, the video BIOS
// state (mode, palette, background, the CRT controller), the text cursor and
// the console output the video BIOS gives in graphics mode, and the screen as
// RGB for the hosts that show it.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "machine/bios_font.h"
#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"
#include "machine/narration.h"
#include "machine/pause_machine.h"

namespace platform {

namespace {

// Screen memory between two runs of guard bytes: a write that goes past either
// end lands in a guard, where screenGuardsIntact finds it in every build.
constexpr int kGuardBytes = 4096;
constexpr uint8_t kGuardValue = 0xA5;
struct GuardedScreen {
  uint8_t before[kGuardBytes];
  uint8_t bytes[kScreenBytes];
  uint8_t after[kGuardBytes];
};
GuardedScreen guardedScreen;

void fillGuards() {
  std::memset(guardedScreen.before, kGuardValue, kGuardBytes);
  std::memset(guardedScreen.after, kGuardValue, kGuardBytes);
}

}  // namespace

uint8_t (&screen)[kScreenBytes] = guardedScreen.bytes;

bool screenGuardsIntact() {
  for (int i = 0; i < kGuardBytes; ++i) {
    if (guardedScreen.before[i] != kGuardValue || guardedScreen.after[i] != kGuardValue) return false;
  }
  return true;
}

namespace {

constexpr uint8_t kStartMode = 3;  // 80x25 colour text

struct Video {
  uint8_t mode = kStartMode;
  uint8_t background = 0;
  uint8_t palette = 1;
  uint8_t equipment = 0x21;
  uint8_t crt[18] = {56, 40, 45, 10, 127, 6, 100, 112, 2, 1, 6, 7, 0, 0, 0, 0, 0, 0};
  int row = 0, column = 0;
  const uint8_t* glyphs = nullptr;
};

Video video;

// Last presented state, for takeScreenChanged.
uint8_t presentedScreen[kScreenBytes];
uint8_t presentedBackground = 0xFF, presentedPalette = 0xFF, presentedShift = 0xFF;

bool graphicsMode() { return video.mode == 4 || video.mode == 5; }

// A row of a glyph's eight pixel bits as two screen bytes of colour 3.
constexpr uint16_t widenBits(uint8_t bits) {
  uint16_t word = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (bits & (0x80 >> bit)) word |= uint16_t(3u << (14 - 2 * bit));
  }
  return word;
}
struct WidenedBits {
  uint16_t word[256];
  constexpr WidenedBits() : word() {
    for (int bits = 0; bits < 256; ++bits) word[bits] = widenBits(uint8_t(bits));
  }
};
constexpr WidenedBits kWidened;

void drawConsoleGlyph(uint8_t code) {
  if (!graphicsMode()) return;
  if (video.row < 0 || video.row > 24 || video.column < 0 || video.column > 39) return;
  const uint8_t* rows = code < 128 ? biosFont[code] : (video.glyphs ? video.glyphs + (code - 128) * 8 : nullptr);
  for (int r = 0; r < 8; ++r) {
    uint16_t word = kWidened.word[rows ? rows[r] : 0];
    int offset = screenOffset(video.row * 8 + r, video.column * 2);
    screen[offset] = uint8_t(word >> 8);
    screen[offset + 1] = uint8_t(word);
  }
}

void scrollConsoleUp() {
  for (int line = 0; line < 200; ++line) {
    uint8_t* dst = screen + screenOffset(line, 0);
    if (line < 192) {
      std::memcpy(dst, screen + screenOffset(line + 8, 0), kLineBytes);
    } else {
      std::memset(dst, 0, kLineBytes);
    }
  }
}

void consoleLineFeed() {
  if (video.row < 24) {
    ++video.row;
    return;
  }
  // A cursor put below the last row (drawText can leave it there) comes back to it.
  video.row = 24;
  if (graphicsMode()) scrollConsoleUp();
}

// The sixteen colours of the CGA monitor (colour 6 is brown, not dark yellow).
constexpr uint32_t kCgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Register 2 at its power-on value: the picture unshifted.
constexpr uint8_t kSyncCentred = 45;
int crtShiftPixels() { return (kSyncCentred - int(video.crt[2])) * 8; }

// A pause shows its copy of the screen instead of the game's.
const uint8_t* shownScreen() { return pauseOverlay() ? pauseOverlay() : screen; }

}  // namespace

void resetVideo() {
  std::memset(screen, 0, sizeof screen);
  fillGuards();
  video = Video{};
  presentedBackground = presentedPalette = presentedShift = 0xFF;
}

// ---------------------------------------------------------------------------
void setVideoMode(uint8_t mode) {
  video.mode = mode;
  video.row = video.column = 0;
  video.background = 0;
  std::memset(screen, 0, sizeof screen);
}
uint8_t videoMode() { return video.mode; }
void setBackground(uint8_t value) { video.background = value & 0x1F; }
void setPalette(uint8_t value) { video.palette = value & 1; }
uint8_t background() { return video.background; }
uint8_t palette() { return video.palette; }
uint8_t equipmentByte() { return video.equipment; }
void setEquipmentByte(uint8_t value) { video.equipment = value; }
void writeCrtRegister(uint8_t index, uint8_t value) {
  if (index < sizeof video.crt) video.crt[index] = value;
}
uint8_t crtRegister(uint8_t index) { return index < sizeof video.crt ? video.crt[index] : 0; }

uint32_t pixelColour(int pixelValue) {
  if (pixelValue == 0) return kCgaColours[video.background & 15];
  int colour = (video.palette ? 1 : 0) + 2 * pixelValue;  // 2,4,6 or 3,5,7
  if (video.background & 0x10) colour += 8;
  return kCgaColours[colour];
}

void renderRgb(uint32_t* out) {
  uint32_t colours[4] = {pixelColour(0), pixelColour(1), pixelColour(2), pixelColour(3)};
  // A pause caught in a hit's shake shows its page where it belongs.
  int shift = pauseOverlay() ? 0 : crtShiftPixels();
  const uint8_t* shown = shownScreen();
  for (int y = 0; y < 200; ++y) {
    const uint8_t* line = shown + screenOffset(y, 0);
    for (int x = 0; x < 320; ++x) {
      int source = x - shift;
      uint32_t rgb = colours[0];
      if (source >= 0 && source < 320) rgb = colours[(line[source >> 2] >> (6 - 2 * (source & 3))) & 3];
      out[y * 320 + x] = rgb;
    }
  }
}

bool takeScreenChanged() {
  uint8_t shift = pauseOverlay() ? kSyncCentred : uint8_t(video.crt[2]);
  const uint8_t* shown = shownScreen();
  bool changed = std::memcmp(presentedScreen, shown, sizeof screen) != 0 || presentedBackground != video.background ||
                 presentedPalette != video.palette || presentedShift != shift;
  if (changed) {
    std::memcpy(presentedScreen, shown, sizeof screen);
    presentedBackground = video.background;
    presentedPalette = video.palette;
    presentedShift = shift;
  }
  return changed;
}

// ---------------------------------------------------------------------------
void setCursor(int row, int column) {
  video.row = row;
  video.column = column;
}
int cursorRow() { return video.row; }
int cursorColumn() { return video.column; }
void setGlyphTable(const uint8_t* table) { video.glyphs = table; }
const uint8_t* glyphTable() { return video.glyphs; }

void consolePutChar(char ch) {
  uint8_t c = uint8_t(ch);
  if (!graphicsMode()) {
    // In a text mode the console is the host's terminal.
    std::fputc(c, stdout);
    return;
  }
  // Only in graphics: a text mode's terminal is text a screen reader reads itself.
  narrateConsoleChar(ch);
  switch (c) {
    case 7: return;
    case 8:
      if (video.column > 0) --video.column;
      return;
    case 10: consoleLineFeed(); return;
    case 13: video.column = 0; return;
    default:
      if (video.row > 24) consoleLineFeed();
      if (video.column > 39) video.column = 39;
      drawConsoleGlyph(c);
      if (++video.column >= 40) {
        video.column = 0;
        narrateConsoleChar('\n');  // texts are laid out to break between words here
        consoleLineFeed();
      }
  }
}

void consoleWrite(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') consolePutChar('\r');
    consolePutChar(*p);
  }
  if (!graphicsMode()) std::fflush(stdout);
}

void consolePrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  consoleWrite(buffer);
}

}  // namespace platform
