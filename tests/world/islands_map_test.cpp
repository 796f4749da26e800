// The treasure map as the build draws it: every spot holds its X mark, and the
// game's own pointer, moved with the keypad from where it rests, reaches every
// spot and digs there; the spots' edges are included.
#include <array>
#include <map>
#include <queue>

#include "dialog/regions.h"
#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"
#include "tests/world/islands_fixture.h"

namespace {

using namespace islandstest;

// The keypad moves of the pointer on the whole-screen clip, as the player has
// them: three byte columns across, six lines down or seven up to the next even
// line, never past the clip.
struct Step {
  const char* key;
  int dx, dy;
};
constexpr Step kSteps[] = {{"kp4", -3, 0}, {"kp6", 3, 0}, {"kp8", 0, -7}, {"kp2", 0, 6}};

std::pair<int, int> stepped(int x, int y, const Step& step) {
  x = std::clamp(x + step.dx, 0, 77);
  y = std::clamp(y + step.dy, 0, 188);
  return {x, (y + 1) / 2 * 2};
}

// The shortest run of keys that brings the pointer from (x, y) into the region;
// empty when it is out of reach.
std::string keysInto(int x, int y, const Region& region, bool* reached) {
  std::map<std::pair<int, int>, std::string> seen;
  std::queue<std::pair<int, int>> open;
  seen[{x, y}] = "";
  open.push({x, y});
  while (!open.empty()) {
    auto [px, py] = open.front();
    open.pop();
    const std::string path = seen[{px, py}];
    if (region.left <= px && px <= region.right && region.top <= py && py <= region.bottom) {
      *reached = true;
      return path;
    }
    for (const Step& step : kSteps) {
      auto next = stepped(px, py, step);
      if (seen.count(next)) continue;
      seen[next] = path + "key " + step.key + "\n";
      open.push(next);
    }
  }
  *reached = false;
  return "";
}

// The six spots, top, left, bottom, right, edges included: the goats, the
// western cape, the spring, the palms, the east cape and the lone islet.
constexpr Region kSpots[kTreasureSpotCount] = {
    {90, 23, 96, 23}, {42, 20, 54, 23}, {102, 47, 114, 50}, {78, 32, 90, 35}, {48, 56, 60, 59}, {72, 62, 84, 65},
};

// Light red on the map's palette: the colour of the X marks.
constexpr int kMarkColour = 2;

int markPixels(const Region& spot) {
  int count = 0;
  for (int line = spot.top; line <= spot.bottom; ++line) {
    for (int x = spot.left * 4; x < spot.right * 4 + 4; ++x) count += assets_test::pixel(x, line) == kMarkColour;
  }
  return count;
}

class RealMapTest : public IslandsFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    IslandsFixture::SetUp();
    platform::setDataDirectory(testpaths::dataDirectory().c_str());
    ASSERT_TRUE(std::filesystem::exists(testpaths::pakFile("map.pak"))) << "the data files are not built";
  }
};

TEST_P(RealMapTest, EverySpotHoldsItsMarkAndThePointerDigsThere) {
  const int spot = GetParam();
  const Region& region = kSpots[spot];
  loadPicture(picdraw.pictureBuffer, "pak\\map.pak", kPictureBufferSize);
  clearScreen(0);
  showPicture(picdraw.pictureBuffer);
  EXPECT_GE(markPixels(region), 8) << "no X drawn on spot " << spot;

  // Wherever the pointer rests, the keypad brings it there: from the corners
  // and the middle of the screen.
  const std::array<std::pair<int16_t, int16_t>, 3> starts = {{{0, 0}, {40, 100}, {77, 188}}};
  for (auto [x, y] : starts) {
    SCOPED_TRACE("from " + std::to_string(x) + "," + std::to_string(y));
    bool reached = false;
    std::string walk = keysInto(x, y, region, &reached);
    ASSERT_TRUE(reached);
    voyage.clueIndex = int16_t(spot);
    voyage.port = voyage.treasureIsland;
    voyage.gold = 5000;
    voyage.men = 32;
    pointer.pointerX = x;
    pointer.pointerY = y;
    platform::headless::loadScriptText(kSettle + kPressRight + kSettle + walk + kPress + kSettle + kPress + kOutlast);
    islandVisit();
    EXPECT_EQ(voyage.clueIndex, kTreasureTaken) << "the press did not dig on spot " << spot;
    EXPECT_EQ(voyage.men, 28);
    EXPECT_GE(voyage.gold, 15000);
  }
}

INSTANTIATE_TEST_SUITE_P(Spots, RealMapTest, ::testing::Range(0, kTreasureSpotCount));

// The spots' edges are included and each spot ends at its numbers.
TEST(TreasureSpotsTest, CornersAreInsideAndOneStepPastEachEdgeIsOutside) {
  for (int spot = 0; spot < kTreasureSpotCount; ++spot) {
    const Region& r = kSpots[spot];
    auto hitAt = [](int16_t x, int16_t y) {
      pointer.pointerX = x;
      pointer.pointerY = y;
      return hitRegion(treasureSpots, kTreasureSpotCount);
    };
    for (auto [x, y] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}})
      EXPECT_EQ(hitAt(x, y), spot) << "corner " << x << "," << y;
    EXPECT_EQ(hitAt(int16_t(r.left - 1), r.top), -1) << spot;
    EXPECT_EQ(hitAt(int16_t(r.right + 1), r.top), -1) << spot;
    EXPECT_EQ(hitAt(r.left, int16_t(r.top - 1)), -1) << spot;
    EXPECT_EQ(hitAt(r.left, int16_t(r.bottom + 1)), -1) << spot;
  }
}

}  // namespace
