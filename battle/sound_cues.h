// The battle's sound cues, used by the dialogs and screens as well.
#pragma once

#include <cstdint>

extern int16_t speakerPaused;
extern uint8_t savedSpeakerPort;
// Battle state the cues look at (owned by the battle module): set while a
// broadside runs (click and errorBuzz stay silent then), and non-zero while an
// incoming ball's whistle sounds.
extern int16_t broadside;
extern int16_t whistle;

void click();
void clickTone();
void errorBuzz();
void startHiss();
void startBoom();
void stopNoise();
void speakerIdle();
void speakerOff();
void toggleSpeakerPause();
// One tick of an incoming ball's whistle, falling from about 5955 Hz to 1100 Hz
// over 54 x tickDivider ticks; its last tick raises the battle's ownHitRequest.
void whistleStep();
