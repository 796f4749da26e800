// What the parts of the machine share among themselves and show no one else:
// how input reaches the devices, how the pump is run for a read, how the
// video state comes back at power-on.
#pragma once

#include <csignal>
#include <cstdint>

namespace platform {

// The input stream (input_stream.cpp). The pump takes posted events into the
// devices on every pass; most passes find none, and see so without a call.
struct InputArrival {
  uint64_t pumpsRun = 0;
  // Set when an event is posted or a signal asks for a break or a quit; cleared
  // by the take. Never clear while something waits.
  volatile std::sig_atomic_t maybe = 0;
};
extern InputArrival inputArrival;
void takeArrivedInput(uint64_t now);
inline void takeInput(uint64_t now) {
  ++inputArrival.pumpsRun;
  if (inputArrival.maybe) takeArrivedInput(now);
}
void resetInput();  // power-on: no events, devices at rest

// The devices as events reach them (machine.cpp).
void storeKey(uint8_t scanCode, uint8_t character);  // full buffer: dropped
void storeKeypadKey(int digit);
void flipNumLock();
void raiseBreak();
void raiseQuit();
bool keyInBuffer();  // without a pump
// Runs a pump for a read of input unless one is running already (a read from
// inside the timer interrupt sees what that pump took).
void pumpForRead();
// Waits for one key; false when a quit request ended the wait.
bool waitAnyKey();

// Screen memory, the video BIOS state and the console output (video.cpp).
void resetVideo();

}  // namespace platform
