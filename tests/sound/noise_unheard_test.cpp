// The noise loop with no one to hear it works out no pitches, and runs as it
// does when heard: the same pumps, the same noise state and ports after it.
#include <gtest/gtest.h>

#include <cstdint>

#include "clock/timer.h"
#include "core/reset.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "sound/speaker.h"

namespace {

int pitchWrites = 0;
void countPitches(const platform::SpeakerEvent& event) {
  if (event.kind == platform::SpeakerEvent::channel2) ++pitchWrites;
}

struct BurstEnd {
  uint64_t clock;
  uint16_t noiseState;
  uint8_t port61;
};

BurstEnd burst(bool heard) {
  resetForTests();
  platform::clearExitRoutines();
  EXPECT_TRUE(platform::headless::start(platform::headless::Options{}));
  if (heard) {
    platform::Backend backend = platform::backend();
    backend.speaker = countPitches;
    platform::setBackend(backend);
  }
  installTicker();
  pitchWrites = 0;
  noiseBurst(500, 2000, 6);
  return {platform::elapsedClocks(), speaker.noiseState, platform::readPort61()};
}

TEST(NoiseUnheardTest, AnUnheardBurstRunsAsAHeardOneWithoutItsPitches) {
  BurstEnd heard = burst(true);
  EXPECT_GT(pitchWrites, 100);
  BurstEnd unheard = burst(false);
  EXPECT_EQ(pitchWrites, 0);
  EXPECT_EQ(unheard.clock, heard.clock);
  EXPECT_EQ(unheard.noiseState, heard.noiseState);
  EXPECT_EQ(unheard.port61, heard.port61);
  platform::headless::startForTests();
}

}  // namespace
