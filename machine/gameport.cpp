#include "machine/gameport.h"

#include <algorithm>

#include "machine/input_stream.h"
#include "machine/internal.h"

namespace platform {

namespace {
// A 100 kOhm stick: 24.2 us plus 11 us per kOhm.
constexpr double kPulseBaseMicros = 24.2;
constexpr double kPulseMicrosPerKOhm = 11.0;
constexpr double kIdleLoopMicros = 1.0;
constexpr double kSampleOverheadMicros = 1.5;

// Microseconds of one sample pass for an idle-loop delay: the pace the
// calibration chooses its delay by.
double gamePortSamplePassMicros(uint16_t sampleDelay) { return kIdleLoopMicros * sampleDelay + kSampleOverheadMicros; }

// The one-shot pulse of an axis at position -1..1, in microseconds.
double gamePortPulseMicros(float position) {
  double p = std::clamp(double(position), -1.0, 1.0);
  return kPulseBaseMicros + kPulseMicrosPerKOhm * 50.0 * (p + 1.0);
}
}  // namespace

GamePortReading sampleGamePort(const StickInput& stick, uint16_t sampleDelay) {
  GamePortReading reading{{255, 255, 255, 255}, 0xFF};
  // Joystick B is never connected; A's axes answer only with a stick attached.
  double pulse[4] = {stick.connected ? gamePortPulseMicros(stick.x) : 1e30,
                     stick.connected ? gamePortPulseMicros(stick.y) : 1e30, 1e30, 1e30};
  double pass = gamePortSamplePassMicros(sampleDelay);
  double elapsed = 0;
  auto portBits = [&](double at) {
    uint8_t bits = 0;
    for (int axis = 0; axis < 4; ++axis) {
      if (at < pulse[axis]) bits |= uint8_t(1 << axis);
    }
    return bits;
  };
  uint8_t pending = 0x0F;
  int counter = 256;
  while (pending) {
    uint8_t value;
    do {
      elapsed += pass;
      value = portBits(elapsed) & pending;
      --counter;
    } while (value == pending && counter != 0);
    if (value == pending) {  // counter ran out: every pending axis reads 255
      for (int axis = 0; axis < 4; ++axis) {
        if (pending & (1 << axis)) reading.axis[axis] = 255;
      }
      break;
    }
    uint8_t dropped = pending & ~value;
    for (int axis = 0; axis < 4; ++axis) {
      if (dropped & (1 << axis)) reading.axis[axis] = uint8_t(255 - counter);
    }
    --counter;
    pending = value;
    if (counter <= 0 && pending) {
      for (int axis = 0; axis < 4; ++axis) {
        if (pending & (1 << axis)) reading.axis[axis] = 255;
      }
      break;
    }
  }
  uint8_t buttons = 0xF0;
  if (stick.connected && stick.fire) buttons &= uint8_t(~0x10);
  reading.portByte = uint8_t(buttons | portBits(elapsed + pass));
  return reading;
}

GamePortReading readGamePort(uint16_t sampleDelay) {
  pumpForRead();
  // The game reads the port on every pass of its loops while the stick mostly
  // stands still: the last reading is kept for the same stick and delay, since
  // the sampling is a function of them alone.
  struct Sample {
    bool known = false;
    StickInput stick{};
    uint16_t sampleDelay = 0;
    GamePortReading reading{};
  };
  static Sample last;
  StickInput stick = stickNow();
  bool same = last.known && last.sampleDelay == sampleDelay && last.stick.connected == stick.connected &&
              last.stick.x == stick.x && last.stick.y == stick.y && last.stick.fire == stick.fire;
  if (!same) last = Sample{true, stick, sampleDelay, sampleGamePort(stick, sampleDelay)};
  return last.reading;
}

}  // namespace platform
