// The window's icon: the far enemy ship of the battle art on the sea's blue, the
// 32-pixel drawing of the desktop icon (tools/CMakeLists.txt draws the same
// from assets/battle/ship00.svg), built in so that no file has to be found.
#include <SDL.h>

#include <cstdint>

#include "host/sdl/parts.h"

namespace platform::sdl {

namespace {

constexpr int kIconSize = 32;
// One letter a pixel: '.' the sea's blue, c cyan, m magenta, g grey.
const char* const kIconRows[kIconSize] = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................mmm.............", "............mmmmmmmmm...........",
    ".....mmmmmmmmggggggc............", "......ggggggcggggggc...m........", "......ggggggcggggggmmmmmmmmm....",
    "...c..mggggc..ggggc.ggggggc.....", "...cmmmmmmmmmmmmmmmmggggggc.....", "..gcmgggggggggggggggcggggc......",
    "..gc.ggggggggggggggmmmmmmmmmm...", "..gc.ggggggggccccccggggggggc....", ".ggc..ggggggggggggggggggggggggg.",
    "m.mm.....m...ggggggc.ggggmmmgmm.", "..mmggggggggggggggggggggggmmmmm.", "...mmmm.mm.mm.mm.mm.mm.mm.mmmmm.",
    "....mmmmmmmmmmmmmmmmmmmmmmmmmmm.", ".....gggggggggggggggggggggggggg.", "......mmmmmmmmmmmmmmmmmmmmmmmm..",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};

uint32_t iconColour(char letter) {
  switch (letter) {
    case 'c': return 0xFF00AAAA;
    case 'm': return 0xFFAA00AA;
    case 'g': return 0xFFAAAAAA;
    default: return 0xFF0000AA;
  }
}

}  // namespace

void setWindowIcon(SDL_Window* window) {
  static uint32_t pixels[kIconSize * kIconSize];
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) pixels[y * kIconSize + x] = iconColour(kIconRows[y][x]);
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;  // a window without an icon still plays
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace platform::sdl
