// The port's purse: the gold check, in 32 bits, and its dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/purse.h"
#include "tests/support/dialog_fixture.h"

namespace {

class PurseTest : public dialogtest::Fixture {};

TEST_F(PurseTest, PriceEqualToTheGoldIsAffordableAndOneMoreShowsTheCreditDialog) {
  voyage.gold = 70000;  // beyond 16 bits: the check is at 32
  std::memset(platform::screen, 0, platform::kScreenBytes);
  EXPECT_EQ(canAfford(70000), 1);
  EXPECT_EQ(dialogtest::rowText(7), std::string(40, ' '));  // no dialog
  EXPECT_EQ(canAfford(-5), 1);
  dialog.dialogSavesScreen = 0;
  quitFlag = 1;  // answers the dialog at once
  EXPECT_EQ(canAfford(70001), 0);
  EXPECT_EQ(dialogtest::messageLine(7), "Captain my dear and oldest friend,");
  EXPECT_EQ(dialogtest::messageLine(8), " As trustworthy as ye look, I");
}

}  // namespace
