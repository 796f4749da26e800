// A 16-bit mono WAV file written as the sound is rendered, its sizes filled in
// when it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

struct WavWriter {
  FILE* file = nullptr;
  uint32_t samples = 0;
  int sampleRate = 48000;
  int error = 0;  // errno of the first failed write, 0 while all went well
};

bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate);
// False once a write has failed (a full disk): nothing more is written then.
bool wavWriterAppend(WavWriter& wav, const float* samples, size_t count);
// Writes the sizes of what the file really holds into its header and closes it;
// false when any write failed.
bool wavWriterClose(WavWriter& wav);

}  // namespace platform
