// The score file: read, shown, and written back.
#include "app/scores.h"
#include "fuzz_common.h"

// A refusal inside the body skips the remaining steps but is caught, so the screen guards are
// checked for refused score files as well as accepted ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::startInput();
  fuzzing::writeData("scores.dat", data, size);
  platform::setVideoMode(4);
  fuzzing::refusable([] {
    loadScores();
    drawTopTen();
    uint8_t bytes[kScoreFileBytes];
    encodeTopTen(scores.topTen, bytes);
    TopTen again;
    decodeTopTen(bytes, &again);
  });
  if (!platform::screenGuardsIntact()) __builtin_trap();
  return 0;
}
