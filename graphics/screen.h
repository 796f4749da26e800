// Addresses in CGA-layout images, as the machine lays out its screen memory
// (machine.h): the game's picture buffer, the composition canvas of save-under
// sprites, keeps the same layout with its odd bank at 8000.
#pragma once

#include <cstdint>

#include "machine/machine.h"

using platform::bankedOffset;
using platform::kLineBytes;
using platform::kScreenOddBank;
using platform::offsetInBank;
using platform::screenOffset;

// A little-endian 16-bit word of a file's bytes.
inline uint16_t readWord(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
