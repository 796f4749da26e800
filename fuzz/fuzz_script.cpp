// The headless script language, run against a program that takes every input.
#include <cstring>
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // A screenshot writes where the script says: not from made-up text.
  if (text.find("screenshot") != std::string::npos) return 0;
  fuzzing::startInput();
  platform::headless::loadScriptText(text);
  fuzzing::refusable([] {
    platform::setVideoMode(4);
    for (int i = 0; i < 5000 && !platform::quitRequested(); ++i) {
      while (platform::biosKeyWaiting()) platform::consolePutChar(char(platform::biosReadKey() & 0xFF));
      int16_t dx, dy;
      platform::mouseMotion(&dx, &dy);
      platform::mouseButtons();
      platform::waitingForInput();
      platform::pump();
    }
  });
  return 0;
}
