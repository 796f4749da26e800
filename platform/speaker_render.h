// Renders the speaker from its time-stamped port writes. (Placeholder interface
// by the lead so the tree builds; the renderer's author replaces this file.)
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

struct SpeakerRenderer {
  int sampleRate = 48000;
  uint64_t renderedClock = 0;
  double sampleClock = 0;
};

void speakerRendererReset(SpeakerRenderer& renderer, int sampleRate);
void speakerRendererPush(SpeakerRenderer& renderer, const SpeakerEvent& event);
void speakerRendererRun(SpeakerRenderer& renderer, uint64_t untilClock, std::vector<float>& out);

}  // namespace platform
