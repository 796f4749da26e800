// The chart's eleven places hold exactly their numbers: a press on each edge
// picks the place, one step beyond it does not.
#include <gtest/gtest.h>

#include "tests/support/region_edges.h"
#include "world/chart.h"

namespace {

// Top, left, bottom, right, edges included: the islands are areas, each port a
// single byte column and a strip of lines.
constexpr Region kPlaces[kChartRegionCount] = {
    {6, 3, 24, 21},     // 0 Azores
    {36, 6, 54, 21},    // 1 Madiera
    {60, 3, 84, 18},    // 2 Canary Islands
    {114, 6, 138, 18},  // 3 Cape Verde
    {36, 27, 96, 30},   // 4 Casablanca
    {30, 33, 78, 33},   // 5 Tangier
    {30, 36, 72, 36},   // 6 Algiers
    {30, 39, 66, 39},   // 7 Tunis
    {42, 45, 90, 45},   // 8 Tripoli
    {48, 51, 96, 51},   // 9 Benghazi
    {48, 54, 84, 54},   // 10 Tobruk
};

TEST(ChartRegionsTest, EveryPlaceEndsAtItsNumbers) {
  regionedges::expectTableMatches(kPlaces, kChartRegions, kChartRegionCount, "place");
}

}  // namespace
