// The dialog box, click regions, the pointer clip and the quantity chooser.
#pragma once

#include <cstdint>

#include "dialog/catalogue.h"

struct Region {
  int16_t top, left, bottom, right;  // edges included, pointer coordinates
};

extern Region pointerClip;
extern int16_t dialogRow;
extern int16_t dialogSavesScreen;

// showDialog<Dialog::name>(args...) is in the catalogue. The formatted message
// is bounded; 500 characters or more is fatal.
void wrapMessage(const char* text);
void drawMessageLine(const char* text);
int16_t drawButtonRow(Region* rectangles, const char* rowText);

void setPointerClip(const Region& region);
int16_t pointInRegion(const Region& region);
int16_t hitRegion(const Region* table, int16_t count);
// The quantity chooser: showChooser shows the caller's chooser dialog (0, 34, 35
// or 49) with the message arguments for the current quantity and returns the
// button answered.
int16_t chooseQuantity(int16_t (*showChooser)(int16_t quantity));
int16_t canAfford(int32_t price);
