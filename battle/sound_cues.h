// The battle's gunfire noises on the noise timer.
#pragma once

void startHiss();
void startBoom();
void stopNoise();
