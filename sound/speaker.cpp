// The PC speaker through timer channel 2 and port 61h: the note player and the
// noise loop of timed bursts.
#include "sound/speaker.h"

#include "clock/timer.h"
#include "core/program.h"
#include "core/reset.h"
#include "machine/machine.h"

SpeakerState speaker;

namespace {
[[maybe_unused]] const bool registered = registerReset([] { speaker = SpeakerState{}; });

void gateOn() { platform::writePort61(platform::readPort61() | 0x03); }
void gateOff() { platform::writePort61(platform::readPort61() & ~0x03); }

void writeDivisor(uint16_t divisor) {
  platform::writePitChannel2(uint8_t(divisor));
  platform::writePitChannel2(uint8_t(divisor >> 8));
}

void squareWaveMode() { platform::writePitMode(0xB6); }
}  // namespace

void playNote(int16_t divisor, int16_t command) {
  uint16_t count = uint16_t(divisor);
  switch (command) {
    case 1:
      platform::writePort61(platform::readPort61() | 0x03);
      squareWaveMode();
      writeDivisor(count);
      return;
    case 2: writeDivisor(count); return;
    case 3: platform::writePort61(platform::readPort61() & ~0x03); return;
    default: platform::fatalMessage("Bad command in playNote: %i\n", command);
  }
}

uint16_t toneDivisor(uint16_t hz) { return hz < 19 ? 0 : uint16_t(platform::kPitHz / hz); }

uint16_t nextNoise() {
  uint16_t sum = uint16_t(speaker.noiseState + 0x9248);
  speaker.noiseState = uint16_t((sum >> 3) | (sum << 13));
  return speaker.noiseState;
}

uint16_t bandPick(uint16_t r) {
  uint32_t range = uint16_t(speaker.bandTop - speaker.bandBottom);
  return uint16_t(speaker.bandBottom + ((range * r) >> 16));
}

void noiseBurst(uint16_t lowHz, uint16_t highHz, uint32_t ticks) {
  timer.toneDone = 0;
  timer.toneDeadline = timer.fastTicks + ticks;
  speaker.requestBottom = lowHz;
  speaker.requestTop = highHz;
  noiseUntilDone();
}

void noiseUntilDone() {
  speaker.bandTop = speaker.requestTop;
  speaker.bandBottom = speaker.requestBottom;
  squareWaveMode();
  speaker.noiseState = 0;
  gateOn();
  do {
    // The noise goes on in step either way; a pitch nobody hears is not worked out.
    uint16_t noise = nextNoise();
    if (platform::speakerHeard()) writeDivisor(toneDivisor(bandPick(noise)));
    // The loop runs as fast as the machine allows; the pump lets the tick end it.
    if (quitFlag || timer.toneDone) break;
    platform::pump();
  } while (!quitFlag && !timer.toneDone);
  gateOff();
}
