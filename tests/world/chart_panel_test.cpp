// The status panel under the sea chart: five framed rows from the game state,
// exact to the character, and rows whose values outgrow their columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/world/travel_fixture.h"
#include "world/chart.h"

namespace {

// The character codes of a text row as drawn on the screen.
std::string drawnRow(int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) text += char(dialogtest::cellCode(row, column));
  return text;
}

struct PanelCase {
  const char* name;
  int16_t day, port, men, food;
  int32_t gold;
  int16_t shot;
  std::string rows[5];
};

const std::string kTopRule = " \xDA" + std::string(36, '\xC4') + "\xBF";
const std::string kBottomRule = " \xC0" + std::string(36, '\xC4') + "\xD9";

const PanelCase kPanelCases[] = {
    {"day5Casablanca",
     5,
     4,
     32,
     224,
     5000,
     45,
     {kTopRule, "\xDA\xD9   Day:  5  Port: Casablanca        \xC0\xBF",
      "\xB3    Men: 32  Food: 224  Gold:  5000   \xB3", "\xC0\xBF      Cannonball & Powder: 45       \xDA\xD9",
      kBottomRule}},
    {"gold50000",
     5,
     4,
     32,
     224,
     50000,
     45,
     {kTopRule, "\xDA\xD9   Day:  5  Port: Casablanca        \xC0\xBF",
      "\xB3    Men: 32  Food: 224  Gold: 50000   \xB3", "\xC0\xBF      Cannonball & Powder: 45       \xDA\xD9",
      kBottomRule}},
    {"longestNameAndSmallValues",
     12,
     2,
     16,
     0,
     0,
     0,
     {kTopRule, "\xDA\xD9   Day: 12  Port: Canary Islands    \xC0\xBF",
      "\xB3    Men: 16  Food:   0  Gold:     0   \xB3", "\xC0\xBF      Cannonball & Powder:  0       \xDA\xD9",
      kBottomRule}},
    // Wider values push the row on; the cells past column 39 are not drawn and
    // the next row does not move.
    {"wideValuesDoNotWrap",
     123,
     10,
     150,
     -40,
     1234567,
     100,
     {kTopRule, "\xDA\xD9   Day: 123  Port: Tobruk            \xC0", "\xB3    Men: 150  Food: -40  Gold: 1234567 ",
      "\xC0\xBF      Cannonball & Powder: 100       \xDA", kBottomRule}},
};

class PanelTest : public traveltest::Fixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, RowsAreFramedAndFormattedExactly) {
  const PanelCase& c = GetParam();
  dialogtest::fillScreen(7);  // a picture under the panel
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  voyage.day = c.day;
  voyage.port = c.port;
  voyage.men = c.men;
  voyage.food = c.food;
  voyage.gold = c.gold;
  voyage.shot = c.shot;

  drawStatusPanel();

  for (int i = 0; i < 5; ++i) {
    int columns = int(c.rows[i].size());
    EXPECT_EQ(drawnRow(20 + i, columns), c.rows[i]) << "row " << 20 + i;
  }
  // The top and bottom rows are 39 characters: their last cell keeps the picture.
  for (int row : {20, 24}) {
    for (int line = 8 * row; line < 8 * row + 8; ++line) {
      for (int byte : {78, 79}) {
        int offset = screenOffset(line, byte);
        ASSERT_EQ(platform::screen[offset], before[offset]) << "row " << row << " line " << line;
      }
    }
  }
  // Nothing above the panel was touched.
  for (int line = 0; line < 160; ++line) {
    for (int byte = 0; byte < 80; ++byte) {
      int offset = screenOffset(line, byte);
      ASSERT_EQ(platform::screen[offset], before[offset]) << "line " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelTest, ::testing::ValuesIn(kPanelCases),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

}  // namespace
