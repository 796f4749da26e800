// Reads each written file back with the game's own loaders (picdraw, sprites) on
// a headless machine and compares what they give with what was meant.
#include <cstring>
#include <string>

#include "description.h"
#include "flow/state.h"
#include "gamecheck.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "platform/headless.h"
#include "platform/platform.h"


// Sprites are never released in the game; the one checked is kept for the rest
// of the run (one sprite a run), where a leak checker still sees it.
Sprite* checkedSprite = nullptr;

namespace {
std::string dosName(const std::string& relativePath) {
  std::string name = relativePath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

void startMachine(const std::string& outDir) {
  static bool started = false;
  if (!started) {
    platform::headless::startForTests();
    started = true;
  }
  platform::setDataDirectory(outDir.c_str());
}
}  // namespace

void checkPictureInGame(const std::string& outDir, const std::string& relativePath, const uint8_t* expectedScreen) {
  startMachine(outDir);
  for (int i = 0; i < platform::kScreenBytes; ++i) platform::screen[i] = uint8_t(i * 7 + 13);
  loadPicture(pictureBuffer, dosName(relativePath).c_str(), kPictureBufferSize);
  showPicture(pictureBuffer);
  if (std::memcmp(platform::screen, expectedScreen, platform::kScreenBytes) != 0) {
    fail(relativePath + ": the game's showPicture does not show what was drawn");
  }
}

void checkSpriteInGame(const std::string& outDir, const std::string& relativePath, int kind, int saveUnder,
                       int width, int height, const std::vector<uint8_t>& image, const std::vector<uint8_t>& mask) {
  startMachine(outDir);
  Sprite* sprite = loadSprite(dosName(relativePath).c_str());
  checkedSprite = sprite;
  bool same = sprite->kind == kind && sprite->saveUnder == saveUnder && sprite->width == width &&
              sprite->height == height && sprite->size == int(image.size()) &&
              std::memcmp(sprite->image, image.data(), image.size()) == 0 &&
              (kind != 0 || std::memcmp(sprite->mask, mask.data(), mask.size()) == 0);
  if (!same) fail(relativePath + ": the game's loadSprite does not read what was written");
}
