// The PC speaker: the note player and the noise loop.
#pragma once

#include <cstdint>

extern uint16_t bandTop;
extern uint16_t bandBottom;
extern uint16_t noiseState;
extern uint16_t requestTop;
extern uint16_t requestBottom;

void playNote(int16_t divisor, int16_t command);
uint16_t toneDivisor(uint16_t hz);
uint16_t nextNoise();
uint16_t bandPick(uint16_t r);
void gateOn();
void gateOff();
void writeDivisor(uint16_t divisor);
void squareWaveMode();
void noiseUntilDone();
