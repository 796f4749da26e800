// The fast font and text drawing at the text cursor.
#pragma once

#include <cstdint>

void setTextCursor(int16_t row, int16_t column);
void getTextCursor(int16_t* row, int16_t* column);
void drawFastGlyph(uint8_t code, int16_t row, int16_t column);
void drawText(const char* text);

// Tests: make the next glyph load the font file again.
void forgetFastFontForTests();
