// The battle's sprites as the game loads them: kinds, sizes, masks that match
// their images, ships that stand on the horizon, decks whose edges join.
#include <algorithm>
#include <cstring>

#include "tests/support/assets_fixture.h"

namespace assets_test {
namespace {

using AssetsSprites = AssetsTest;

// The last height of each arc row: where balls of that distance row land, and
// where the enemy stands (its top at that height - its height + 22).
constexpr int kArcLanding[10] = {60, 57, 54, 51, 48, 46, 43, 40, 37, 34};

int drawnPixels(const Sprite* s) {
  int n = 0;
  for (int i = 0; i < s->size; ++i) {
    for (int k = 0; k < 4; ++k) n += s->kind == 0 ? ((s->mask[i] >> (2 * k)) & 3) == 0 : 1;
  }
  return n;
}

TEST_F(AssetsSprites, TheDecksArePlainEightyByFiftySixAndTheOthersMaskedSaveUnder) {
  loadAllSprites();
  for (Sprite* deck : {sprites.goodDeckSprite, sprites.badDeckSprite}) {
    EXPECT_EQ(deck->kind, 1);
    EXPECT_EQ(deck->saveUnder, 0);
    EXPECT_EQ(deck->width, 80);
    EXPECT_EQ(deck->height, 56);
  }
  std::vector<Sprite*> moving = {sprites.flameSprite, sprites.ballSprites[0], sprites.ballSprites[1],
                                 sprites.ballSprites[2], sprites.ballSprites[3]};
  for (int range = 0; range < 3; ++range) {
    for (int damage = 0; damage < 3; ++damage) moving.push_back(sprites.shipSprites[range][0][damage]);
  }
  for (Sprite* s : moving) {
    EXPECT_EQ(s->kind, 0);
    EXPECT_EQ(s->saveUnder, 1);
    EXPECT_EQ(s->height % 2, 0);
  }
}

TEST_F(AssetsSprites, MasksAreWholePixelsAndTheImageIsClearWhereTheScreenShows) {
  std::vector<std::string> names = {"flame", "ball0", "ball1", "ball2", "ball3"};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) names.push_back("ship" + std::to_string(i) + std::to_string(j));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Sprite* s = loadSprite(("pak\\" + name + ".spr").c_str());
    ASSERT_EQ(s->kind, 0);
    int visible = 0;
    for (int i = 0; i < s->size; ++i) {
      for (int k = 0; k < 4; ++k) {
        int m = (s->mask[i] >> (2 * k)) & 3, v = (s->image[i] >> (2 * k)) & 3;
        EXPECT_TRUE(m == 0 || m == 3) << "byte " << i;
        if (m == 3) {
          EXPECT_EQ(v, 0) << "byte " << i;
        }
        visible += m == 0;
      }
    }
    EXPECT_GT(visible, 0);
    EXPECT_GT(s->size * 4 - visible, 0) << "a moving sprite with no transparent pixel shows as a block";
    releaseSprite(s);
  }
}

TEST_F(AssetsSprites, ShipsCanBeHitGrowWithNearnessAndStandOnTheHorizonAboveTheDeck) {
  loadAllSprites();
  // Distance bands of the range classes: far 32-47, middle 16-31, near 0-15.
  for (int range = 0; range < 3; ++range) {
    SCOPED_TRACE(range);
    const Sprite* ship = sprites.shipSprites[range][0][0];
    EXPECT_GE(ship->width, 4) << "a hit needs the ship to span columns 34-38";
    for (int damage = 1; damage < 3; ++damage) {
      EXPECT_EQ(sprites.shipSprites[range][0][damage]->width, ship->width) << "damage changes the sprite in place";
      EXPECT_EQ(sprites.shipSprites[range][0][damage]->height, ship->height);
    }
    if (range > 0) {
      EXPECT_GT(ship->width, sprites.shipSprites[range - 1][0][0]->width);
      EXPECT_GT(ship->height, sprites.shipSprites[range - 1][0][0]->height);
    }
    for (int distance = (2 - range) * 16; distance < (2 - range) * 16 + 16; ++distance) {
      int top = kArcLanding[distance / 5] - ship->height + 22;
      EXPECT_GE(top, 0) << "distance " << distance;
      EXPECT_LE(top + ship->height, 110) << "distance " << distance;
    }
  }
}

TEST_F(AssetsSprites, BallsShrinkFromThreeToZeroAndTheFlameStaysInTheDeckBand) {
  loadAllSprites();
  for (int size = 1; size < 4; ++size)
    EXPECT_GT(drawnPixels(sprites.ballSprites[size]), drawnPixels(sprites.ballSprites[size - 1]));
  // The flame is drawn from (38, 126) down to line 132 and must not reach the panel.
  EXPECT_LE(132 + sprites.flameSprite->height, 166);
  EXPECT_LE(38 + sprites.flameSprite->width, 80);
}

// A line of a deck image, in screen bytes.
std::vector<uint8_t> deckLine(const Sprite* deck, int line) {
  int bankLine = (line & 1) * (deck->height / 2) + line / 2;
  const uint8_t* start = deck->image + bankLine * deck->width;
  return std::vector<uint8_t>(start, start + deck->width);
}

TEST_F(AssetsSprites, DeckEdgesJoinSoNeighbouringGunsScrollInWithoutASeam) {
  loadAllSprites();
  // Any two decks may stand side by side: their edges are the same.
  for (int line = 0; line < 56; ++line) {
    std::vector<uint8_t> good = deckLine(sprites.goodDeckSprite, line), bad = deckLine(sprites.badDeckSprite, line);
    EXPECT_TRUE(std::equal(good.begin(), good.begin() + 8, bad.begin())) << "line " << line;
    EXPECT_TRUE(std::equal(good.end() - 8, good.end(), bad.end() - 8)) << "line " << line;
  }
  // Across the seam (pixel 319 of one deck beside pixel 0 of the next) no more
  // lines change colour than across any pixel boundary near the edges.
  auto pixelAt = [](const std::vector<uint8_t>& line, int x) { return (line[x / 4] >> (6 - 2 * (x % 4))) & 3; };
  auto changes = [&](int left, int right) {
    int n = 0;
    for (int line = 0; line < 56; ++line) {
      std::vector<uint8_t> l = deckLine(sprites.goodDeckSprite, line);
      n += pixelAt(l, left) != pixelAt(l, right);
    }
    return n;
  };
  int worstInside = 0;
  for (int x = 0; x < 24; ++x) worstInside = std::max({worstInside, changes(x, x + 1), changes(295 + x, 296 + x)});
  EXPECT_LE(changes(319, 0), worstInside);
}

}  // namespace
}  // namespace assets_test
