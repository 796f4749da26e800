// The click regions of the manifest and the store are those the art draws its
// things on: the region lines of the picture sources (which the previews
// outline) and the game's tables agree, thing for thing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dialog/texts.h"
#include "port/store.h"
#include "port/trader.h"
#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"

namespace {

// "region NAME TOP LEFT BOTTOM RIGHT" lines of a picture source.
std::map<std::string, Region> pictureRegions(const std::string& name) {
  std::map<std::string, Region> regions;
  std::ifstream in(testpaths::sourceDirectory() / "assets" / "pictures" / (name + ".pic"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string keyword, thing;
    Region r{};
    if (words >> keyword >> thing >> r.top >> r.left >> r.bottom >> r.right && keyword == "region") regions[thing] = r;
  }
  return regions;
}

void expectSameRegion(const Region& game, const std::map<std::string, Region>& art, const std::string& thing) {
  auto found = art.find(thing);
  ASSERT_NE(found, art.end()) << "the picture has no region for " << thing;
  EXPECT_EQ(game.top, found->second.top) << thing;
  EXPECT_EQ(game.left, found->second.left) << thing;
  EXPECT_EQ(game.bottom, found->second.bottom) << thing;
  EXPECT_EQ(game.right, found->second.right) << thing;
}

TEST(PortRegionsTest, TheManifestsGoodsLieWhereThePictureDrawsThem) {
  std::map<std::string, Region> art = pictureRegions("manifest");
  ASSERT_EQ(art.size(), size_t(kGoodsCount));
  for (int g = 0; g < kGoodsCount; ++g) expectSameRegion(kManifestRegions[g], art, goodName(g));
}

TEST(PortRegionsTest, TheStoresThingsLieWhereThePictureDrawsThem) {
  std::map<std::string, Region> art = pictureRegions("genstore");
  ASSERT_EQ(art.size(), size_t(kStoreRegionCount));
  const char* const things[kStoreRegionCount] = {"crew", "shot", "provisions", "shopkeeper", "window", "door"};
  for (int i = 0; i < kStoreRegionCount; ++i) expectSameRegion(kStoreRegions[i], art, things[i]);
}

}  // namespace
