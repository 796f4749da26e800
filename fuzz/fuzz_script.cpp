// The headless script language, run against a program that takes every input.
// An input may stand for a script far larger than itself: a first byte from
// 0xF0 repeats the rest 2^(byte & 15) times (at most 8 MiB in all), so that
// long lines and long scripts are reached from small inputs. The script must
// cost about its own size in memory however its lines expand into presses,
// and the run goes on long enough to take a good part of a long script.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_common.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define FUZZ_HEAP_KNOWN 1
#endif
#endif

namespace {

constexpr size_t kLargestScript = size_t(8) << 20;
constexpr int kFewestPumps = 5000, kMostPumps = 400000;

std::string scriptFrom(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] < 0xF0) return std::string(reinterpret_cast<const char*>(data), size);
  std::string piece(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text;
  if (piece.empty()) return text;
  size_t copies = std::min(size_t(1) << (data[0] & 15), kLargestScript / piece.size());
  text.reserve(copies * piece.size());
  for (size_t i = 0; i < copies; ++i) text += piece;
  return text;
}

size_t heapInUse() {
#ifdef FUZZ_HEAP_KNOWN
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = scriptFrom(data, size);
  // A screenshot writes where the script says: not from made-up text.
  if (text.find("screenshot") != std::string::npos) return 0;
  fuzzing::startInput();
  const size_t textSize = text.size();
  const int pumps = int(std::clamp<size_t>(textSize, kFewestPumps, kMostPumps));
  const size_t heapBefore = heapInUse();
  // Besides the text itself (held here before, by the script after), a
  // script may use a little for the line it runs and the input it gives.
  const size_t heapAllowed = heapBefore + (size_t(1) << 20);
  platform::headless::loadScriptText(std::move(text));
  fuzzing::refusable([&] {
    platform::setVideoMode(4);
    for (int i = 0; i < pumps && !platform::quitRequested(); ++i) {
      while (platform::biosKeyWaiting()) platform::consolePutChar(char(platform::biosReadKey() & 0xFF));
      int16_t dx, dy;
      platform::mouseMotion(&dx, &dy);
      platform::mouseButtons();
      platform::waitingForInput();
      platform::pump();
      if (i % 1024 == 0 && heapInUse() > heapAllowed) __builtin_trap();
    }
  });
  if (heapInUse() > heapAllowed) __builtin_trap();
  return 0;
}
