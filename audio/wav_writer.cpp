#include "audio/wav_writer.h"

#include <sys/stat.h>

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
  if (std::fseek(wav.file, 0, SEEK_SET) != 0) return false;
  bool ok = std::fwrite(h, 1, sizeof h, wav.file) == sizeof h;
  return std::fseek(wav.file, 0, SEEK_END) == 0 && ok;
}

void noteError(WavWriter& wav) {
  if (wav.error == 0) wav.error = errno != 0 ? errno : EIO;
}

}  // namespace

bool wavWriterOpen(WavWriter& wav, const char* path, int sampleRate) {
  wav.file = std::fopen(path, "wb");
  wav.samples = 0;
  wav.sampleRate = sampleRate;
  wav.error = 0;
  if (!wav.file) return false;
  if (!writeHeader(wav)) {
    std::fclose(wav.file);
    wav.file = nullptr;
    return false;
  }
  return true;
}

bool wavWriterAppend(WavWriter& wav, const float* samples, size_t count) {
  if (!wav.file || wav.error != 0) return false;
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
    errno = 0;
    size_t written = std::fwrite(bytes, 2, n, wav.file);
    wav.samples += uint32_t(written);
    if (written != n) {
      noteError(wav);
      return false;
    }
    done += n;
  }
  return true;
}

bool wavWriterClose(WavWriter& wav) {
  if (!wav.file) return wav.error == 0;
  errno = 0;
  if (std::fflush(wav.file) != 0) noteError(wav);
  // Buffered samples may not have reached the disk: the header counts only the
  // whole samples the file holds.
  struct stat info;
  if (fstat(fileno(wav.file), &info) == 0 && S_ISREG(info.st_mode)) {
    uint64_t held = info.st_size > off_t(kHeaderBytes) ? uint64_t(info.st_size) - kHeaderBytes : 0;
    wav.samples = uint32_t(std::min<uint64_t>(wav.samples, held / 2));
  }
  // A header written after a failure must not be lost in the stream's buffer
  // with the samples that never made it.
  std::clearerr(wav.file);
  errno = 0;
  if (!writeHeader(wav) || std::fflush(wav.file) != 0) noteError(wav);
  if (std::fclose(wav.file) != 0) noteError(wav);
  wav.file = nullptr;
  return wav.error == 0;
}

}  // namespace platform
