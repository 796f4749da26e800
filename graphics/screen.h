// Addresses in CGA-layout images: even lines in the first bank, odd lines in the
// second, 80 bytes a line. Screen memory starts its odd bank at 8192; the
// picture buffer, the composition canvas of save-under sprites, at 8000.
#pragma once

#include <cstdint>

constexpr int kLineBytes = 80;
constexpr int kScreenOddBank = 8192;

// Offset of a byte column of a line within the line's bank.
constexpr int offsetInBank(int line, int byteColumn) { return (line >> 1) * kLineBytes + byteColumn; }

// Offset of a byte column of a line in an image whose odd bank starts at oddBank.
constexpr int bankedOffset(int line, int byteColumn, int oddBank) {
  return (line & 1) * oddBank + offsetInBank(line, byteColumn);
}

// Offset of a byte column of a line in screen memory.
constexpr int screenOffset(int line, int byteColumn) { return bankedOffset(line, byteColumn, kScreenOddBank); }

// A little-endian 16-bit word of a file's bytes.
inline uint16_t readWord(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
