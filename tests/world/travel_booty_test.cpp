// The booty of a sunk enemy: the booty screen between the encounter and the
// rest of the leg, her gold (4000 to 4999) or her log (two rumours, the newer
// first), presses beside both, and a break on the booty screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/regions.h"
#include "tests/support/paths.h"
#include "tests/world/travel_fixture.h"

namespace {

using flowtest::RandomModel;
using namespace traveltest;

// Whether the screen holds the picture last loaded (the booty's), the pointer
// aside: the picture drawn again on a cleared screen, compared line by line
// outside the arrow's lines, and the screen as it was put back.
int bootyLooks = 0;
void lookAtBooty(const std::string&) {
  std::vector<uint8_t> shown(platform::screen, platform::screen + platform::kScreenBytes);
  clearScreen(0);
  showPicture(picdraw.pictureBuffer);
  bool same = true;
  for (int line = 0; line < 200; ++line) {
    if (line >= pointer.pointerY && line < pointer.pointerY + 12) continue;
    int offset = screenOffset(line, 0);
    same = same && std::memcmp(platform::screen + offset, shown.data() + offset, 80) == 0;
  }
  std::memcpy(platform::screen, shown.data(), shown.size());
  if (same) ++bootyLooks;
}

class BootyTest : public traveltest::Fixture {
 protected:
  void SetUp() override {
    traveltest::Fixture::SetUp();
    standIn.outcomes = {won};
    // Tobruk: the pointer ends on the chart at column 54, line 66, which the
    // booty screen keeps: on the log.
    pointer.pointerX = 54;
    pointer.pointerY = 66;
  }
  // The chart's dialog, the pick, Aye, and then the booty screen's keys.
  static void sailToTobrukThen(const std::string& bootyKeys) {
    platform::headless::loadScriptText(kSettle + kPress + kPress + kAye + "capture\n" + bootyKeys);
    voyageStep();
  }
};

TEST_F(BootyTest, RegionsSplitTheRightOfTheScreenIntoLogAndGold) {
  const struct {
    int16_t x, y, choice;
  } cases[] = {
      {41, 0, kBootyLog}, {77, 92, kBootyLog}, {60, 50, kBootyLog}, {41, 96, kBootyGold}, {77, 188, kBootyGold},
      {40, 50, -1},       {40, 150, -1},       {60, 94, -1},        {0, 0, -1},
  };
  for (const auto& c : cases) {
    pointer.pointerX = c.x;
    pointer.pointerY = c.y;
    EXPECT_EQ(hitRegion(kBootyRegions, kBootyRegionCount), c.choice) << c.x << "," << c.y;
  }
}

// The pointer comes onto the booty screen where the chart left it, on Tobruk's
// strip; a few steps down cross from the log to the gold between lines 92 and 96.
TEST_F(BootyTest, LineNinetyIsTheLogAndLineNinetySixTheGold) {
  pointer.pointerY = 84;
  sailToTobrukThen(moveBy(0, 6) + kNote + kPress + kMessage + kPress);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].pointerY, 90);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Log entries", 0), 0u) << messages[0];

  newVoyage();
  standIn = traveltest::BattleStandIn{};
  standIn.outcomes = {won};
  notes.clear();
  messages.clear();
  pointer.pointerX = 54;
  pointer.pointerY = 84;
  sailToTobrukThen(moveBy(0, 12) + kNote + kPress + kMessage + kPress);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].pointerY, 96);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(contains(messages[0], "pieces of GOLD!")) << messages[0];
}

TEST_F(BootyTest, GoldIsFourThousandAndTheDrawAndTheLegEndsWithAQuietPassage) {
  sailToTobrukThen(moveBy(0, 36) + kPress + kMessage + kPress);  // down to the gold
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_FALSE(contains(screens[0], "Captain")) << screens[0];  // the booty screen waits, no dialog
  RandomModel model(standIn.randomAtWin);
  int amount = 4000 + model.draw() % 1000;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Captain, Mighty fine choice there, ye found " + std::to_string(amount) + " pieces of GOLD!");
  EXPECT_EQ(voyage.gold, 5000 + amount);
  EXPECT_EQ(randomState(), model.state);  // one draw, nothing else

  // The battle screen twice on this leg: the encounter from the chart, the
  // rest of the passage from the booty screen.
  ASSERT_EQ(standIn.passages.size(), 2u);
  EXPECT_EQ(standIn.passages[0].kind, kEncounterBattle);
  EXPECT_EQ(standIn.passages[0].screenFirstByte, flowtest::kChartFill);
  EXPECT_EQ(standIn.passages[1].kind, kQuietPassage);
  EXPECT_EQ(standIn.passages[1].screenFirstByte, flowtest::kBootyFill);
  EXPECT_EQ(standIn.passages[1].port, 10);  // arrived before the rest of the leg
  EXPECT_EQ(voyage.port, 10);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(voyage.day, 7);
  EXPECT_EQ(voyage.food, 32);
  EXPECT_EQ(quitFlag, 0);
}

TEST_F(BootyTest, GoldStaysWithinFourThousandToFourThousandNineHundredNinetyNine) {
  int lowest = 5000, highest = 3999;
  for (uint32_t clock = 0; clock < 30; ++clock) {
    timer.clockTicks = clock * 977;
    newVoyage();
    standIn = traveltest::BattleStandIn{};
    standIn.outcomes = {won};
    pointer.pointerX = 54;
    pointer.pointerY = 66;
    sailToTobrukThen(moveBy(0, 36) + kPress + kPress);
    int amount = voyage.gold - 5000;
    ASSERT_GE(amount, 4000) << "clock " << clock;
    ASSERT_LE(amount, 4999) << "clock " << clock;
    lowest = std::min(lowest, amount);
    highest = std::max(highest, amount);
  }
  EXPECT_LT(lowest, highest);
}

TEST_F(BootyTest, LogReadsTwoRumoursTheSecondFirst) {
  sailToTobrukThen(kPress + kMessage + kPress);
  // The rumours the game made, made again from the same generator and memory.
  seedRandom(standIn.randomAtWin);
  market.lastRumour = standIn.lastRumourAtWin;
  std::string first = makeRumour();
  std::string second = makeRumour();
  ASSERT_NE(first, second);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], traveltest::squeezed("Log entries read as follows: " + second + " And also: " + first));
  EXPECT_EQ(voyage.gold, 5000);
  ASSERT_EQ(standIn.passages.size(), 2u);
  EXPECT_EQ(standIn.passages[1].kind, kQuietPassage);
  EXPECT_EQ(voyage.port, 10);
}

TEST_F(BootyTest, PressBesideBothPicturesKeepsWaiting) {
  // Left of the pictures (column 36), then back onto the log.
  sailToTobrukThen(kNote + moveBy(-18, 0) + kPress + kNote + kCapture + moveBy(6, 0) + kPress + kMessage + kPress);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_FALSE(notes[0].buzzed);
  EXPECT_TRUE(notes[1].buzzed);
  EXPECT_EQ(notes[1].pointerX, 36);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_FALSE(contains(screens[1], "Captain")) << screens[1];  // no answer yet
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Log entries read as follows:", 0), 0u) << messages[0];
  EXPECT_EQ(voyage.gold, 5000);
}

TEST_F(BootyTest, BootyScreenLetsThePointerReachTheWholeScreen) {
  sailToTobrukThen(moveBy(-60, -72) + kNote + moveBy(90, 210) + kNote + "ctrlbreak\n");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].pointerX, 0);
  EXPECT_EQ(notes[0].pointerY, 0);
  EXPECT_EQ(notes[1].pointerX, 77);
  EXPECT_EQ(notes[1].pointerY, 188);
}

TEST_F(BootyTest, BreakOnTheBootyScreenTakesNothingAndTheLegStillEnds) {
  sailToTobrukThen("ctrlbreak\n");
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(standIn.passages.size(), 2u);
  EXPECT_EQ(standIn.passages[1].kind, kQuietPassage);
  EXPECT_EQ(standIn.passages[1].quitFlagThen, 1);
  EXPECT_EQ(voyage.port, 10);
  EXPECT_EQ(voyage.gameStatus, underWay);
}

// The booty screen with the game's own art, as the build made it: pictures to
// look at, with the pointer on the log, on the gold, and the gold's dialog.
TEST_F(BootyTest, ScreenshotsOfTheBootyScreenWithTheGameData) {
  ASSERT_TRUE(std::filesystem::exists(testpaths::pakFile("booty.pak")) &&
              std::filesystem::exists(testpaths::pakFile("fastfont.fnt")))
      << "no pak/ beside the tests";
  ASSERT_EQ(picdraw.cacheCount, 0);  // nothing of the test's own pictures loaded yet
  platform::setDataDirectory(testpaths::dataDirectory().c_str());
  fastfont.fastFontLoaded = false;  // the game's own font
  const std::filesystem::path shots = testpaths::scratchDirectory("booty");
  auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\n"; };
  platform::headless::addScriptCommand("look", lookAtBooty);
  sailToTobrukThen(kSettle + "look\n" + shot("booty_log.png") + moveBy(0, 36) + kSettle + shot("booty_gold.png") +
                   kPress + shot("booty_gold_dialog.png") + kMessage + kPress);
  for (const char* name : {"booty_log.png", "booty_gold.png", "booty_gold_dialog.png"}) {
    EXPECT_TRUE(std::filesystem::exists(shots / name)) << name;
  }
  // The booty picture was up, not the chart, when the pointer waited on it.
  EXPECT_EQ(bootyLooks, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(contains(messages[0], std::to_string(voyage.gold - 5000) + " pieces of GOLD!")) << messages[0];
}

}  // namespace
