// Screen memory in CGA layout, picture files and their decoder, the screen save
// and the battle band scroll.
#pragma once

#include <cstdint>

#include "machine/machine.h"

constexpr int kPictureBufferSize = 16000;
// Picture cache: each entry is one block laid out as the name (30 bytes,
// zero-terminated), the 16-bit length n, then the n bytes of picture data.
constexpr int kCacheCapacity = 100;

struct PicdrawState {
  // Receives every picture file; the composition canvas of save-under sprites.
  uint8_t pictureBuffer[kPictureBufferSize] = {};
  uint8_t* pictureCache[kCacheCapacity] = {};
  int cacheCount = 0;
  bool cachingOff = false;  // set for good when the heap refused a block
  uint8_t screenSave[platform::kScreenBytes] = {};
  bool screenSaved = false;
};

extern PicdrawState picdraw;

void loadPicture(uint8_t* buffer, const char* path, int capacity);
void showPicture(const uint8_t* buffer);
// The same for a picture held in a buffer of size bytes (the one-argument form
// reads at most kPictureBufferSize bytes).
void showPicture(const uint8_t* buffer, int size);
void clearScreen(uint8_t value);
void swapScreen();
void scrollBandLeft();
void scrollBandRight();
