// Files the loaders refuse end the program; where that end unwinds (as it does in
// the tests and the fuzz targets, which go on to the next input) the loader
// leaves no open file and no half-loaded block behind. These cases came from the
// fuzz targets, which ran out of files after a few thousand refused inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "tests/support/graphics_fixture.h"

namespace {

using graphics_test::Bytes;

int openFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class RefusedFileTest : public graphics_test::GraphicsTest {};

TEST_F(RefusedFileTest, EveryLoaderClosesTheFileItRefuses) {
  graphics_test::SpriteSpec plain;
  Bytes sprite = graphics_test::spriteFile(plain, Bytes(16, 0x33));
  struct Case {
    const char* what;
    const char* file;
    Bytes bytes;
    std::function<void()> load;
  };
  std::vector<Case> cases = {
      {"a sprite's header cut short", "bad.spr", Bytes(sprite.begin(), sprite.begin() + 20),
       [] { loadSprite("pak\\bad.spr"); }},
      {"a sprite's image cut short", "bad.spr", Bytes(sprite.begin(), sprite.end() - 1),
       [] { loadSprite("pak\\bad.spr"); }},
      {"a sprite of no size", "bad.spr", graphics_test::spriteFile(graphics_test::SpriteSpec{1, 0, 0, 0}, {}),
       [] { loadSprite("pak\\bad.spr"); }},
      {"a picture larger than its buffer", "bad.pak", Bytes(100, 0x11),
       [] { loadPicture(picdraw.pictureBuffer, "pak\\bad.pak", 50); }},
      {"a fast font cut short", "fastfont.fnt", Bytes(100, 0), [] { drawFastGlyph('A', 0, 0); }},
      {"a panel font cut short", "fonts.fnt", Bytes(100, 0), [] { drawPanelGlyph(1, 0, 0, 0xFF, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.file, c.bytes);
    resetForTests();
    int before = openFiles();
    for (int i = 0; i < 3; ++i) {
      platform::headless::pressKey("a");  // a report waits for a key
      bool ended = false;
      try {
        c.load();
      } catch (const platform::ProgramExit& exit) {
        ended = exit.status == 1;
      }
      EXPECT_TRUE(ended);
    }
    EXPECT_EQ(openFiles(), before);
  }
}

}  // namespace
