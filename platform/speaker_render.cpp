// Placeholder by the lead so the tree builds: silence. The renderer's author
// replaces this file.
#include "platform/speaker_render.h"

namespace platform {

void speakerRendererReset(SpeakerRenderer& renderer, int sampleRate) {
  renderer = SpeakerRenderer{};
  renderer.sampleRate = sampleRate;
}
void speakerRendererPush(SpeakerRenderer&, const SpeakerEvent&) {}
void speakerRendererRun(SpeakerRenderer& renderer, uint64_t untilClock, std::vector<float>& out) {
  while (renderer.sampleClock < double(untilClock)) {
    out.push_back(0.0f);
    renderer.sampleClock += double(kPitHz) / renderer.sampleRate;
  }
}

}  // namespace platform
