// The PC speaker: the note player and the noise loop.
#pragma once

#include <cstdint>

struct SpeakerState {
  uint16_t bandTop = 20000;
  uint16_t bandBottom = 100;
  uint16_t noiseState = 0;
  uint16_t requestTop = 0;
  uint16_t requestBottom = 0;
};

extern SpeakerState speaker;

// command 1: the gate open and the divisor; 2: the divisor only; 3: the gate shut.
void playNote(int16_t divisor, int16_t command);
uint16_t toneDivisor(uint16_t hz);
uint16_t nextNoise();
uint16_t bandPick(uint16_t r);
// A burst of noise in the band for ticks fast ticks; returns when the tick
// callback has ended it (or a quit was asked).
void noiseBurst(uint16_t lowHz, uint16_t highHz, uint32_t ticks);
// The noise loop of the burst requested in speaker.requestBottom and requestTop.
void noiseUntilDone();
