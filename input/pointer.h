// The pointer arrow, its clip and the three pointing devices.
#pragma once

#include <cstdint>

#include "clock/timer.h"
#include "machine/machine.h"

struct Region {
  int16_t top, left, bottom, right;  // edges included, pointer coordinates
};

struct JoystickState {
  uint8_t axisAX, axisAY, axisBX, axisBY;
  uint8_t portByte;
  int16_t centreX, centreY;
  int16_t calibrated;
  int16_t deadZone;
};

constexpr int kArrowRows = 12;
constexpr int kArrowBytes = 3;

// The pointer's farthest places: the arrow's top-left corner stays within
// these, whatever clip a screen asks for.
constexpr int16_t kClipTopMost = 180, kClipBottomMost = 188, kClipRightMost = 77;

struct PointerState {
  int16_t pointerX = 0;
  int16_t pointerY = 0;
  int16_t pointerVisible = 0;
  // The whole screen until a screen sets its own.
  Region pointerClip = {0, 0, kClipBottomMost, kClipRightMost};
  int16_t useKeypad = 0, useJoystick = 0, useMouse = 0;
  int16_t deviceChosen = 0;
  JoystickState joystickState = {};
  int16_t sampleDelay = 1;
  int16_t mouseAccX = 0, mouseAccY = 0;
  int16_t xStepPhase = 0;
  int16_t repeatArmed = 0;
  uint32_t repeatDeadline = 0;
  int16_t numLockPhase = 1, numLockHooked = 0;
  uint8_t saveUnder[kArrowRows][kArrowBytes] = {};
};

extern PointerState pointer;

// The arrow drawn at (x, y), held inside the clip, over a save of what it covers.
void showPointer(int16_t x, int16_t y);
void hidePointer();
void movePointer(int16_t dx, int16_t dy);
// One press of the chosen device (the first call runs the device menu): with
// wait, waits for it; without, a held button reports once, then repeats.
int16_t pollPointer(int16_t active, int16_t wait);
uint8_t hitAKey();
// Tells the machine the game waits for the player, unless a key the tick has
// captured for the keypad is still unread: that key is input not yet taken.
// Inline: the battle loop says so on every cycle.
inline void waitingForPlayer() {
  if (!(pointer.useKeypad && timer.keyReady)) platform::waitingForInput();
}

// The clip with each edge clamped to where the pointer can be.
void setPointerClip(const Region& region);
int16_t pointInRegion(const Region& region);
