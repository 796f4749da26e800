// The dialog box, click regions, the pointer clip and the quantity chooser.
#pragma once

#include <cstdint>

struct Region {
  int16_t top, left, bottom, right;  // edges included, pointer coordinates
};

extern Region pointerClip;
extern int16_t dialogRow;
extern int16_t dialogSavesScreen;

// Arguments follow the printf conventions of the texts: int (16-bit values) for
// %i and %d, long (32-bit) for %li, const char* for %s.
int16_t showDialog(int16_t n, ...);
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
