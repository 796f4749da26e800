// The short sounds of the game: the click of a button, the error buzz, and the
// speaker's idle, off and pause states.
#pragma once

#include <cstdint>

struct CuesState {
  int16_t speakerPaused = 0;
  uint8_t savedSpeakerPort = 0;
  // Battle state the cues look at (the battle sets them): set while a
  // broadside runs (click and errorBuzz stay silent then), and non-zero while
  // an incoming ball's whistle sounds.
  int16_t broadside = 0;
  int16_t whistle = 0;
};

extern CuesState cues;

// The click and the buzz take the arrow off the screen while they sound.
void click();
void clickTone();
void errorBuzz();
void speakerIdle();
void speakerOff();
void toggleSpeakerPause();
