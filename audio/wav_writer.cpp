#include "audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace platform {

namespace {

constexpr uint32_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: stop short of them rather than write a broken file.
constexpr uint32_t kMaxSamples = (0xFFFFFFFFu - kHeaderBytes) / 2;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The header for the samples counted so far, written over the file's first
// bytes.
bool writeHeader(WavWriter& wav) {
  uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  uint32_t dataBytes = wav.samples * 2;
  put32(h + 4, 36 + dataBytes);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 1);  // mono
  put32(h + 24, uint32_t(wav.sampleRate));
  put32(h + 28, uint32_t(wav.sampleRate) * 2);
  put16(h + 32, 2);
  put16(h + 34, 16);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put32(h + 40, dataBytes);
  return wav.file.held + wav.file.pending.size() == 0 ? writeMore(wav.file, h, sizeof h)
                                                      : writeAt(wav.file, 0, h, sizeof h);
}

void noteError(WavWriter& wav) {
  if (wav.error == 0) wav.error = wav.file.error != 0 ? wav.file.error : EIO;
}

}  // namespace

bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate) {
  wav.open = false;
  wav.kept = false;
  wav.samples = 0;
  wav.sampleRate = sampleRate;
  wav.error = 0;
  if (!beginWrite(wav.file, path)) {
    errno = wav.file.error;
    return false;
  }
  wav.open = true;
  if (!writeHeader(wav)) {
    abandonWrite(wav.file);
    wav.open = false;
    errno = wav.file.error;
    return false;
  }
  return true;
}

bool wavWriterAppend(WavWriter& wav, const float* samples, size_t count) {
  if (!wav.open || wav.error != 0) return false;
  uint8_t bytes[2048];
  size_t done = 0;
  count = std::min<size_t>(count, kMaxSamples - wav.samples);
  while (done < count) {
    size_t n = std::min(count - done, sizeof bytes / 2);
    for (size_t i = 0; i < n; ++i) {
      float s = std::clamp(samples[done + i], -1.0f, 1.0f);
      if (std::isnan(s)) s = 0;
      put16(bytes + 2 * i, uint16_t(int16_t(std::lround(s * 32767.0f))));
    }
    if (!writeMore(wav.file, bytes, 2 * n)) {
      noteError(wav);
      return false;
    }
    wav.samples += uint32_t(n);
    done += n;
  }
  return true;
}

bool wavWriterClose(WavWriter& wav) {
  if (!wav.open) return wav.error == 0;
  wav.open = false;
  SafeFile& file = wav.file;
  // Everything given to the file first: what it then holds is what it keeps.
  if (!flushWrite(file)) noteError(wav);
  if (file.held < kHeaderBytes) {
    abandonWrite(file);
    return false;
  }
  // After a failure the header counts only the whole samples the file holds,
  // and goes over the file's start, where it has room; the file then still
  // takes its name.
  wav.samples = uint32_t(std::min<uint64_t>(wav.samples, (file.held - kHeaderBytes) / 2));
  file.error = 0;
  file.reason.clear();
  file.pending.clear();
  if (!writeHeader(wav) || !commitWrite(file)) {
    if (wav.error == 0) wav.error = file.error != 0 ? file.error : EIO;
    abandonWrite(file);
    return false;
  }
  wav.kept = true;
  return wav.error == 0;
}

}  // namespace platform
