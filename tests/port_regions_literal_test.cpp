// The store's six things and the manifest's eight goods hold exactly their
// numbers: a press on each edge finds the thing, one step beyond it does not.
#include <gtest/gtest.h>

#include "port/store.h"
#include "port/trader.h"
#include "region_edges.h"

namespace {

// Top, left, bottom, right, edges included.
constexpr Region kStoreThings[kStoreRegionCount] = {
    {12, 3, 78, 15},    // 0 crew
    {96, 66, 150, 77},  // 1 cannonball and powder
    {108, 0, 162, 27},  // 2 provisions
    {84, 38, 138, 56},  // 3 shopkeeper
    {0, 51, 60, 77},    // 4 window
    {0, 17, 96, 29},    // 5 door
};

constexpr Region kManifestGoods[kGoodsCount] = {
    {102, 21, 108, 30},  // Tea
    {84, 21, 90, 33},    // Silk
    {54, 21, 72, 30},    // Muskets
    {120, 27, 138, 33},  // Medicine
    {54, 51, 72, 60},    // Cocoa
    {132, 42, 138, 48},  // Wool
    {96, 33, 108, 36},   // Tobacco
    {60, 42, 72, 48},    // Rum
};

TEST(PortRegionsLiteralTest, EveryThingInTheStoreEndsAtItsNumbers) {
  regionedges::expectTableMatches(kStoreThings, kStoreRegions, kStoreRegionCount, "store thing");
}

TEST(PortRegionsLiteralTest, EveryGoodOnTheManifestEndsAtItsNumbers) {
  regionedges::expectTableMatches(kManifestGoods, kManifestRegions, kGoodsCount, "good");
}

}  // namespace
