// The panel font and the battle's status panel.
#pragma once

#include <cstdint>

constexpr int kPanelFontBytes = 1024;

struct StatusState {
  // The glyph of each cell, row by row; the code drawn is the byte AND 0x7F.
  uint8_t panelLayout[80];
  uint8_t panelFont[kPanelFontBytes];
  bool panelFontLoaded;  // the file is read on the first glyph
};

extern StatusState status;

void drawPanelGlyph(uint8_t glyph, int16_t byteColumn, int16_t line, uint8_t foreground, uint8_t background);
void drawPanel();
void drawAimNumber(int16_t n);
void drawShotCount(int16_t n);
void drawLeftIcon(int16_t lit);
void drawRightIcon(int16_t lit);
void drawGunCell(int16_t gun, uint8_t colour);
void drawGunNumber(int16_t gun, int16_t lit);
void drawResultWord(int16_t first);
void drawBattleKindWord(int16_t first);
