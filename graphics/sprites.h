// Sprite files and sprite drawing, and the tick wait.
#pragma once

#include <cstdint>

struct Sprite {
  int16_t kind;         // 0 masked, 1 plain
  int16_t saveUnder;
  uint8_t* mask;
  int16_t height;
  int16_t width;
  int16_t drawn;
  int16_t size;
  int16_t lastWidth;
  int16_t lastHeight;
  int16_t lastX;
  int16_t lastY;
  uint8_t* image;
  uint8_t* saveArea;
  int16_t keepSaveArea;
};

struct Rect {
  int16_t top, left, bottom, right;  // bottom and right exclusive
};

extern Sprite* shipSprites[3][2][3];
extern Sprite* flameSprite;
extern Sprite* goodDeckSprite;
extern Sprite* badDeckSprite;
extern Sprite* ballSprites[4];

Sprite* loadSprite(const char* path);
Sprite* mirrorSprite(const Sprite* sprite);
void drawSprite(Sprite* sprite, int16_t x, int16_t y);
void hideSprite(Sprite* sprite);
void loadAllSprites();
void waitTicks(int16_t n);

// Tests: release the game's sprites and allow loadAllSprites to run again.
void forgetSpritesForTests();
