/*
 * Checks loading, drawing, hiding and mirroring of sprites, and the tick wait, against a simple
 * model of the screen. A test builds sprite bytes with makeSprite, loads them through a file and
 * draws over the screen. Where a whole screen is compared, paintExpected works out the result on a
 * copy taken before the draw, so the two ways of painting stay independent. Damaged files and
 * misuse are tried inside EXPECT_EXIT, because the program ends there. AllSpritesTest adds a full
 * set of sprite files for loadAllSprites.
 */
#include <cstdlib>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace graphics_test;

// A regular expression matched against what the ending program writes to stderr. The line number
// is left open, so edits to the sprite code do not break the tests, and a test can append the
// reason it expects after the colon.
constexpr const char* kBugout = "^BUGOUT at File sprites, line [0-9]+ \n Hit a key\\. \n: ";
constexpr const char* kAssertion = "Assertion failed: file sprites, line";

// The parts of a sprite file before they are joined. As makeSprite fills it, image holds width x
// height bytes and mask as many, or none for a kind other than 0.
struct SpriteData {
  SpriteSpec shape;
  Bytes image, mask;
};

// A sprite whose every image byte differs; masked sprites keep the background
// in alternating pixels.
SpriteData makeSprite(int kind, int saveUnder, int width, int height) {
  SpriteData s;
  s.shape.kind = kind;
  s.shape.saveUnder = saveUnder;
  s.shape.width = width;
  s.shape.height = height;
  for (int i = 0; i < width * height; ++i) {
    uint8_t mask = i % 3 == 0 ? 0x33 : 0x0F;
    s.mask.push_back(kind == 0 ? mask : 0);
    // Image bits are cleared wherever the mask is set, so that OR-ing the image in cannot disturb
    // the background kept there. For i = 1 the value 38 (0x26) under mask 0x0F becomes 0x20.
    // Without a mask the bytes repeat only after 256, because 37 is odd.
    s.image.push_back(uint8_t((i * 37 + 1) & ~(kind == 0 ? mask : 0)));
  }
  if (kind != 0) s.mask.clear();
  return s;
}

// Paints the sprite the way it must look at (x, y), pixel row by pixel row,
// on lines below lineLimit.
void paintExpected(Bytes& screen, const SpriteData& s, int x, int y, int lineLimit = 200) {
  // Sprites start on an even line, and the division rounds toward zero: 7 becomes 6, -3 becomes -2
  // and -1 becomes 0. Rounding down would put -3 at -4 and hide a sprite four lines high.
  y = y / 2 * 2;
  const int w = s.shape.width, h = s.shape.height;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      int line = y + r, column = x + c;
      if (line < 0 || line >= lineLimit || line > 199 || column < 0 || column > 79) continue;
      // Even rows are stored first, then the odd ones. With h = 4 and w = 4, row 2 starts at index
      // 4 and row 3 at (2 + 1) * 4 = 12. This needs an even height, which holds for the sprites
      // made here.
      int index = (r % 2 == 0 ? r / 2 : h / 2 + r / 2) * w + c;
      uint8_t& target = screen[screenOffset(line, column)];
      target = s.shape.kind == 0 ? uint8_t((target & s.mask[index]) | s.image[index]) : s.image[index];
    }
  }
}

// Turns round the four 2-bit pixels of a byte while each keeps its own two bits in order. Pixels
// 0, 1, 2, 3 in 0x1B come out as 3, 2, 1, 0, which is 0xE4.
uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int p = 0; p < 4; ++p) r = uint8_t(r | ((b >> (2 * p)) & 3) << (6 - 2 * p));
  return r;
}

class SpriteTest : public SpriteFileTest {
 protected:
  Sprite* load(const SpriteData& s) { return loadFromFile(s.shape, s.image, s.mask); }
};

TEST_F(SpriteTest, LoadingTakesTheShapeFromTheFileAndStartsHidden) {
  SpriteData s = makeSprite(0, 1, 3, 4);
  Sprite* sprite = load(s);
  EXPECT_EQ(sprite->kind, 0);
  EXPECT_EQ(sprite->saveUnder, 1);
  EXPECT_EQ(sprite->width, 3);
  EXPECT_EQ(sprite->height, 4);
  EXPECT_EQ(sprite->size, 12);
  EXPECT_EQ(sprite->drawn, 0);
  EXPECT_EQ(sprite->keepSaveArea, 0);
  EXPECT_EQ(sprite->saveArea, nullptr);
  EXPECT_TRUE(std::equal(s.image.begin(), s.image.end(), sprite->image));
  EXPECT_TRUE(std::equal(s.mask.begin(), s.mask.end(), sprite->mask));
  Sprite* plain = load(makeSprite(1, 0, 2, 2));
  EXPECT_EQ(plain->mask, nullptr);
}

TEST_F(SpriteTest, DirectSpriteIsClippedAtEveryEdge) {
  SpriteData s = makeSprite(1, 0, 4, 4);
  Sprite* sprite = load(s);
  // Odd y values check the rounding as well as the edges: y = 199 becomes 198 and shows two rows.
  // At x = 77 three columns remain, at x = -3 only the last one. The values near the 16-bit limits
  // catch sums such as x + width that would wrap round and bring the sprite back into view.
  struct Case {
    int x, y;
  } cases[] = {{10, -3},   {10, -1},    {10, 7},    {10, -2},        {10, -4}, {76, 10},  {77, 10},
               {78, 10},   {80, 10},    {79, 10},   {-2, 10},        {-3, 10}, {-4, 10},  {10, 196},
               {10, 197},  {10, 198},   {10, 199},  {10, 200},       {-1, -3}, {79, 199}, {-100, 0},
               {32767, 0}, {0, -32768}, {0, 32767}, {-32768, -32768}};
  for (auto c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
    fillScreenPattern(uint32_t(c.x * 7 + c.y));
    Bytes expected = screenBytes();
    paintExpected(expected, s, c.x, c.y);
    drawSprite(sprite, int16_t(c.x), int16_t(c.y));
    ASSERT_EQ(screenBytes(), expected);
  }
}

// Sprites taller or wider than the screen cross both edges of an axis at once:
// drawn above the top or left of the left edge they are still clipped at the
// bottom and the right, straight or through the save-under canvas.
TEST_F(SpriteTest, SpriteLargerThanTheScreenIsClippedAtBothEdgesOfEachAxis) {
  // Sizes stay under 16000 bytes, which DamagedSpriteFilesEnd expects to be refused: 7999 x 2 is
  // 15998. At x = -5000 the columns 5000 to 5079 of that sprite fill the screen's width.
  struct Case {
    int kind, saveUnder, width, height, x, y;
  } cases[] = {
      {1, 0, 2, 300, 0, -2},     {1, 0, 2, 300, 10, -100}, {1, 0, 2, 300, 10, 0},   {1, 0, 7999, 2, -2, 10},
      {1, 0, 7999, 2, -5000, 0}, {1, 0, 7999, 2, 0, 10},   {1, 0, 40, 210, -4, -6}, {0, 0, 90, 170, -3, -20},
      {0, 0, 2, 300, 40, -2},    {1, 1, 2, 300, 0, -2},    {1, 1, 7999, 2, -2, 10}, {0, 1, 90, 170, -4, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " save-under " << c.saveUnder << " " << c.width << " x "
                                      << c.height << " at " << c.x << "," << c.y);
    SpriteData s = makeSprite(c.kind, c.saveUnder, c.width, c.height);
    Sprite* sprite = load(s);
    fillScreenPattern(uint32_t(c.width + c.height));
    const Bytes background = screenBytes();
    Bytes expected = background;
    paintExpected(expected, s, c.x, c.y, c.saveUnder ? 198 : 200);
    drawSprite(sprite, int16_t(c.x), int16_t(c.y));
    ASSERT_EQ(screenBytes(), expected);
    if (c.saveUnder) {
      hideSprite(sprite);
      ASSERT_EQ(screenBytes(), background);
    }
  }
}

TEST_F(SpriteTest, ClippingExamples) {
  Sprite* sprite = load(makeSprite(1, 0, 4, 4));
  // y = -3 is placed at line -2: the first two lines are clipped away.
  drawSprite(sprite, 0, -3);
  EXPECT_EQ(platform::screen[screenOffset(0, 0)], sprite->image[4]);   // row 2
  EXPECT_EQ(platform::screen[screenOffset(1, 0)], sprite->image[12]);  // row 3
  EXPECT_EQ(platform::screen[screenOffset(2, 0)], 0);
  // x = 78 shows the first two bytes only.
  clearScreen(0);
  drawSprite(sprite, 78, 10);
  EXPECT_EQ(platform::screen[screenOffset(10, 78)], sprite->image[0]);
  EXPECT_EQ(platform::screen[screenOffset(10, 79)], sprite->image[1]);
  EXPECT_EQ(platform::screen[screenOffset(12, 0)], 0);
  // x = 80 is off the screen.
  clearScreen(0);
  drawSprite(sprite, 80, 10);
  EXPECT_EQ(screenBytes(), Bytes(platform::kScreenBytes, 0));
}

TEST_F(SpriteTest, MaskedSpriteKeepsTheBackgroundWhereItsMaskIsSet) {
  SpriteData s = makeSprite(0, 0, 5, 6);
  Sprite* sprite = load(s);
  fillScreenPattern(9);
  Bytes expected = screenBytes();
  paintExpected(expected, s, 77, 196);
  drawSprite(sprite, 77, 196);
  EXPECT_EQ(screenBytes(), expected);
}

// A save-under sprite moved along a path and hidden: after every draw the screen
// is the background with the sprite at its newest place only (never on lines
// 198-199); after the hide it is the background again, byte for byte.
TEST_F(SpriteTest, SaveUnderSpriteMovedAndHiddenLeavesTheScreenAsItWas) {
  struct Step {
    int x, y;
  };
  const std::vector<std::vector<Step>> paths = {
      {{10, 20}, {14, 20}},       {{10, 20}, {12, 22}, {8, 18}},     {{76, 100}, {78, 102}},
      {{-2, -2}, {2, 0}, {0, 4}}, {{30, 190}, {30, 196}, {31, 150}}, {{40, 50}, {200, 50}},
      {{40, 50}, {40, 50}},
  };
  for (int kind : {0, 1}) {
    SpriteData s = makeSprite(kind, 1, 4, 6);
    Sprite* sprite = load(s);
    for (size_t p = 0; p < paths.size(); ++p) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " path " << p);
      fillScreenPattern(uint32_t(p + 100 * kind));
      // Save-under drawing uses pictureBuffer as its canvas. With 0x99 all over it, a byte taken
      // from it without first being copied from the screen shows up as a difference.
      std::fill(picdraw.pictureBuffer, picdraw.pictureBuffer + kPictureBufferSize, 0x99);  // stale canvas
      const Bytes background = screenBytes();
      for (Step step : paths[p]) {
        drawSprite(sprite, int16_t(step.x), int16_t(step.y));
        Bytes expected = background;
        paintExpected(expected, s, step.x, step.y, 198);
        ASSERT_EQ(screenBytes(), expected) << "at " << step.x << "," << step.y;
      }
      hideSprite(sprite);
      ASSERT_EQ(screenBytes(), background);
      EXPECT_EQ(sprite->drawn, 0);
      EXPECT_EQ(sprite->saveArea, nullptr);
    }
  }
}

TEST_F(SpriteTest, DrawingBesideAShownSpriteSurvivesItsMovesButDrawingInsideIsLost) {
  Sprite* sprite = load(makeSprite(1, 1, 4, 4));
  fillScreenPattern(21);
  const Bytes background = screenBytes();
  drawSprite(sprite, 10, 20);
  const int beside = screenOffset(21, 15), inside = screenOffset(21, 11);
  platform::screen[beside] = 0xA5;
  platform::screen[inside] = 0x5A;
  // The sprite now covers columns 14 to 17, so the 0xA5 in column 15 goes into the save area and
  // must come back with the next move. The 0x5A gives way to the background saved before it was
  // written.
  drawSprite(sprite, 14, 20);  // over the byte beside
  drawSprite(sprite, 30, 20);  // and away
  EXPECT_EQ(platform::screen[beside], 0xA5);
  EXPECT_EQ(platform::screen[inside], background[inside]);
}

TEST_F(SpriteTest, PermanentSaveAreaStaysAfterHide) {
  Sprite* sprite = load(makeSprite(0, 1, 2, 2));
  // The flag and the area go together: drawing with keepSaveArea set and no area is an assertion,
  // as MisuseOfASpriteIsAnAssertion shows. The area needs one byte for each of the sprite's 2 x 2.
  sprite->keepSaveArea = 1;
  uint8_t area[4];
  sprite->saveArea = area;
  drawSprite(sprite, 5, 5);
  hideSprite(sprite);
  EXPECT_EQ(sprite->saveArea, area);
  sprite->saveArea = nullptr;  // not the heap's to free
}

TEST_F(SpriteTest, HidingASpriteThatIsNotSaveUnderChangesNothing) {
  Sprite* sprite = load(makeSprite(1, 0, 4, 4));
  drawSprite(sprite, 3, 3);
  Bytes shown = screenBytes();
  hideSprite(sprite);
  EXPECT_EQ(screenBytes(), shown);
}

TEST_F(SpriteTest, MirrorReversesEachLineAndTwiceGivesTheOriginal) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    SpriteData s = makeSprite(kind, 1, 3, 4);
    Sprite* sprite = load(s);
    Sprite* mirror = track(mirrorSprite(sprite));
    for (int line = 0; line < 4; ++line) {
      for (int j = 0; j < 3; ++j) {
        // Rows keep their places, so stored line is compared with stored line, whatever the order
        // of even and odd rows. Within a line byte 0 goes to byte 2, and its four pixels turn
        // round as well.
        EXPECT_EQ(mirror->image[line * 3 + 2 - j], reversed(s.image[line * 3 + j]));
        if (kind == 0) {
          EXPECT_EQ(mirror->mask[line * 3 + 2 - j], reversed(s.mask[line * 3 + j]));
        }
      }
    }
    EXPECT_EQ(mirror->mask == nullptr, kind == 1);
    EXPECT_EQ(mirror->saveArea, nullptr);
    EXPECT_EQ(mirror->drawn, 0);
    Sprite* back = track(mirrorSprite(mirror));
    EXPECT_TRUE(std::equal(s.image.begin(), s.image.end(), back->image));
    if (kind == 0) {
      EXPECT_TRUE(std::equal(s.mask.begin(), s.mask.end(), back->mask));
    }
  }
  EXPECT_EQ(reversed(0x1B), 0xE4);
}

TEST_F(SpriteTest, MirrorOfASpriteWithAPermanentSaveAreaIsAnAssertion) {
  Sprite* sprite = load(makeSprite(1, 1, 2, 2));
  sprite->keepSaveArea = 1;
  EXPECT_EXIT(mirrorSprite(sprite), ::testing::ExitedWithCode(1), kAssertion);
}

TEST_F(SpriteTest, DamagedSpriteFilesEnd) {
  SpriteData masked = makeSprite(0, 0, 4, 4);
  SpriteData plain = makeSprite(1, 0, 4, 4);
  auto withShape = [](SpriteData s, int size, int width, int height, int kind) {
    s.shape.size = size;
    s.shape.width = width;
    s.shape.height = height;
    s.shape.kind = kind;
    return s;
  };
  auto file = [](const SpriteData& s) { return spriteFile(s.shape, s.image, s.mask); };
  Bytes header = file(plain);
  Bytes maskedFile = file(masked);
  // Short files end with the report, headers that make no sense with an assertion. Some damage
  // agrees with itself and has to be refused on its own account: 0 x 0 is 0, 80 x 200 is 16000,
  // and -4 x -4 is 16, the true size.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* report;
  } cases[] = {
      {"header cut short", Bytes(header.begin(), header.begin() + 20), kBugout},
      {"image cut short", Bytes(header.begin(), header.end() - 1), kBugout},
      {"mask cut short", Bytes(maskedFile.begin(), maskedFile.end() - 1), kBugout},
      {"mask missing", spriteFile(masked.shape, masked.image), kBugout},
      {"size 0", file(withShape(plain, 0, 0, 0, 1)), kAssertion},
      {"size 16000", spriteFile(withShape(plain, 16000, 80, 200, 1).shape, Bytes(16000, 0)), kAssertion},
      {"negative size", file(withShape(plain, -16, 4, 4, 1)), kAssertion},
      {"size is not width x height", file(withShape(plain, 16, 80, 2, 1)), kAssertion},
      {"negative width and height", file(withShape(plain, 16, -4, -4, 1)), kAssertion},
      {"unknown kind", file(withShape(plain, 16, 4, 4, 2)), kAssertion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.spr", c.bytes);
    // The key is pressed inside the child process, so it is queued there alone and cannot reach a
    // later case.
    EXPECT_EXIT(
        {
          platform::headless::pressKey("a");  // the report waits for a key
          loadSprite("pak\\bad.spr");
        },
        ::testing::ExitedWithCode(1), c.report);
  }
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        loadSprite("pak\\missing.spr");
      },
      ::testing::ExitedWithCode(1), std::string(kBugout) + "No such file or directory");
}

TEST_F(SpriteTest, MisuseOfASpriteIsAnAssertion) {
  Sprite* masked = load(makeSprite(0, 0, 2, 2));
  EXPECT_EXIT(
      {
        masked->mask = nullptr;
        drawSprite(masked, 0, 0);
      },
      ::testing::ExitedWithCode(1), kAssertion);
  Sprite* saveUnder = load(makeSprite(1, 1, 2, 2));
  EXPECT_EXIT(
      {
        saveUnder->keepSaveArea = 1;  // permanent, but none was given
        drawSprite(saveUnder, 0, 0);
      },
      ::testing::ExitedWithCode(1), kAssertion);
}

class AllSpritesTest : public SpriteTest {
 protected:
  // Gives each ship file a size of its own, 6 + i wide and 8 + 2j high, so that a test can tell
  // from a loaded sprite which file it came from. The heights stay even because rows are stored in
  // two halves.
  void writeGameSprites() {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        SpriteData ship = makeSprite(0, 1, 6 + i, 8 + 2 * j);
        writeFile("ship" + std::to_string(i) + std::to_string(j) + ".spr",
                  spriteFile(ship.shape, ship.image, ship.mask));
      }
    SpriteData flame = makeSprite(0, 1, 3, 6);
    writeFile("FLAME.SPR", spriteFile(flame.shape, flame.image, flame.mask));
    SpriteData deck = makeSprite(1, 0, 80, 56);
    writeFile("goodeck.spr", spriteFile(deck.shape, deck.image));
    writeFile("badeck.spr", spriteFile(deck.shape, deck.image));
    SpriteData ball = makeSprite(1, 1, 1, 2);
    for (int k = 0; k < 4; ++k) writeFile("ball" + std::to_string(k) + ".spr", spriteFile(ball.shape, ball.image));
  }
};

TEST_F(AllSpritesTest, LoadsEveryGameSpriteOnceWithTheMirroredShips) {
  writeGameSprites();
  loadAllSprites();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Sprite* ship = sprites.shipSprites[i][0][j];
      Sprite* mirror = sprites.shipSprites[i][1][j];
      ASSERT_NE(ship, nullptr);
      ASSERT_NE(mirror, nullptr);
      EXPECT_EQ(ship->width, 6 + i);
      EXPECT_EQ(ship->height, 8 + 2 * j);
      EXPECT_EQ(mirror->image[ship->width - 1], reversed(ship->image[0]));
      EXPECT_EQ(mirror->mask[0], reversed(ship->mask[ship->width - 1]));
    }
  EXPECT_EQ(sprites.flameSprite->keepSaveArea, 1);
  EXPECT_NE(sprites.flameSprite->saveArea, nullptr);
  EXPECT_EQ(sprites.goodDeckSprite->width, 80);
  EXPECT_EQ(sprites.badDeckSprite->height, 56);
  for (Sprite* ball : sprites.ballSprites) EXPECT_NE(ball, nullptr);

  // The flame keeps its save area through draws and hides.
  uint8_t* area = sprites.flameSprite->saveArea;
  drawSprite(sprites.flameSprite, 40, 40);
  hideSprite(sprites.flameSprite);
  EXPECT_EQ(sprites.flameSprite->saveArea, area);

  Sprite* first = sprites.shipSprites[0][0][0];
  // With the file gone, reading it a second time would end the program, so getting past the next
  // call is itself part of the check.
  removeFile("ship00.spr");
  loadAllSprites();  // already loaded: no file is opened again
  EXPECT_EQ(sprites.shipSprites[0][0][0], first);
}

TEST_F(AllSpritesTest, DeckSpritesMustBePlainAndDrawnStraight) {
  writeGameSprites();
  SpriteData saveUnder = makeSprite(1, 1, 80, 56);
  SpriteData masked = makeSprite(0, 0, 80, 56);
  // Each fault is tried alone: the first deck has no mask but is save-under, the second is drawn
  // straight but masked. goodeck.spr stays right, so the assertion comes from badeck.spr.
  for (const SpriteData* deck : {&saveUnder, &masked}) {
    writeFile("badeck.spr", spriteFile(deck->shape, deck->image, deck->mask));
    EXPECT_EXIT(loadAllSprites(), ::testing::ExitedWithCode(1), kAssertion);
  }
}

TEST_F(AllSpritesTest, MissingSpriteFileEndsWithTheReport) {
  writeGameSprites();
  removeFile("ball2.spr");
  EXPECT_EXIT(
      {
        platform::headless::pressKey("a");
        loadAllSprites();
      },
      ::testing::ExitedWithCode(1), kBugout);
}

TEST_F(SpriteTest, WaitTicksCountsClockTicks) {
  uint64_t start = platform::elapsedClocks();
  waitTicks(0);
  waitTicks(-5);
  // elapsedClocks counts finer than a tick, so this shows that zero and negative counts let no
  // time pass at all.
  EXPECT_EQ(platform::elapsedClocks(), start);

  uint32_t t0 = readClock();
  waitTicks(5);
  EXPECT_EQ(readClock() - t0, 5u);

  installTicker();
  t0 = readClock();
  waitTicks(3);
  EXPECT_EQ(readClock() - t0, 3u);
}

TEST_F(SpriteTest, WaitTicksEndsWhenQuitIsRaised) {
  quitFlag = 1;
  uint64_t start = platform::elapsedClocks();
  waitTicks(90);
  // No time passes although 90 ticks were asked for, so the flag must be looked at before the
  // first tick.
  EXPECT_EQ(platform::elapsedClocks(), start);
  quitFlag = 0;
}

TEST_F(SpriteTest, WaitTicksOnAnUnknownClockIsAnAssertion) {
  // Static, so the address stays valid for as long as the timer may hold it. clockSource is
  // changed in the child process alone, so later tests keep their clock.
  static uint32_t otherClock = 0;
  EXPECT_EXIT(
      {
        timer.clockSource = &otherClock;
        waitTicks(1);
      },
      ::testing::ExitedWithCode(1), kAssertion);
}

}  // namespace
