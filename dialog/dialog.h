// The dialog box: a framed message and its row of buttons.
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
