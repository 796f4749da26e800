// Recording files: the parser, and a playback of what it accepts.
#include <vector>

#include "fuzz_common.h"
#include "host/recording/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  platform::recording::Recording recording;
  std::string error;
  if (!platform::recording::parse(bytes, &recording, &error)) return 0;
  // What is accepted is written back to a file that reads the same.
  std::vector<uint8_t> written = platform::recording::serialize(recording);
  platform::recording::Recording again;
  if (!platform::recording::parse(written, &again, &error)) __builtin_trap();
  if (platform::recording::serialize(again) != written) __builtin_trap();
  fuzzing::startInput();
  fuzzing::writeData("fuzz.rec", data, size);
  std::string path = (fuzzing::dataDirectory() / "pak" / "fuzz.rec").string();
  if (!platform::recording::loadPlayback(path)) __builtin_trap();
  platform::recording::startPlayback(false);
  fuzzing::refusable([] {
    for (int i = 0; i < 2000 && !platform::quitRequested(); ++i) {
      while (platform::biosKeyWaiting()) platform::biosReadKey();
      int16_t dx, dy;
      platform::mouseMotion(&dx, &dy);
      platform::mouseButtons();
      platform::waitingForInput();
      platform::pump();
    }
  });
  return 0;
}
