// The dialog box, click regions and the quantity chooser.
#pragma once

#include <cstdint>

#include "input/pointer.h"

struct DialogState {
  int16_t dialogRow = 0;
  // 1: a dialog saves the screen under it and restores it after the answer.
  int16_t dialogSavesScreen = 1;
};

extern DialogState dialog;

// Shows dialog n (0-60) and returns the button chosen, 0 at the left. The
// arguments follow the printf conventions of the texts: pass an int (an int16_t
// value promotes to one) for %i and %d, a long for %li (cast 32-bit money such
// as voyage.gold: an int32_t is an int here, not a long), a const char* for %s.
// The message is formatted with a bound; 500 characters or more is fatal.
int16_t showDialog(int n, ...);
void wrapMessage(const char* text);
void drawMessageLine(const char* text);
int16_t drawButtonRow(Region* rectangles, const char* rowText);

int16_t hitRegion(const Region* table, int16_t count);
// The quantity chooser: showChooser shows the caller's chooser dialog (0, 34, 35
// or 49) with the message arguments for the current quantity and returns the
// button answered.
int16_t chooseQuantity(int16_t (*showChooser)(int16_t quantity));
int16_t canAfford(int32_t price);
