// Sprite files and sprite drawing.
#pragma once

#include <cstdint>

struct Sprite {
  int16_t kind;  // 0 masked, 1 plain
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

// The game's sprites, loaded once by loadAllSprites and kept for the run.
struct SpritesState {
  Sprite* shipSprites[3][2][3] = {};  // [distance][0 as drawn, 1 mirrored][stage]
  Sprite* flameSprite = nullptr;
  Sprite* goodDeckSprite = nullptr;
  Sprite* badDeckSprite = nullptr;
  Sprite* ballSprites[4] = {};
  bool spritesLoaded = false;
};

extern SpritesState sprites;

Sprite* loadSprite(const char* path);
Sprite* mirrorSprite(const Sprite* sprite);
void drawSprite(Sprite* sprite, int16_t x, int16_t y);
void hideSprite(Sprite* sprite);
void loadAllSprites();
