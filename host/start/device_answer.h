// The device menu answered for the player: the keys they would type, given to
// the game one at each of its waits for a key, through the input stream like
// any key of the window or a script, so a run records, plays back and goes on
// exactly as if they had been typed.
#pragma once

#include <string>

#include "host/start/startup.h"

namespace platform {

// The keys that answer the menu for the device: its number and Enter, and what
// the menu asks after it (the keypad's "hit a key"; yes to the joystick and the
// key that starts its calibration). Empty for ask.
std::string deviceMenuKeys(PointingDevice device);

// Puts the answer in front of the back end now running (after every other
// front: the recorders see the keys as they see the player's). Each key goes in
// at a pump where the game waits for a key with everything before it taken;
// the menu empties the key buffer before its "hit a key", so no key goes early.
// When the last one is given the back end is as it was.
void answerDeviceMenu(PointingDevice device);

}  // namespace platform
