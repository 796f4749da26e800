// What a player who cannot see the screen is told: each dialog's words and
// buttons when it opens, and the name of the thing the arrow comes onto, from
// the names that stand beside each screen's regions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "battle/guns.h"
#include "battle/state.h"
#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/regions.h"
#include "dialog/texts.h"
#include "machine/narration.h"
#include "port/store.h"
#include "port/trader.h"
#include "tests/support/dialog_fixture.h"
#include "world/chart.h"
#include "world/islands.h"
#include "world/travel.h"

namespace {

struct Told {
  platform::NarrationKind kind;
  std::string text;
};
std::vector<Told> told;
void keep(platform::NarrationKind kind, const char* text) { told.push_back({kind, text}); }

std::vector<std::string> toldOf(platform::NarrationKind kind) {
  std::vector<std::string> out;
  for (const Told& t : told) {
    if (t.kind == kind) out.push_back(t.text);
  }
  return out;
}

class NarrationTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    told.clear();
    platform::setNarrationSink(keep);
  }
  void TearDown() override {
    platform::setNarrationSink(nullptr);
    Fixture::TearDown();
  }
};

void feed(const std::string& lines) { platform::headless::loadScriptText(lines + "wait 500\n"); }

// ---------------------------------------------------------------------------
// The dialogs.

TEST_F(NarrationTest, ADialogIsToldWithItsWordsAndButtonsWhenItOpens) {
  useDevice(&pointer.useKeypad);
  feed("key kp5\n");
  showDialog<Dialog::sailingTime>(5);
  feed("key kp5\n");
  showDialog<Dialog::news>("The Silk sells best in Tunis.");
  feed("key kp5\n");
  showDialog<Dialog::cargoOrder>(3, "Silk", 17, int32_t(7000), "buy", 5);
  std::vector<std::string> dialogs = toldOf(platform::NarrationKind::shown);
  ASSERT_EQ(dialogs.size(), 3u);
  // The message's line breaks and runs of spaces are single spaces.
  std::string news = "Well this is what I heard Captain: The Silk sells best in Tunis. Button: Continue!";
  EXPECT_EQ(dialogs[1], news);
  EXPECT_NE(dialogs[0].find("There be a 5 day sail to this port!"), std::string::npos) << dialogs[0];
  EXPECT_EQ(dialogs[0].substr(dialogs[0].size() - 19), " Buttons: Aye, Nay.") << dialogs[0];
  EXPECT_NE(dialogs[2].find("supply of Silk in the hold with room for 17 more"), std::string::npos) << dialogs[2];
  EXPECT_NE(dialogs[2].find("Buttons: -10, -1, CLOSE, +1, +10."), std::string::npos) << dialogs[2];
}

// Every dialog of the table without arguments: its whole message, word for
// word, and every label of its button row, in order.
TEST_F(NarrationTest, EveryDialogsMessageAndButtonsAreInWhatIsTold) {
  useDevice(&pointer.useKeypad);
  int shown = 0;
  for (int n = 0; n < kDialogCount; ++n) {
    DialogArgKind kinds[kMaxDialogArgs];
    if (messageConversions(dialogMessage(n), kinds, kMaxDialogArgs) != 0) continue;
    told.clear();
    feed("key kp5\n");
    showDialogWith(Dialog(n), nullptr, 0);
    std::vector<std::string> dialogs = toldOf(platform::NarrationKind::shown);
    ASSERT_EQ(dialogs.size(), 1u) << "dialog " << n;
    const std::string& text = dialogs[0];
    size_t at = 0;
    std::string words = std::string(dialogMessage(n)) + " " + dialogButtons(n);
    for (size_t i = 0; i < words.size();) {
      while (i < words.size() && (words[i] == ' ' || words[i] == '\n')) ++i;
      size_t end = i;
      while (end < words.size() && words[end] != ' ' && words[end] != '\n') ++end;
      if (end == i) break;
      std::string word = words.substr(i, end - i);
      size_t found = text.find(word, at);
      ASSERT_NE(found, std::string::npos) << "dialog " << n << ": \"" << word << "\" in " << text;
      at = found + word.size();
      i = end;
    }
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find("  "), std::string::npos) << text;
    ++shown;
  }
  EXPECT_GT(shown, 20);
}

TEST_F(NarrationTest, TheButtonUnderTheArrowIsToldAsTheArrowComesOntoIt) {
  useDevice(&pointer.useKeypad);
  // From "Aye" (14-23) over the gap to "Nay" (36-45) and back onto "Aye".
  feed(
      "wait 3\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nwait 3\n"
      "key kp4\nkey kp4\nkey kp4\nkey kp4\nkey kp4\nkey kp4\nkey kp4\nkey kp4\nwait 3\nkey kp5\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);
  std::vector<std::string> names = toldOf(platform::NarrationKind::pointedAt);
  EXPECT_EQ(names, (std::vector<std::string>{"Aye", "Nay", "Aye"}));
  // Told in order: the dialog first, then where the arrow is.
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].kind, platform::NarrationKind::shown);
}

// Telling is output only: the same answers, the same pointer, the same clock
// with the narration on and off.
TEST_F(NarrationTest, TellingChangesNothingTheGameSees) {
  auto run = [this](bool narrated) {
    Fixture::SetUp();  // the machine and the game as at the start again
    useDevice(&pointer.useKeypad);
    platform::setNarrationSink(narrated ? keep : nullptr);
    feed("key kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp6\nkey kp5\n");
    uint64_t start = platform::elapsedClocks();
    int16_t answer = showDialog<Dialog::sailingTime>(5);
    return std::vector<long long>{answer, pointer.pointerX, pointer.pointerY,
                                  (long long)(platform::elapsedClocks() - start)};
  };
  std::vector<long long> quiet = run(false);
  std::vector<long long> quietAgain = run(false);
  EXPECT_EQ(quiet, quietAgain);
  std::vector<long long> told = run(true);
  EXPECT_EQ(quiet, told);
}

// ---------------------------------------------------------------------------
// The text with no box: the console's passages, the prompts, a line typed.

TEST_F(NarrationTest, TheConsolesPassageIsToldWholeAtThePumpAndBeforeWhatFollows) {
  platform::setCursor(0, 0);
  // A row filled to its end breaks between words; a backspace takes its letter back.
  platform::consoleWrite((std::string(32, 'x') + " ransom,").c_str());
  platform::consoleWrite("RADIRARODUD\nthe  pirat\b\b\b\b\bPIRATE\n");
  EXPECT_TRUE(told.empty()) << "a passage is told once the game stops printing";
  platform::pump();
  platform::pump();
  platform::consoleWrite("Hit a key when you are\nready!\n");
  platform::narrateText("  *  Top   Ten \x01 ");  // drawn straight: its spaces and glyphs made single spaces
  platform::consoleWrite("\n \n");                // nothing but space: nothing told
  platform::pump();
  std::vector<std::string> written = toldOf(platform::NarrationKind::written);
  EXPECT_EQ(written, (std::vector<std::string>{std::string(32, 'x') + " ransom, RADIRARODUD the PIRATE",
                                               "Hit a key when you are ready!", "* Top Ten"}));
  EXPECT_EQ(told.size(), written.size());
}

TEST_F(NarrationTest, ALineReadIsToldAsItIsTypedAndItsEchoIsNotGathered) {
  platform::setCursor(0, 0);
  platform::consoleWrite("What are ye called?");  // the prompt, told as the reading starts
  feed("type Ab\nkey backspace\nkey c\nkey space\nkey d\nkey enter\n");
  char line[17];
  platform::consoleReadLine(line, sizeof line);
  EXPECT_STREQ(line, "Ac d");
  platform::pump();
  EXPECT_EQ(toldOf(platform::NarrationKind::written),
            (std::vector<std::string>{"What are ye called?", "A", "Ab", "A", "Ac", "Ac", "Ac d"}));
}

// The device menu at the start, its console question for the joystick, the
// answers typed, and the keypad's advice with its "Hit a key": each told, in
// the order shown, and the course the same with the telling off.
TEST_F(NarrationTest, TheDeviceMenuAndItsQuestionsAreToldAndChangeNothing) {
  auto run = [this](bool narrated) {
    Fixture::SetUp();
    told.clear();
    platform::setNarrationSink(narrated ? keep : nullptr);
    pointer.deviceChosen = 0;
    feed("type 2\nkey enter\ntype no\nkey enter\ntype 1\nkey enter\nkey space\n");
    uint64_t start = platform::elapsedClocks();
    pollPointer(0, 0);
    std::vector<uint8_t> screen(platform::screen, platform::screen + platform::kScreenBytes);
    return std::tuple{pointer.useKeypad, pointer.useMouse, platform::elapsedClocks() - start, screen};
  };
  auto quiet = run(false);
  EXPECT_TRUE(told.empty());
  auto heard = run(true);
  EXPECT_EQ(quiet, heard);
  EXPECT_EQ(std::get<0>(heard), 1);
  std::vector<std::string> menu = {"* Pointing device Selection Menu *",
                                   "Version 1.1",
                                   "1) Keyboard cursor keys",
                                   "2) Joystick",
                                   "3) Mouse",
                                   "Selection?"};
  std::vector<std::string> wanted = menu;
  for (const char* line : {"2", "Do you have and want to use a joystick?", "n", "no"}) wanted.push_back(line);
  wanted.insert(wanted.end(), menu.begin(), menu.end());
  for (const char* line : {"1",
                           "To use the keyboard to move the cursor simply use the numeric keypad! Use the 5 key to "
                           "emulate a button press!",
                           "Hit a key to continue."}) {
    wanted.push_back(line);
  }
  EXPECT_EQ(toldOf(platform::NarrationKind::written), wanted);
}

// ---------------------------------------------------------------------------
// The names beside the regions.

struct Table {
  const char* screen;
  const Region* regions;
  int16_t count;
  platform::ArrowNamer namer;
};

const char* storeName() { return nameUnderArrow(kStoreRegions, kStoreRegionNames, kStoreRegionCount); }
const char* bootyName() { return nameUnderArrow(kBootyRegions, kBootyRegionNames, kBootyRegionCount); }
const char* mapName() { return nameUnderArrow(treasureSpots, kTreasureSpotNames, kTreasureSpotCount); }

const std::vector<Table>& tables() {
  static const std::vector<Table> all = {
      {"store", kStoreRegions, kStoreRegionCount, storeName},
      {"manifest", kManifestRegions, kGoodsCount, manifestArrowName},
      {"chart", kChartRegions, kChartRegionCount, chartArrowName},
      {"booty", kBootyRegions, kBootyRegionCount, bootyName},
      {"map", treasureSpots, kTreasureSpotCount, mapName},
  };
  return all;
}

void pointAt(int16_t x, int16_t y) {
  pointer.pointerX = x;
  pointer.pointerY = y;
}

// Every region of every screen has a name at each of its corners, the one a
// press there picks, and two regions apart have names apart.
TEST_F(NarrationTest, EveryRegionOfEachScreenHasItsOwnName) {
  for (const Table& t : tables()) {
    std::vector<std::string> names;
    for (int16_t i = 0; i < t.count; ++i) {
      const Region& r = t.regions[i];
      for (auto [x, y] : {std::pair{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}}) {
        pointAt(x, y);
        std::string name = t.namer();
        EXPECT_FALSE(name.empty()) << t.screen << " region " << i << " at " << x << ", " << y;
      }
      pointAt(r.left, r.top);
      if (hitRegion(t.regions, t.count) == i) names.push_back(t.namer());
    }
    for (size_t a = 0; a < names.size(); ++a) {
      for (size_t b = a + 1; b < names.size(); ++b) EXPECT_NE(names[a], names[b]) << t.screen;
    }
    pointAt(-5, -5);  // on none
    EXPECT_STREQ(t.namer(), "") << t.screen;
  }
}

TEST_F(NarrationTest, TheGamesOwnWordsNameThePlacesAndTheGoods) {
  pointAt(kChartRegions[4].left, kChartRegions[4].top);
  EXPECT_STREQ(chartArrowName(), "Casablanca");
  pointAt(kChartRegions[0].left, kChartRegions[0].top);
  EXPECT_STREQ(chartArrowName(), "Azores");
  pointAt(kManifestRegions[1].left, kManifestRegions[1].top);
  EXPECT_STREQ(manifestArrowName(), "Silk");
  pointAt(kStoreRegions[5].left, kStoreRegions[5].top);
  EXPECT_STREQ(storeName(), "door");
  pointAt(kStoreRegions[0].right, kStoreRegions[0].bottom);
  EXPECT_STREQ(storeName(), "crew");
}

// The battle screen: in every step of play every control and thing has a
// name, and where two overlap the one a press acts on in that step is told.
TEST_F(NarrationTest, EveryControlOfTheBattleHasANameInEveryStep) {
  using namespace battleRegions;
  std::vector<std::pair<Region, std::string>> panel = {
      {loadButton, "load"},       {elevationUp, "elevation up"}, {elevationDown, "elevation down"},
      {fireButton, "fire"},       {moveLeftA, "walk left"},      {moveLeftB, "walk left"},
      {moveRightA, "walk right"}, {moveRightB, "walk right"},    {cancelButton, "stop"},
  };
  for (int16_t gun = 1; gun <= 15; ++gun) panel.push_back({gunRegion(gun), "gun " + std::to_string(gun) + ", empty"});
  battle.battleKind = 57;
  for (int16_t step : {0, 2, 4, 5, 6, 7, 8, 9, 10}) {
    battle.loadMode = step;
    for (auto& [region, name] : panel) {
      pointAt(region.left, region.top);
      // The cannon reaches down over the panel: a press there in its steps is the cannon.
      bool cannon = (step == 4 || step == 6 || step == 8 || step == 10) && pointInRegion(cannonRegion);
      EXPECT_EQ(battleArrowName(), cannon ? "cannon" : name) << "step " << step;
    }
    pointAt(exitButton.left, exitButton.top);
    EXPECT_STREQ(battleArrowName(), "escape");
  }
  // The deck, in reach while loading; the keg and the bucket share a corner.
  struct Case {
    int16_t step;
    Region region;
    const char* name;
  };
  for (const Case& c :
       {Case{2, drillStart, "sponge bucket"}, Case{4, cannonRegion, "cannon"}, Case{5, stationA, "powder keg"},
        Case{7, stationB, "pile of shot"}, Case{9, stationC, "rammer"}, Case{2, stationA, "powder keg"},
        Case{4, stationC, "rammer"}, Case{10, drillStart, "sponge bucket"}}) {
    battle.loadMode = c.step;
    pointAt(c.region.right, c.region.bottom);
    EXPECT_STREQ(battleArrowName(), c.name) << "step " << c.step;
  }
  pointAt(stationA.left, drillStart.top);  // inside both the keg and the bucket
  ASSERT_TRUE(pointInRegion(drillStart));
  battle.loadMode = 5;
  EXPECT_STREQ(battleArrowName(), "powder keg");
  battle.loadMode = 2;
  EXPECT_STREQ(battleArrowName(), "sponge bucket");
  // A gun's state is part of its name; the exit's word follows the passage.
  voyage.gunState[3] = kGunLoaded;
  voyage.gunState[4] = kGunDestroyed;
  pointAt(gunRegion(3).left, gunRegion(3).top);
  EXPECT_STREQ(battleArrowName(), "gun 3, loaded");
  pointAt(gunRegion(4).left, gunRegion(4).top);
  EXPECT_STREQ(battleArrowName(), "gun 4, destroyed");
  battle.loadMode = 0;
  pointAt(exitButton.left, exitButton.top);
  battle.battleKind = 20;
  EXPECT_STREQ(battleArrowName(), "onward");
  battle.battleKind = 40;
  EXPECT_STREQ(battleArrowName(), "volley");
  // Out of the loading, the deck has no names.
  pointAt(40, 170);  // between the elevation's arrows
  EXPECT_STREQ(battleArrowName(), "");
}

// ---------------------------------------------------------------------------
// The machine's side: what changes is told, a hidden arrow holds.

TEST_F(NarrationTest, OnlyAChangeOfNameIsToldAndAHiddenArrowTellsNothing) {
  showPointer(kStoreRegions[5].left, kStoreRegions[5].top);
  {
    ArrowNaming naming(storeName);
    platform::narrateArrow();
    platform::narrateArrow();  // no change
    hidePointer();
    pointer.pointerX = kStoreRegions[0].left;
    pointer.pointerY = kStoreRegions[0].top;
    platform::narrateArrow();  // hidden: nothing new
    showPointer(kStoreRegions[0].left, kStoreRegions[0].top);
    platform::narrateArrow();
    hidePointer();
    showPointer(40, 170);  // on nothing
    platform::narrateArrow();
    showPointer(kStoreRegions[0].left, kStoreRegions[0].top);
    platform::narrateArrow();  // back on the crew: told again
    {
      ArrowNaming dialogOver(bootyName);  // names nothing here
      platform::narrateArrow();
    }
    platform::narrateArrow();  // the store's names are back
  }
  platform::narrateArrow();  // no screen names anything
  EXPECT_EQ(toldOf(platform::NarrationKind::pointedAt), (std::vector<std::string>{"door", "crew", "crew", "crew"}));
  EXPECT_EQ(platform::arrowNamer(), nullptr);
}

}  // namespace
