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

void playNote(int16_t divisor, int16_t command);
uint16_t toneDivisor(uint16_t hz);
uint16_t nextNoise();
uint16_t bandPick(uint16_t r);
void gateOn();
void gateOff();
void writeDivisor(uint16_t divisor);
void squareWaveMode();
void noiseUntilDone();
