// Picture files: the loader reading a file, and the decoder drawing what it holds.
#include "fuzz_common.h"
#include "graphics/picdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::startInput();
  fuzzing::writeData("fuzz.pak", data, size);
  fuzzing::refusable([] {
    loadPicture(picdraw.pictureBuffer, "pak\\fuzz.pak", kPictureBufferSize);
    showPicture(picdraw.pictureBuffer);
    // Again, from the cache.
    loadPicture(picdraw.pictureBuffer, "pak\\fuzz.pak", kPictureBufferSize);
  });
  fuzzing::refusable([&] { showPicture(data, int(size > 1000000 ? 1000000 : size)); });
  resetForTests();  // frees the cache
  if (!platform::screenGuardsIntact()) __builtin_trap();
  return 0;
}
