// The click regions and the quantity chooser that the screens share.
#pragma once

#include <cstdint>

#include "input/pointer.h"

// The first region of the table the pointer is in, or -1.
int16_t hitRegion(const Region* table, int16_t count);
// The quantity chooser: showChooser shows the caller's chooser dialog (0, 34, 35
// or 49) with the message arguments for the current quantity and returns the
// button answered.
int16_t chooseQuantity(int16_t (*showChooser)(int16_t quantity));
