#include "host/recording/wav_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/speaker_render.h"
#include "audio/wav_writer.h"
#include "machine/host.h"

namespace platform {

namespace {

constexpr int kSampleRate = 48000;

struct Capture {
  Backend inner;
  std::string path;
  SpeakerRenderer renderer;
  WavWriter wav;
  std::vector<float> scratch;
  bool open = false;
  bool failed = false;
};

Capture capture;

// Ends the file; false after a failed write (reported once).
bool closeFile() {
  if (!capture.open) return !capture.failed;
  capture.open = false;
  if (!wavWriterClose(capture.wav) || capture.failed) {
    capture.failed = true;
    std::fprintf(stderr, "kestrel: writing %s failed (%s); it holds the sound up to there\n", capture.path.c_str(),
                 std::strerror(capture.wav.error));
    return false;
  }
  return true;
}

void renderUntilNow() {
  if (!capture.open) return;
  capture.scratch.clear();
  speakerRendererRun(capture.renderer, capture.inner.now(), capture.scratch);
  // A full disk: the file is closed at once, its header true for what it holds.
  if (!wavWriterAppend(capture.wav, capture.scratch.data(), capture.scratch.size())) {
    capture.failed = true;
    closeFile();
  }
}

void capturePump(uint64_t nextDue, bool waiting, bool mayWait) {
  capture.inner.pumpEvents(nextDue, waiting, mayWait);
  renderUntilNow();
}

void captureSpeaker(const SpeakerEvent& event) {
  capture.inner.speaker(event);
  if (capture.open) speakerRendererPush(capture.renderer, event);
}

// The file first: what the back end does at its end (a window system that is
// going away) cannot cost it its header.
bool captureShutdown() {
  renderUntilNow();
  bool written = closeFile();
  bool ok = capture.inner.shutdown();
  return written && ok;
}

}  // namespace

bool startWavCapture(const std::string& path) {
  capture.inner = backend();
  capture.path = path;
  capture.failed = false;
  speakerRendererReset(capture.renderer, kSampleRate);
  capture.open = wavWriterOpen(capture.wav, path.c_str(), kSampleRate);
  if (!capture.open) {
    std::fprintf(stderr, "kestrel: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  Backend front = capture.inner;
  front.pumpEvents = capturePump;
  front.speaker = captureSpeaker;
  front.shutdown = captureShutdown;
  setBackend(front);
  return true;
}

}  // namespace platform
