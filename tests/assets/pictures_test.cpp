// Every picture the build makes loads through the game's loader and fills its
// whole area; the battle's pictures fit the battle screen.
#include <cstring>

#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"

namespace assets_test {
namespace {

struct PictureCase {
  const char* gameName;  // as the game asks for it
  const char* file;      // in the build's pak/
};

constexpr PictureCase kPictures[] = {
    {".\\pak\\sea.pak", "sea.pak"},         {".\\pak\\BLDFITE.pak", "BLDFITE.pak"},
    {".\\pak\\BLDSUNK.pak", "BLDSUNK.pak"}, {".\\pak\\KESTDOWN.pak", "KESTDOWN.pak"},
    {"pak\\LOGO.pak", "LOGO.pak"},          {"pak\\title.pak", "title.pak"},
    {"pak\\africa.pak", "africa.pak"},      {"pak\\booty.pak", "booty.pak"},
    {"pak\\lagoon.pak", "lagoon.pak"},      {"pak\\map.pak", "map.pak"},
    {"pak\\ransom.pak", "ransom.pak"},      {"pak\\noship.pak", "noship.pak"},
    {"pak\\shipsink.pak", "shipsink.pak"},  {"pak\\trader.pak", "trader.pak"},
    {"pak\\manifest.pak", "manifest.pak"},  {"pak\\genstore.pak", "genstore.pak"},
    {"pak\\repair.pak", "repair.pak"},
};

struct Area {
  int start, last, width;
};

Area areaOf(const std::vector<uint8_t>& file) {
  auto word = [&](int offset) { return file[7 + offset] | file[7 + offset + 1] << 8; };
  return {word(8), word(10), word(12)};
}

bool inArea(const Area& a, int offset) {
  int bankOffset = offset & 8191;
  if (bankOffset < a.start || bankOffset >= a.last) return false;
  return (bankOffset - a.start) % 80 < a.width;
}

using AssetsPictures = AssetsTest;

TEST_F(AssetsPictures, EveryPictureLoadsAndDrawsEveryByteOfItsArea) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(fs::exists(testpaths::pakFile(c.file))) << "missing";
    std::vector<uint8_t> file = readBytes(testpaths::pakFile(c.file));
    ASSERT_GE(file.size(), 24u);
    EXPECT_LE(file.size(), 16005u) << "more than the game's picture buffer takes";
    EXPECT_EQ(size_t(file[7] | file[8] << 8), file.size()) << "end mark is not the file's length";
    Area area = areaOf(file);
    ASSERT_EQ(area.start % 80 + area.width <= 80, true);

    // Shown over two different screens: the area comes out the same both times
    // (every byte drawn), the rest keeps what was there.
    uint8_t first[16384];
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < 16384; ++i) platform::screen[i] = uint8_t(pass ? 255 - i * 3 : i * 5 + 1);
      loadPicture(picdraw.pictureBuffer, c.gameName, kPictureBufferSize);
      showPicture(picdraw.pictureBuffer);
      if (pass == 0) {
        std::memcpy(first, platform::screen, sizeof first);
        continue;
      }
      int outside = 0, undrawn = 0;
      for (int i = 0; i < 16384; ++i) {
        if ((i & 8191) >= 8000) continue;
        if (inArea(area, i))
          undrawn += first[i] != platform::screen[i];
        else
          outside += platform::screen[i] != uint8_t(255 - i * 3);
      }
      EXPECT_EQ(undrawn, 0) << "area bytes the picture does not draw";
      EXPECT_EQ(outside, 0) << "bytes drawn outside the area";
    }
  }
}

TEST_F(AssetsPictures, BattleBackdropsCoverTheSkyAndSeaInTheColoursOfTheSprites) {
  // The sprites are drawn in the backdrops' four colours, so both backdrops use
  // the same palette and background, and both draw every line above the deck.
  std::vector<uint8_t> sea = readBytes(testpaths::pakFile("sea.pak")),
                       fight = readBytes(testpaths::pakFile("BLDFITE.pak"));
  ASSERT_GE(sea.size(), 24u);
  ASSERT_GE(fight.size(), 24u);
  EXPECT_EQ(sea[7 + 2], fight[7 + 2]);
  EXPECT_EQ(sea[7 + 4], fight[7 + 4]);
  for (const auto* file : {&sea, &fight}) {
    Area area = areaOf(*file);
    EXPECT_EQ(area.start, 0);
    EXPECT_EQ(area.width, 80);
    EXPECT_GE(area.last, 55 * 80) << "the area ends above line 110";
    EXPECT_EQ((*file)[7 + 6] | (*file)[7 + 7] << 8, 0) << "battle backdrops are not wide";
  }
}

}  // namespace
}  // namespace assets_test
