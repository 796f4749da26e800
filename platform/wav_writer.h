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
};

bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate);
void wavWriterAppend(WavWriter& wav, const float* samples, size_t count);
void wavWriterClose(WavWriter& wav);

}  // namespace platform
