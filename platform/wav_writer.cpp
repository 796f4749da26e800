/*
 * Writes float samples to a mono 16-bit PCM WAV file. Opening puts down a header for no samples,
 * appending adds sound and counts it in the WavWriter, and closing writes the header again over
 * the first with the sizes then known. Without an open file, appending and closing do nothing.
 */
#include "platform/wav_writer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void writeHeader(WavWriter& wav) {
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  uint32_t dataBytes = wav.samples * 2;
  // 36 is the 44-byte header less its first 8 bytes: 1000 samples make 2000 data bytes and 2036
  // here.
  put32(h + 4, 36 + dataBytes);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 1);  // mono
  put32(h + 24, uint32_t(wav.sampleRate));
  put32(h + 28, uint32_t(wav.sampleRate) * 2);
  put16(h + 32, 2);
  put16(h + 34, 16);
  h[36] = 'd'; h[37] = 'a'; h[38] = 't'; h[39] = 'a';
  put32(h + 40, dataBytes);
  std::fseek(wav.file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, wav.file);
  std::fseek(wav.file, 0, SEEK_END);
}
}  // namespace

bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate) {
  wav.file = std::fopen(path, "wb");
  wav.samples = 0;
  wav.sampleRate = sampleRate;
  if (!wav.file) return false;
  writeHeader(wav);
  return true;
}

void wavWriterAppend(WavWriter& wav, const float* samples, size_t count) {
  if (!wav.file) return;
  for (size_t i = 0; i < count; ++i) {
    float s = std::clamp(samples[i], -1.0f, 1.0f);
    // After the clamp, 1.0 gives 32767 and -1.0 gives -32767, so the cast cannot overflow.
    int16_t v = int16_t(std::lround(s * 32767.0f));
    uint8_t b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
    std::fwrite(b, 1, 2, wav.file);
  }
  wav.samples += uint32_t(count);
}

void wavWriterClose(WavWriter& wav) {
  if (!wav.file) return;
  writeHeader(wav);
  std::fclose(wav.file);
  wav.file = nullptr;
}

}  // namespace platform
