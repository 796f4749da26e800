// Recorded games: every input event the machine takes, the machine clock at
// every pump and the devices present, kept in a file, and played back so that
// the game takes exactly the same course. For the hosts and the entry
// point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/input_stream.h"

namespace platform::recording {

// What a recording holds, as read from a file.
struct Recording {
  bool mousePresent = true;
  bool directPointer = false;  // the arrow followed the host mouse directly
  // In order: time runs (each pump's clock advances by delta, count times) and
  // the events taken at the pump after the run before them.
  struct Item {
    bool isEvent = false;
    uint64_t delta = 0;
    uint64_t count = 0;
    InputEvent event;
  };
  std::vector<Item> items;
};

// Parses the bytes of a recording file: false with a short reason when they are
// not a whole recording of this version.
bool parse(const std::vector<uint8_t>& bytes, Recording* out, std::string* error);
// The bytes of a file holding this recording (the writer's own format).
std::vector<uint8_t> serialize(const Recording& recording);

// Reads and checks the whole file before the game starts: false after one line
// on the standard error stream.
bool loadPlayback(const std::string& path);
// After the back end has started. Recording writes as it goes and ends the
// file when the program ends; false after one line when it cannot be written.
bool startRecording(const std::string& path);
// Plays back what loadPlayback read: paced to the recorded clock (the window),
// or as fast as the machine runs (headless).
void startPlayback(bool paced);

}  // namespace platform::recording
