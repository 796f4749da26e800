// Further graphics cases: high character codes in text, pictures past a full
// cache, picture files too short or whose end mark lies past their end, wide
// runs across the bank change, and save-under sprites stacked or leaving the
// screen and coming back.
#include <unistd.h>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace graphics_test;

void stdoutToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

using GraphicsReviewTest = GraphicsTest;

// Dialog frames are drawn from codes 128-255 through drawText: a char that is
// signed on the host must still pick the glyph of its unsigned code.
TEST_F(GraphicsReviewTest, DrawTextShowsCodesAbove127AsTheirOwnGlyphs) {
  writeFile("fastfont.fnt", codedFastFontFile());
  setTextCursor(2, 0);
  drawText("\xC9\xCD\x80\xFF");
  EXPECT_TRUE(cellShowsCode(0xC9, 2, 0));
  EXPECT_TRUE(cellShowsCode(0xCD, 2, 1));
  EXPECT_TRUE(cellShowsCode(0x80, 2, 2));
  EXPECT_TRUE(cellShowsCode(0xFF, 2, 3));
}

TEST_F(GraphicsReviewTest, PicturesPastAFullCacheStillLoadAndShowFromTheirFiles) {
  for (int i = 0; i <= 100; ++i)
    writeFile("p" + std::to_string(i) + ".pak", pictureFile(PictureHeader{}, {0x80, uint8_t(i)}));
  for (int i = 0; i <= 100; ++i) {
    std::string name = "pak\\p" + std::to_string(i) + ".pak";
    loadPicture(picdraw.pictureBuffer, name.c_str(), kPictureBufferSize);
  }
  EXPECT_EQ(picdraw.cacheCount, 100);
  // The 101st is not cached: a changed file is read again.
  writeFile("p100.pak", pictureFile(PictureHeader{}, {0x80, 0xA7}));
  loadPicture(picdraw.pictureBuffer, "pak\\p100.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(platform::screen[0], 0xA7);
  // The first hundred still come from the cache.
  loadPicture(picdraw.pictureBuffer, "pak\\P99.PAK", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(platform::screen[0], 99);
}

// A file without a whole header, or whose end mark lies past its own end, would
// make the decoder unpack what an earlier picture left in the buffer.
TEST_F(GraphicsReviewTest, PictureFilesTooShortForTheirHeaderOrEndMarkEndWithTheReadErrorReport) {
  PictureHeader pastEnd, wrapped;
  pastEnd.endMark = 7 + 16 + 2 + 1;  // one byte more than the file has
  wrapped.endMark = 4;               // below 8: the mark would never stop the decoder
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"prefix only", Bytes(7, 0)},
      {"header cut by one byte", Bytes(7 + 15, 0)},
      {"end mark one past the end", pictureFile(pastEnd, {0x80, 0x11})},
      {"end mark below eight", pictureFile(wrapped, {0x80, 0x11})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.pak", c.bytes);
    EXPECT_EXIT(
        {
          stdoutToStderr();
          loadPicture(picdraw.pictureBuffer, "pak\\bad.pak", kPictureBufferSize);
        },
        ::testing::ExitedWithCode(1), "^error reading file: pak\\\\bad\\.pak\n:$");
  }
  // A header with no packed data at all is whole: it loads and draws nothing.
  writeFile("empty.pak", pictureFile(PictureHeader{}, {}));
  clearScreen(0xEE);
  loadPicture(picdraw.pictureBuffer, "pak\\empty.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(screenBytes(), Bytes(platform::kScreenBytes, 0xEE));
}

TEST_F(GraphicsReviewTest, WideRunCrossesFromTheLastEvenLineIntoTheFirstOddLine) {
  // One line per bank of four screen bytes: two stored bytes each.
  PictureHeader header;
  header.wide = 1;
  header.width = 4;
  header.last = 80;
  writeFile("wide.pak", pictureFile(header, {0x84, 0x1B}));  // five bytes of pixels 0, 1, 2, 3
  clearScreen(0xEE);
  loadPicture(picdraw.pictureBuffer, "pak\\wide.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  Bytes expected(platform::kScreenBytes, 0xEE);
  for (int bank : {0, 8192}) {
    for (int pair = 0; pair < 2; ++pair) {
      expected[bank + 2 * pair] = 0x05;      // 0 0 1 1
      expected[bank + 2 * pair + 1] = 0xAF;  // 2 2 3 3
    }
  }
  EXPECT_EQ(screenBytes(), expected) << "the fifth byte finds the area full";
}

class GraphicsReviewSpriteTest : public SpriteFileTest {
 protected:
  Sprite* load(int kind, int width, int height, uint8_t seed) {
    SpriteSpec shape;
    shape.kind = kind;
    shape.saveUnder = 1;
    shape.width = width;
    shape.height = height;
    Bytes image, mask;
    for (int i = 0; i < width * height; ++i) {
      uint8_t m = kind == 0 ? uint8_t(i % 2 ? 0xF0 : 0x0F) : 0;
      mask.push_back(m);
      image.push_back(uint8_t((i * 29 + seed) & ~m));
    }
    if (kind != 0) mask.clear();
    return loadFromFile(shape, image, mask);
  }
};

// The flame is drawn over a ship: the sprite drawn last, moved and hidden first,
// gives back the screen with the one below it, and hiding that one the screen.
TEST_F(GraphicsReviewSpriteTest, StackedSaveUnderSpritesHiddenInReverseOrderLeaveTheScreenAsItWas) {
  Sprite* ship = load(0, 6, 8, 3);
  Sprite* flame = load(0, 2, 4, 101);
  fillScreenPattern(31);
  const Bytes background = screenBytes();
  drawSprite(ship, 20, 40);
  const Bytes withShip = screenBytes();
  drawSprite(flame, 22, 42);
  drawSprite(flame, 23, 44);
  EXPECT_NE(screenBytes(), withShip);
  drawSprite(flame, 18, 38);  // partly off the ship
  hideSprite(flame);
  EXPECT_EQ(screenBytes(), withShip);
  hideSprite(ship);
  EXPECT_EQ(screenBytes(), background);
}

TEST_F(GraphicsReviewSpriteTest, SaveUnderSpriteLeavingTheScreenAndComingBackRestoresEachPlace) {
  Sprite* sprite = load(1, 4, 6, 7);
  fillScreenPattern(41);
  const Bytes background = screenBytes();
  drawSprite(sprite, 40, 50);
  drawSprite(sprite, -10, 50);  // wholly off the left edge: hidden
  EXPECT_EQ(screenBytes(), background);
  EXPECT_EQ(sprite->drawn, 0);
  EXPECT_EQ(sprite->saveArea, nullptr);
  drawSprite(sprite, 20, 60);
  EXPECT_EQ(sprite->drawn, 1);
  EXPECT_EQ(platform::screen[screenOffset(60, 20)], sprite->image[0]);
  drawSprite(sprite, 20, 400);  // below the screen
  EXPECT_EQ(screenBytes(), background);
}

}  // namespace
