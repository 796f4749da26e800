// Screen memory in CGA layout, picture files and their decoder, the screen save
// and the battle band scroll.
#pragma once

#include <cstdint>

constexpr int kPictureBufferSize = 16000;
extern uint8_t pictureBuffer[kPictureBufferSize];

void loadPicture(uint8_t* buffer, const char* path, int capacity);
void showPicture(const uint8_t* buffer);
// The same for a picture held in a buffer of size bytes (the one-argument form
// reads at most kPictureBufferSize bytes).
void showPicture(const uint8_t* buffer, int size);
void clearScreen(uint8_t value);
void swapScreen();
void scrollBandLeft();
void scrollBandRight();

// Tests: forget the cached pictures and the screen save, as at program start.
void forgetPicturesForTests();
int pictureCacheEntries();
