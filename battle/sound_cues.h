// The battle's gunfire noises on the noise timer, and the incoming whistle.
#pragma once

void startHiss();
void startBoom();
void stopNoise();
// One tick of an incoming ball's whistle, falling from about 5955 Hz to 1100 Hz
// over 54 x tickDivider ticks; its last tick raises the battle's ownHitRequest.
void whistleStep();
