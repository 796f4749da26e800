// The pointer arrow and the three pointing devices.
#pragma once

#include <cstdint>

struct JoystickState {
  uint8_t axisAX, axisAY, axisBX, axisBY;
  uint8_t portByte;
  int16_t centreX, centreY;
  int16_t calibrated;
  int16_t deadZone;
};

extern int16_t pointerX;
extern int16_t pointerY;
extern int16_t pointerVisible;
extern int16_t useKeypad, useJoystick, useMouse;
extern int16_t deviceChosen;
extern JoystickState joystickState;
extern int16_t sampleDelay;
extern int16_t mouseAccX, mouseAccY;
extern int16_t xStepPhase;
extern int16_t repeatArmed;
extern uint32_t repeatDeadline;
extern int16_t numLockPhase, numLockHooked;

void showPointer(int16_t x, int16_t y);
void hidePointer();
void movePointer(int16_t dx, int16_t dy);
void clampPointer();
void savePointerUnder();
void restorePointerUnder();
void drawPointerArrow();
int16_t pollPointer(int16_t active, int16_t wait);
uint8_t hitAKey();
void numLockToggle();

// Tests: every value of this module back to its state at program start (the
// device menu runs again at the next pollPointer).
void resetPointerForTests();
