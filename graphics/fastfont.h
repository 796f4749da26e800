// The fast font and text drawing at the text cursor.
#pragma once

#include <cstdint>

constexpr int kFastFontBytes = 4096;

struct FastfontState {
  // Each glyph row is the two screen bytes of that row, ready to copy.
  uint8_t fastFont[kFastFontBytes] = {};
  bool fastFontLoaded = false;  // the file is read on the first glyph
};

extern FastfontState fastfont;

void setTextCursor(int16_t row, int16_t column);
void getTextCursor(int16_t* row, int16_t* column);
void drawFastGlyph(uint8_t code, int16_t row, int16_t column);
void drawText(const char* text);
