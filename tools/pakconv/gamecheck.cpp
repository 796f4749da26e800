// Reads each written file back with the game's own loaders (picdraw, sprites) on
// a headless machine and compares what they give with what was meant.
#include "gamecheck.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "description.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"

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

// A file the game does not read as meant is taken away again before the
// converter ends, so that no build goes on with it.
[[noreturn]] void refuse(const std::string& outDir, const std::string& relativePath, const std::string& why) {
  std::remove((outDir + "/" + relativePath).c_str());
  fail(relativePath + ": " + why);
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
  loadPicture(picdraw.pictureBuffer, dosName(relativePath).c_str(), kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  if (std::memcmp(platform::screen, expectedScreen, platform::kScreenBytes) != 0) {
    refuse(outDir, relativePath, "the game's showPicture does not show what was drawn");
  }
}

void checkSpriteInGame(const std::string& outDir, const std::string& relativePath, int kind, int saveUnder, int width,
                       int height, const std::vector<uint8_t>& image, const std::vector<uint8_t>& mask) {
  startMachine(outDir);
  Sprite* sprite = loadSprite(dosName(relativePath).c_str());
  checkedSprite = sprite;
  bool same = sprite->kind == kind && sprite->saveUnder == saveUnder && sprite->width == width &&
              sprite->height == height && sprite->size == int(image.size()) &&
              std::memcmp(sprite->image, image.data(), image.size()) == 0 &&
              (kind != 0 || std::memcmp(sprite->mask, mask.data(), mask.size()) == 0);
  if (!same) refuse(outDir, relativePath, "the game's loadSprite does not read what was written");
}
