// The dialog box, click regions and the quantity chooser.
#pragma once

#include <cstdint>

#include "dialog/catalogue.h"
#include "input/pointer.h"

struct DialogState {
  int16_t dialogRow = 0;
  // 1: a dialog saves the screen under it and restores it after the answer.
  int16_t dialogSavesScreen = 1;
};

extern DialogState dialog;

// showDialog<Dialog::name>(args...) is in the catalogue. The formatted message
// is bounded; 500 characters or more is fatal.
void wrapMessage(const char* text);
void drawMessageLine(const char* text);
int16_t drawButtonRow(Region* rectangles, const char* rowText);

int16_t hitRegion(const Region* table, int16_t count);
// The quantity chooser: showChooser shows the caller's chooser dialog (0, 34, 35
// or 49) with the message arguments for the current quantity and returns the
// button answered.
int16_t chooseQuantity(int16_t (*showChooser)(int16_t quantity));
int16_t canAfford(int32_t price);
