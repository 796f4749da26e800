// Sprite files and sprite drawing.
//
// Sprite operations share pictureBuffer and the sprite records and are not
// re-entrant. The battle's tick draws sprites from inside platform::pump(), and
// nothing here pumps, so each operation runs to its end before the tick can.
#include "graphics/sprites.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/reset.h"
#include "graphics/picdraw.h"
#include "graphics/screen.h"
#include "machine/machine.h"

// Loads sprites into heap blocks, mirrors them and draws them clipped to the screen. Without
// saveUnder a draw writes straight to screen memory. With it the result is built in pictureBuffer:
// the old background goes back, the screen around it is picked up, the new place is saved and
// drawn over, and the finished rectangle is copied out. The drawn flag and the last fields
// describe what saveArea holds, so they and the saved bytes must change together.
static constexpr const char* kSourceName = "sprites";

SpritesState sprites;

namespace {

constexpr int kBufferOddBank = kPictureBufferSize / 2;
// Save-under sprites never refresh or show the last two screen lines.
constexpr int kComposeBottom = 198;
constexpr int kHeaderBytes = 28;
constexpr int kMaxPlaneBytes = 16000;

void* allocateOrBugout(size_t bytes) {
  void* block = std::malloc(bytes);
  if (!block) GAME_BUGOUT();
  return block;
}

// The header's fields are signed 16-bit words.
int16_t readField(const uint8_t* bytes) { return int16_t(readWord(bytes)); }

// Pixels p0 p1 p2 p3 become p3 p2 p1 p0.
uint8_t reversePixels(uint8_t b) {
  // A pixel is two bits: 0x1B, pixels 0 1 2 3, becomes 0xE4, pixels 3 2 1 0.
  return uint8_t((b & 0x03) << 6 | (b & 0x0C) << 2 | (b & 0x30) >> 2 | (b & 0xC0) >> 6);
}

// Reverses the bytes of each line and the pixels in each byte. The planes must be separate memory,
// as target bytes are written before all source bytes of the line are read.
void mirrorPlane(const uint8_t* source, uint8_t* target, int width, int size) {
  for (int line = 0; line + width <= size; line += width) {
    for (int j = 0; j < width; ++j) target[line + width - 1 - j] = reversePixels(source[line + j]);
  }
}

Sprite* cloneSprite(const Sprite* sprite) {
  GAME_ASSERT(!sprite->keepSaveArea);
  Sprite* copy = static_cast<Sprite*>(allocateOrBugout(sizeof(Sprite)));
  *copy = *sprite;
  // The struct copy brought the original's pointers; each is replaced so that both sprites can be
  // freed on their own.
  copy->image = static_cast<uint8_t*>(allocateOrBugout(size_t(sprite->size)));
  std::memcpy(copy->image, sprite->image, size_t(sprite->size));
  copy->mask = nullptr;
  if (sprite->kind == 0) {
    GAME_ASSERT(sprite->mask != nullptr);
    copy->mask = static_cast<uint8_t*>(allocateOrBugout(size_t(sprite->size)));
    std::memcpy(copy->mask, sprite->mask, size_t(sprite->size));
  }
  copy->saveArea = nullptr;
  copy->drawn = 0;
  copy->keepSaveArea = 0;
  return copy;
}

// Puts the background back under the old place, picks up the screen around it
// and returns the rectangle that covers both the old place and the new one.
Rect composeUnder(Sprite* sprite, int x, int y) {
  GAME_ASSERT(sprite->saveUnder);
  if (!sprite->saveArea && !sprite->keepSaveArea) {
    sprite->saveArea = static_cast<uint8_t*>(allocateOrBugout(size_t(sprite->size)));
    sprite->drawn = 0;
  }
  int top = y, left = x, bottom = y + sprite->height, right = x + sprite->width;
  // Without an old place every line lies above it.
  int oldTop = 9999, oldLeft = 0, oldBottom = 9999, oldRight = 0;
  // The screen still shows the sprite here, so its background can come only from saveArea. The
  // bytes are packed, lastWidth to a line and bank by bank, in the order drawSpriteClipped saved
  // them.
  if (sprite->drawn) {
    GAME_ASSERT(sprite->saveArea != nullptr);
    oldTop = sprite->lastY;
    oldLeft = sprite->lastX;
    oldBottom = sprite->lastY + sprite->lastHeight;
    oldRight = sprite->lastX + sprite->lastWidth;
    if (oldTop < top) top = oldTop;
    if (oldLeft < left) left = oldLeft;
    if (oldBottom > bottom) bottom = oldBottom;
    if (oldRight > right) right = oldRight;
    const uint8_t* saved = sprite->saveArea;
    for (int bank = 0; bank < 2; ++bank) {
      for (int line = 0; line < sprite->lastHeight / 2; ++line) {
        uint8_t* target =
            picdraw.pictureBuffer + bankedOffset(sprite->lastY + 2 * line + bank, sprite->lastX, kBufferOddBank);
        std::memcpy(target, saved, size_t(sprite->lastWidth));
        saved += sprite->lastWidth;
      }
    }
  }
  // The full width and height were used even for a clipped sprite, so the edges can be passed: x =
  // 75 with width 10 gives 85, cut to 80.
  if (right > kLineBytes) right = kLineBytes;
  if (left < 0) left = 0;
  if (bottom > kComposeBottom) bottom = kComposeBottom;
  if (top < 0) top = 0;

  // Every byte of the rectangle outside the old place, a line's runs at a time.
  for (int bank = 0; bank < 2; ++bank) {
    for (int line = top; line < bottom; line += 2) {
      int screenLine = line + bank;
      uint8_t* to = picdraw.pictureBuffer + bankedOffset(screenLine, 0, kBufferOddBank);
      const uint8_t* from = platform::screen + screenOffset(screenLine, 0);
      auto copyColumns = [&](int first, int end) {
        if (end > first) std::memcpy(to + first, from + first, size_t(end - first));
      };
      if (screenLine < oldTop || screenLine >= oldBottom) {
        copyColumns(left, right);
      } else {
        // With a rectangle from 10 to 30 and an old place from 14 to 24 this copies bytes 10 to 13
        // and 24 to 29. Copying the middle would bring the old sprite back over the restored
        // background.
        copyColumns(left, std::min(right, oldLeft));
        copyColumns(std::max(left, oldRight), right);
      }
    }
  }
  sprite->drawn = 0;
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Copies the same line pairs composeUnder filled. A first draw at y = 198 has top and bottom both
// 198, so lines is (0 + 1) / 2 = 0 and nothing is copied.
void copyRectToScreen(const Rect& r) {
  int lines = (r.bottom - r.top + 1) / 2;
  int bytes = r.right - r.left;
  if (lines <= 0 || bytes <= 0) return;
  for (int bank = 0; bank < 2; ++bank) {
    for (int line = 0; line < lines; ++line) {
      int screenLine = r.top + 2 * line + bank;
      std::memcpy(platform::screen + screenOffset(screenLine, r.left),
                  picdraw.pictureBuffer + bankedOffset(screenLine, r.left, kBufferOddBank), size_t(bytes));
    }
  }
}

// x and y are the place on the screen after clipping, y even; columns and rows are inclusive
// indices into the sprite.
void drawSpriteClipped(Sprite* sprite, int x, int y, int firstCol, int lastCol, int firstRow, int lastRow) {
  Rect rect{};
  // Has to come before the last fields are overwritten, since it reads the old place from them.
  if (sprite->saveUnder) rect = composeUnder(sprite, x, y);
  const int width = sprite->width;
  const int cols = lastCol - firstCol + 1;
  const int rows = (lastRow - firstRow + 1) / 2 * 2;
  if (sprite->kind == 0) GAME_ASSERT(sprite->mask != nullptr);
  if (sprite->saveUnder) {
    GAME_ASSERT(sprite->saveArea != nullptr);
    sprite->lastWidth = int16_t(cols);
    sprite->lastHeight = int16_t(rows);
    sprite->lastX = int16_t(x);
    sprite->lastY = int16_t(y);
    sprite->drawn = 1;
  }
  GAME_ASSERT(0 <= firstCol && firstCol <= lastCol && lastCol < width);
  GAME_ASSERT(0 <= firstRow && firstRow <= lastRow && lastRow < sprite->height);

  int source = firstCol + (firstRow / 2) * width;
  uint8_t* base = sprite->saveUnder ? picdraw.pictureBuffer : platform::screen;
  const int oddBank = sprite->saveUnder ? kBufferOddBank : kScreenOddBank;
  uint8_t* saved = sprite->saveArea;
  for (int bank = 0; bank < 2; ++bank) {
    uint8_t* target = base + bankedOffset(y + bank, x, oddBank);
    for (int line = 0; line < rows / 2; ++line) {
      if (sprite->saveUnder) {
        // Saved before the draw changes it, and free of the old sprite, which composeUnder took
        // out.
        std::memcpy(saved, target, size_t(cols));
        saved += cols;
      }
      const uint8_t* image = sprite->image + source;
      if (sprite->kind == 0) {
        const uint8_t* mask = sprite->mask + source;
        // A 1 bit in the mask keeps the background, a 0 bit clears it for the image.
        for (int i = 0; i < cols; ++i) target[i] = uint8_t((target[i] & mask[i]) | image[i]);
      } else {
        std::memcpy(target, image, size_t(cols));
      }
      source += width;
      target += kLineBytes;
    }
    source += ((sprite->height - rows) / 2) * width;
  }
  if (sprite->saveUnder) copyRectToScreen(rect);
}

void shipSpriteName(char* name, int capacity, int i, int j) {
  int length = std::snprintf(name, size_t(capacity), "pak\\ship%i%i.spr", i, j);
  // Holds for single digits, as in pak\ship02.spr. snprintf returns the full length even when it
  // cuts the name, so capacity must be at least 15.
  GAME_ASSERT(length == 14);
}

// Nulls the caller's pointer, so a second call does nothing; free accepts a null mask or save
// area.
void freeSprite(Sprite*& sprite) {
  if (!sprite) return;
  std::free(sprite->image);
  std::free(sprite->mask);
  std::free(sprite->saveArea);
  std::free(sprite);
  sprite = nullptr;
}

[[maybe_unused]] const bool registered = registerReset([] {
  for (auto& table : sprites.shipSprites)
    for (auto& side : table)
      for (Sprite*& sprite : side) freeSprite(sprite);
  freeSprite(sprites.flameSprite);
  freeSprite(sprites.goodDeckSprite);
  freeSprite(sprites.badDeckSprite);
  for (Sprite*& sprite : sprites.ballSprites) freeSprite(sprite);
  sprites = SpritesState{};
});

}  // namespace

namespace {
// A refused file ends the program; where that end unwinds (inside the tests) the
// file and the blocks of the half-loaded sprite go with it.
struct LoadGuard {
  FILE* file = nullptr;
  Sprite* sprite = nullptr;
  ~LoadGuard() {
    if (file) std::fclose(file);
    if (sprite) {
      std::free(sprite->image);
      std::free(sprite->mask);
      std::free(sprite);
    }
  }
};
}  // namespace

Sprite* loadSprite(const char* path) {
  FILE* file = platform::openDataFile(path, "rb");
  if (!file) {
    platform::dataFileNotOpened(path);
    GAME_BUGOUT();
  }
  LoadGuard guard;
  guard.file = file;
  Sprite* sprite = static_cast<Sprite*>(allocateOrBugout(sizeof(Sprite)));
  // Zeroed before the guard takes it, so an early exit frees null for planes not yet allocated.
  std::memset(sprite, 0, sizeof(Sprite));
  guard.sprite = sprite;
  uint8_t header[kHeaderBytes];
  errno = 0;
  if (std::fread(header, kHeaderBytes, 1, file) != 1) {
    platform::dataFileCutShort(file, path, "the sprite's 28-byte header");
    GAME_BUGOUT();
  }
  sprite->kind = readField(header + 0);
  sprite->saveUnder = readField(header + 2);
  sprite->height = readField(header + 6);
  sprite->width = readField(header + 8);
  sprite->size = readField(header + 12);
  // A size word of 0x8000 or more reads as negative and stops here, before the casts to size_t.
  GAME_ASSERT(sprite->size > 0 && sprite->size < kMaxPlaneBytes);
  // Drawing and mirroring walk the planes line by line: a header whose size is
  // not its width times its height would take them outside the planes.
  GAME_ASSERT(sprite->kind == 0 || sprite->kind == 1);
  GAME_ASSERT(sprite->width > 0 && sprite->height > 0 && sprite->width * sprite->height == sprite->size);

  sprite->image = static_cast<uint8_t*>(allocateOrBugout(size_t(sprite->size)));
  sprite->drawn = 0;
  if (sprite->kind == 0) sprite->mask = static_cast<uint8_t*>(allocateOrBugout(size_t(sprite->size)));
  sprite->keepSaveArea = 0;
  sprite->saveArea = nullptr;

  errno = 0;
  if (std::fread(sprite->image, size_t(sprite->size), 1, file) != 1) {
    platform::dataFileCutShort(file, path, "the sprite's image");
    GAME_BUGOUT();
  }
  if (sprite->kind == 0) {
    GAME_ASSERT(sprite->mask != nullptr);
    errno = 0;
    if (std::fread(sprite->mask, size_t(sprite->size), 1, file) != 1) {
      platform::dataFileCutShort(file, path, "the sprite's mask");
      GAME_BUGOUT();
    }
  }
  // Disarms the guard, which would otherwise close the file twice and free the sprite being
  // returned.
  guard.file = nullptr;
  guard.sprite = nullptr;
  std::fclose(file);
  return sprite;
}

Sprite* mirrorSprite(const Sprite* sprite) {
  Sprite* copy = cloneSprite(sprite);
  mirrorPlane(sprite->image, copy->image, sprite->width, sprite->size);
  if (sprite->kind != 1 && sprite->mask) mirrorPlane(sprite->mask, copy->mask, sprite->width, sprite->size);
  return copy;
}

// x counts bytes of four pixels, y counts lines. An even y keeps the sprite's first half in the
// even bank.
void drawSprite(Sprite* sprite, int16_t x16, int16_t y16) {
  GAME_ASSERT(sprite != nullptr);
  int x = x16;
  int y = y16 / 2 * 2;  // toward zero: -3 becomes -2
  int firstCol = 0, lastCol = sprite->width - 1;
  int firstRow = 0, lastRow = sprite->height - 1;
  // Each edge is clipped on its own: a sprite taller or wider than the screen
  // can cross both edges of an axis at once.
  if (y < 0) {
    firstRow = -y;
    y = 0;
  }
  if (y + (lastRow - firstRow) > 199) lastRow = 199 - y + firstRow;
  if (x < 0) {
    firstCol = -x;
    x = 0;
  }
  if (x + (lastCol - firstCol) > 79) lastCol = 79 - x + firstCol;
  // y = -20 with height 20 gives firstRow 20, past lastRow 19. The sprite may still show at its
  // old place, so it is hidden, not just skipped.
  if (x > 79 || y > 198 || lastRow < firstRow || lastCol < firstCol) {
    hideSprite(sprite);
    return;
  }
  drawSpriteClipped(sprite, x, y, firstCol, lastCol, firstRow, lastRow);
}

// Overlapping save-under sprites must be hidden in the reverse order of drawing: each puts back
// what lay under it when it was drawn, which may include an earlier sprite.
void hideSprite(Sprite* sprite) {
  GAME_ASSERT(sprite != nullptr);
  if (sprite->drawn) {
    GAME_ASSERT(sprite->saveArea != nullptr);
    Rect rect = composeUnder(sprite, sprite->lastX, sprite->lastY);
    copyRectToScreen(rect);
  }
  if (sprite->saveArea && !sprite->keepSaveArea) {
    std::free(sprite->saveArea);
    sprite->saveArea = nullptr;
  }
  sprite->drawn = 0;
}

void loadAllSprites() {
  if (sprites.spritesLoaded) return;
  sprites.spritesLoaded = true;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      char name[32];
      shipSpriteName(name, sizeof name, i, j);
      sprites.shipSprites[i][0][j] = loadSprite(name);
      sprites.shipSprites[i][1][j] = mirrorSprite(sprites.shipSprites[i][0][j]);
    }
  }
  sprites.flameSprite = loadSprite("pak\\flame.spr");
  // With this set hideSprite leaves the area allocated and composeUnder does not make one, so it
  // has to be allocated here before the first draw.
  sprites.flameSprite->keepSaveArea = 1;
  sprites.flameSprite->saveArea = static_cast<uint8_t*>(allocateOrBugout(size_t(sprites.flameSprite->size)));
  sprites.flameSprite->drawn = 0;

  sprites.goodDeckSprite = loadSprite("pak\\goodeck.spr");
  sprites.badDeckSprite = loadSprite("pak\\badeck.spr");
  GAME_ASSERT(!sprites.goodDeckSprite->saveUnder && !sprites.badDeckSprite->saveUnder);
  GAME_ASSERT(sprites.goodDeckSprite->kind != 0 && sprites.badDeckSprite->kind != 0);

  static const char* const kBallNames[4] = {"pak\\ball0.spr", "pak\\ball1.spr", "pak\\ball2.spr", "pak\\ball3.spr"};
  for (int i = 0; i < 4; ++i) sprites.ballSprites[i] = loadSprite(kBallNames[i]);
}
