// Both font files: the fast font of the text and the panel's font.
#include "fuzz_common.h"
#include "graphics/fastfont.h"
#include "graphics/status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::startInput();
  fuzzing::writeData("fastfont.fnt", data, size);
  fuzzing::writeData("fonts.fnt", data, size);
  uint8_t code = size ? data[0] : 0;
  platform::setVideoMode(4);
  fuzzing::refusable([&] {
    drawFastGlyph(code, 24, 39);
    drawText("Aye\nNay");
  });
  fuzzing::refusable([&] {
    drawPanelGlyph(uint8_t(code & 127), 79, 192, 0xFF, 0x00);
    drawPanel();
  });
  if (!platform::screenGuardsIntact()) __builtin_trap();
  return 0;
}
