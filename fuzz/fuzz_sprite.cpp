// Sprite files, drawn and hidden at positions from the input, off every edge.
// The input: a count (low three bits), that many x, y pairs (16-bit,
// little-endian), then the sprite file.
#include <cstdlib>

#include "fuzz_common.h"
#include "graphics/sprites.h"

namespace {

void release(Sprite* sprite) {
  if (!sprite) return;
  std::free(sprite->image);
  std::free(sprite->mask);
  std::free(sprite->saveArea);
  std::free(sprite);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t count = data[0] & 7;
  if (size < 1 + 4 * count) return 0;
  int16_t xs[8], ys[8];
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + 1 + 4 * i;
    xs[i] = int16_t(uint16_t(p[0] | p[1] << 8));
    ys[i] = int16_t(uint16_t(p[2] | p[3] << 8));
  }
  fuzzing::startInput();
  fuzzing::writeData("fuzz.spr", data + 1 + 4 * count, size - 1 - 4 * count);
  Sprite* sprite = nullptr;
  Sprite* mirrored = nullptr;
  fuzzing::refusable([&] {
    sprite = loadSprite("pak\\fuzz.spr");
    mirrored = mirrorSprite(sprite);
    for (size_t i = 0; i < count; ++i) {
      drawSprite(sprite, xs[i], ys[i]);
      drawSprite(mirrored, ys[i], xs[i]);
      hideSprite(mirrored);
      if (i % 2) hideSprite(sprite);
    }
    hideSprite(sprite);
  });
  release(sprite);
  release(mirrored);
  if (!platform::screenGuardsIntact()) __builtin_trap();
  return 0;
}
