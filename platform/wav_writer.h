// A 16-bit mono WAV file written as the sound is rendered, its sizes filled in
// when it is closed. The file is written beside its name and takes it when it
// is closed (see safe_file.h): until then an older file of that name stays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/safe_file.h"

namespace platform {

struct WavWriter {
  SafeFile file;
  bool open = false;
  bool kept = false;  // closed with its name: the file is there
  uint32_t samples = 0;
  int sampleRate = 48000;
  int error = 0;  // errno of the first failed write, 0 while all went well
};

// False with errno set when the file cannot be made (the path is a link, not a
// regular file, read-only, or its directory cannot be written).
bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate);
// False once a write has failed (a full disk): nothing more is written then.
bool wavWriterAppend(WavWriter& wav, const float* samples, size_t count);
// Writes the sizes of what the file really holds into its header and gives it
// its name, also after a failed write (the file then holds the sound up to
// there); a file that could not hold even its header is removed. False when
// any write failed.
bool wavWriterClose(WavWriter& wav);

}  // namespace platform
