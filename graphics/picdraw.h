// Screen memory in CGA layout, picture files and their decoder, the screen save
// and the battle band scroll.
#pragma once

#include <cstdint>

constexpr int kPictureBufferSize = 16000;
extern uint8_t pictureBuffer[kPictureBufferSize];

void loadPicture(uint8_t* buffer, const char* path, int capacity);
void showPicture(const uint8_t* buffer);
void clearScreen(uint8_t value);
void swapScreen();
void scrollBandLeft();
void scrollBandRight();
