// Recording files: the parser, and a playback of what it accepts, to its end
// or for a long while. Large inputs take the program's own road only (the
// bytes as they are played), under the fuzz run's tight allocation limit: a
// form of the recording much larger than the file is found there.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "host/recording/recording.h"

namespace {

// Inputs up to this size also go through the parsed form and back.
constexpr size_t kParsedUpTo = 128 * 1024;
// Rounds of the playback loop (a few pumps each) before an input is left,
// unless the clock stands still then: it is played on until the clock moves,
// and a stand longer than any a recording may hold is a fault.
constexpr uint64_t kEnoughRounds = 2000;

void writeRecording(const std::vector<uint8_t>& bytes) { fuzzing::writeData("fuzz.rec", bytes.data(), bytes.size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  uint64_t recordedPumps = UINT64_MAX;  // unknown for a large input
  if (size <= kParsedUpTo) {
    platform::recording::Recording recording;
    std::string error;
    if (!platform::recording::parse(bytes, &recording, &error)) return 0;
    // What is accepted is written back to a file that reads the same.
    std::vector<uint8_t> written = platform::recording::serialize(recording);
    platform::recording::Recording again;
    if (!platform::recording::parse(written, &again, &error)) __builtin_trap();
    if (platform::recording::serialize(again) != written) __builtin_trap();
    recordedPumps = 0;
    for (const platform::recording::Recording::Item& item : recording.items) {
      if (!item.isEvent) recordedPumps += item.count;
    }
    // Its data files are checked against the fuzzer's, which differ: played
    // without them, it must be taken.
    fuzzing::startInput();
    writeRecording(bytes);
    std::string path = (fuzzing::dataDirectory() / "pak" / "fuzz.rec").string();
    platform::recording::loadPlayback(path);
    recording.dataFiles.clear();
    bytes = platform::recording::serialize(recording);
  }
  fuzzing::startInput();
  writeRecording(bytes);
  std::string path = (fuzzing::dataDirectory() / "pak" / "fuzz.rec").string();
  if (!platform::recording::loadPlayback(path)) {
    if (size <= kParsedUpTo) __builtin_trap();  // parsed, but refused
    return 0;
  }
  platform::recording::startPlayback(false);
  uint64_t rounds = 0, frozen = 0, before = platform::elapsedClocks();
  fuzzing::refusable([&] {
    for (; (rounds < kEnoughRounds || frozen > 0) && !platform::quitRequested(); ++rounds) {
      while (platform::biosKeyWaiting()) platform::biosReadKey();
      int16_t dx, dy;
      platform::mouseMotion(&dx, &dy);
      platform::mouseButtons();
      platform::waitingForInput();
      platform::pump();
      // No recording taken holds the machine's clock still for long.
      uint64_t now = platform::elapsedClocks();
      frozen = now == before ? frozen + 1 : 0;
      before = now;
      if (frozen > platform::recording::kMaxFrozenPumps) __builtin_trap();
    }
  });
  // Every round takes a pump at least: the playback ends where its recording does.
  if (!platform::quitRequested() && recordedPumps < rounds - 1) __builtin_trap();
  return 0;
}
