// The help (F1): its pages as compiled in, which screen the game's state
// tells, the drill's next click, and the pages drawn onto a copy of the
// screen in the game's own font.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "battle/guns.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "help/game_view.h"
#include "help/help_texts.h"
#include "help/pages.h"
#include "help/paint.h"
#include "help/sheets.h"
#include "machine/bios_font.h"
#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"
#include "world/passage.h"
#include "world/travel.h"

namespace {

using assets_test::AssetsTest;
using platform::PauseKind;

// Kept by hand: a screen added to HelpScreen must be added here too, or
// EveryScreenHasItsPagesAndEndsWithTheKeys passes without looking for its pages.
constexpr HelpScreen kEveryScreen[] = {
    HelpScreen::deviceMenu, HelpScreen::start, HelpScreen::chart,  HelpScreen::trader,     HelpScreen::manifest,
    HelpScreen::store,      HelpScreen::yard,  HelpScreen::battle, HelpScreen::finalFight, HelpScreen::booty,
    HelpScreen::lagoon,     HelpScreen::map,   HelpScreen::ransom, HelpScreen::scores,
};

GameView pictureView(const char* picture, int16_t status = underWay) {
  GameView view;
  view.pictureShown = true;
  view.picture = picture;
  view.gameStatus = status;
  return view;
}

// The picture is the sea for each kind of battle, so the kind has to decide the screen: 40 is told
// as the final fight, 57 and 20 as the ordinary battle.
GameView battleView(int16_t kind, int16_t loadMode = 0, bool marked = false) {
  GameView view = pictureView("sea");
  view.inBattle = true;
  view.battleKind = kind;
  view.loadMode = loadMode;
  view.gunMarked = marked;
  return view;
}

TEST(HelpPages, EveryPageFitsItsBoxInPlainText) {
  ASSERT_GT(kHelpTextCount, 0);
  for (int i = 0; i < kHelpTextCount; ++i) {
    std::string name = kHelpTexts[i].name;
    const std::vector<HelpPage>& pages = helpFile(name);
    EXPECT_FALSE(pages.empty()) << name;
    // The drill has a limit of its own, because its box shares the screen with the framed place on
    // the deck and must not cover it.
    size_t mostLines = name == "drill" ? kDrillPageLines : kHelpPageLines;
    for (const HelpPage& page : pages) {
      EXPECT_FALSE(page.title.empty()) << name;
      EXPECT_LE(page.title.size(), size_t(kHelpLineWidth)) << name << ": " << page.title;
      EXPECT_LE(page.lines.size(), mostLines) << name << ": " << page.title;
      for (const std::string& line : page.lines) {
        EXPECT_LE(line.size(), size_t(kHelpLineWidth)) << name << ": " << line;
        for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << name << ": " << line;
      }
    }
  }
}

TEST(HelpPages, TheTextIsReadAsWrittenWithoutCommentsOrBlankEnds) {
  // The sample holds the rules together: a # line is dropped, = starts a page, blank lines go at
  // both ends of a page but stay between lines, leading spaces are kept, and trailing spaces and
  // carriage returns are cut.
  std::vector<HelpPage> pages = parseHelpText("# a comment\n= ONE\n\nfirst\n\n  second\n\n= TWO  \r\nthird\r\n");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].title, "ONE");
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"first", "", "  second"}));
  EXPECT_EQ(pages[1].title, "TWO");
  EXPECT_EQ(pages[1].lines, (std::vector<std::string>{"third"}));
}

TEST(HelpPages, EveryScreenHasItsPagesAndEndsWithTheKeys) {
  for (HelpScreen screen : kEveryScreen) {
    EXPECT_FALSE(helpFile(helpFileOf(screen)).empty()) << helpFileOf(screen);
  }
  std::vector<HelpSheet> sheets = helpSheets(pictureView("africa"));
  ASSERT_GE(sheets.size(), 2u);
  EXPECT_EQ(sheets.front().page->title, "THE SEA CHART");
  EXPECT_EQ(sheets.back().page->title, "THE KEYS");
  // The final fight is told first, then the battle screen.
  sheets = helpSheets(battleView(40));
  ASSERT_GE(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].page->title, "THE FINAL FIGHT");
  EXPECT_EQ(sheets[1].page->title, "THE BATTLE SCREEN");
}

// The chart's page of sailing days against the game's own table.
TEST(HelpPages, TheSailingDaysAreTheGames) {
  const HelpPage* days = nullptr;
  for (const HelpPage& page : helpFile("chart")) {
    if (page.title == "SAILING DAYS") days = &page;
  }
  ASSERT_NE(days, nullptr);
  ASSERT_GE(days->lines.size(), 12u);
  for (int16_t from = 0; from < kPlaceCount; ++from) {
    std::istringstream row(days->lines[size_t(1 + from)]);
    std::string label;
    row >> label;
    for (int16_t to = 0; to < kPlaceCount; ++to) {
      std::string cell;
      row >> cell;
      // sailingDays() takes no arguments and reads the passage from voyage, so both ends are set
      // before each comparison.
      voyage.port = from;
      voyage.destination = to;
      EXPECT_EQ(cell, from == to ? "-" : std::to_string(sailingDays())) << label << " to place " << to;
    }
  }
}

TEST(HelpScreens, TheScreenIsToldFromTheGamesState) {
  GameView menu;  // nothing shown yet
  GameView scoreWords = pictureView("africa");
  scoreWords.endOfVoyageWords = true;
  struct Case {
    GameView view;
    HelpScreen screen;
  };
  // The picture alone does not settle the screen. sea means the battle while under way but the
  // booty once won, ransom and africa turn into the scores when the voyage has ended, and the
  // words of the score screen outweigh the chart. A picture with an empty name counts as the
  // start.
  const Case cases[] = {
      {menu, HelpScreen::deviceMenu},
      {pictureView("logo"), HelpScreen::start},
      {pictureView("title"), HelpScreen::start},
      {pictureView("africa"), HelpScreen::chart},
      {pictureView("trader"), HelpScreen::trader},
      {pictureView("manifest"), HelpScreen::manifest},
      {pictureView("genstore"), HelpScreen::store},
      {pictureView("repair"), HelpScreen::yard},
      {battleView(57), HelpScreen::battle},
      {battleView(20), HelpScreen::battle},
      {battleView(40), HelpScreen::finalFight},
      {pictureView("sea"), HelpScreen::battle},      // a dialog after the battle
      {pictureView("sea", won), HelpScreen::booty},  // "Are ye ready to board her?"
      {pictureView("booty"), HelpScreen::booty},
      {pictureView("lagoon"), HelpScreen::lagoon},
      {pictureView("map"), HelpScreen::map},
      {pictureView("ransom"), HelpScreen::ransom},
      {pictureView("ransom", won), HelpScreen::scores},  // paid and released
      {pictureView("bldfite"), HelpScreen::finalFight},
      {pictureView("bldsunk", won), HelpScreen::scores},
      {pictureView("kestdown", lost), HelpScreen::scores},
      {pictureView("africa", lost), HelpScreen::scores},  // starved, sunk or too few men
      {pictureView("shipsink", won), HelpScreen::scores},
      {pictureView("noship", won), HelpScreen::scores},
      {scoreWords, HelpScreen::scores},  // a voyage ended by Ctrl-Break
      {pictureView(""), HelpScreen::start},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int(screenOf(c.view)), int(c.screen))
        << "picture " << c.view.picture << ", status " << c.view.gameStatus << ", battle " << c.view.inBattle;
  }
}

TEST(HelpDrill, TheNextClickFollowsTheDrill) {
  using namespace battleRegions;
  struct Case {
    int16_t loadMode;
    bool marked;
    int step;  // as the booklet counts them
    Region place;
  };
  const Region numbers{gunRegion(1).top, gunRegion(1).left, gunRegion(15).bottom, gunRegion(15).right};
  // Load mode 2 stands for two steps, told apart by the mark: without a marked gun it is step 2,
  // with one it is step 3. From mode 4 on the mode is the step, with the cannon at the even steps
  // and a station at 5, 7 and 9.
  const Case cases[] = {
      {2, false, 2, numbers},     {2, true, 3, drillStart},   {4, true, 4, cannonRegion},
      {5, true, 5, stationA},     {6, true, 6, cannonRegion}, {7, true, 7, stationB},
      {8, true, 8, cannonRegion}, {9, true, 9, stationC},     {10, true, 10, cannonRegion},
  };
  const std::vector<HelpPage>& drill = helpFile("drill");
  for (const Case& c : cases) {
    int page = -1;
    Region place{};
    ASSERT_TRUE(drillNextClick(battleView(57, c.loadMode, c.marked), &page, &place)) << c.loadMode;
    ASSERT_LT(page, int(drill.size()));
    EXPECT_EQ(drill[size_t(page)].title, "NEXT: STEP " + std::to_string(c.step) + " OF 10");
    EXPECT_EQ(std::memcmp(&place, &c.place, sizeof place), 0) << "step " << c.step;
    // It comes first, framed, and the battle's pages follow.
    std::vector<HelpSheet> sheets = helpSheets(battleView(57, c.loadMode, c.marked));
    // Compares addresses, not text: helpFile has to return the same stored pages at each call,
    // since a sheet only points at its page.
    EXPECT_EQ(sheets[0].page, &drill[size_t(page)]);
    EXPECT_TRUE(sheets[0].framed);
    EXPECT_EQ(sheets[1].page->title, "THE BATTLE SCREEN");
  }
  int page = 0;
  Region place{};
  EXPECT_FALSE(drillNextClick(battleView(57, 0), &page, &place));
  // A load mode left over once the battle has ended must not ask for a click.
  GameView after = battleView(57, 5);
  after.inBattle = false;
  EXPECT_FALSE(drillNextClick(after, &page, &place));
  EXPECT_EQ(helpSheets(battleView(57, 0))[0].page->title, "THE BATTLE SCREEN");
}

// ---- The game's own state and screen, with the built data files.

class HelpGameTest : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    drawFastGlyph(' ', 24, 39);  // the game has read its font, as it has from its first menu on
  }
  // The text of a row of a copy, read back against the fast font (any colours).
  std::string rowText(const uint8_t* copy, int row, int column, int length) {
    std::vector<uint8_t> font = assets_test::readBytes(testpaths::pakFile("fastfont.fnt"));
    std::string out;
    for (int i = 0; i < length; ++i) {
      char found = '?';
      // Each cell is compared with the glyphs from 32 up and the first equal one is taken, so
      // where two codes look alike the lower one is reported. A cell that equals none stays a
      // question mark.
      for (int code = 32; code < 256 && found == '?'; ++code) {
        bool same = true;
        for (int r = 0; r < 8 && same; ++r) {
          int line = 8 * row + r;
          // Even lines lie in the first 8192 bytes and odd lines after them, 80 bytes to a line
          // and two bytes to a character. Row 1, column 2 begins at 4 * 80 + 4 = 324.
          const uint8_t* cell = copy + (line & 1) * 8192 + (line >> 1) * 80 + 2 * (column + i);
          for (int pixel = 0; pixel < 8 && same; ++pixel) {
            int shift = 14 - 2 * pixel;
            // A pixel counts as drawn whatever its colour, so text can be read back only where the
            // background is colour 0.
            bool drawn = ((cell[0] << 8 | cell[1]) >> shift) & 3;
            // A glyph takes 16 bytes, two for each of its eight rows: row 1 of A (65) starts at 16
            // * 65 + 2 = 1042.
            bool inFont = ((font[size_t(16 * code + 2 * r)] << 8 | font[size_t(16 * code + 2 * r + 1)]) >> shift) & 3;
            same = drawn == inFont;
          }
        }
        if (same) found = char(code);
      }
      out += found;
    }
    return out;
  }
  // Gives the colour, 0 to 3, of one pixel; the leftmost of a byte sits in its top two bits. For x
  // = 5, y = 3 that is byte 8192 + 80 + 1, shifted right by 4.
  static int pixelOf(const uint8_t* copy, int x, int y) {
    return (copy[(y & 1) * 8192 + (y >> 1) * 80 + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
  }
};

TEST_F(HelpGameTest, TheLastPictureIsFoundAmongTheCachedOnes) {
  EXPECT_FALSE(viewOfGame().pictureShown);
  EXPECT_EQ(int(screenOf(viewOfGame())), int(HelpScreen::deviceMenu));
  loadPicture(picdraw.pictureBuffer, "pak\\africa.pak", kPictureBufferSize);
  EXPECT_EQ(lastPictureName(), "africa");
  loadPicture(picdraw.pictureBuffer, ".\\pak\\sea.pak", kPictureBufferSize);
  EXPECT_EQ(lastPictureName(), "sea");
  // The last picture is the last one asked for, not the last one read from disk, so a load from
  // the cache must count too.
  loadPicture(picdraw.pictureBuffer, "pak\\africa.pak", kPictureBufferSize);  // from the cache
  EXPECT_EQ(lastPictureName(), "africa");
  EXPECT_EQ(int(screenOf(viewOfGame())), int(HelpScreen::chart));
  // The battle draws its sprites into the buffer; the header stays.
  loadPicture(picdraw.pictureBuffer, ".\\pak\\sea.pak", kPictureBufferSize);
  std::memset(picdraw.pictureBuffer + 4000, 0x5A, 4000);
  EXPECT_EQ(lastPictureName(), "sea");
  timer.battleTicking = 1;
  battle.battleKind = 57;
  battle.loadMode = 7;
  GameView view = viewOfGame();
  EXPECT_TRUE(view.inBattle);
  EXPECT_EQ(view.loadMode, 7);
  EXPECT_FALSE(view.gunMarked);
  voyage.gunState[3] = kGunMarked;
  EXPECT_TRUE(viewOfGame().gunMarked);
  EXPECT_EQ(int(screenOf(viewOfGame())), int(HelpScreen::battle));
}

TEST_F(HelpGameTest, TheScoreScreensWordsAreReadOffTheScreen) {
  platform::setVideoMode(4);
  loadPicture(picdraw.pictureBuffer, "pak\\africa.pak", kPictureBufferSize);
  EXPECT_FALSE(viewOfGame().endOfVoyageWords);
  setTextCursor(11, 12);
  drawText("Top Ten Players");
  EXPECT_TRUE(viewOfGame().endOfVoyageWords);
  EXPECT_EQ(int(screenOf(viewOfGame())), int(HelpScreen::scores));
  // Anywhere on the screen; but only in part, they are not those words.
  platform::setVideoMode(4);
  setTextCursor(3, 25);
  drawText("Top Ten Player");
  // Setting the video mode has cleared the screen; otherwise the full words drawn before would
  // still be found.
  EXPECT_FALSE(viewOfGame().endOfVoyageWords);
  setTextCursor(20, 5);
  drawText("Well that was Great!");
  EXPECT_TRUE(viewOfGame().endOfVoyageWords);
}

TEST_F(HelpGameTest, APageIsDrawnOnTheCopyInTheGamesFontAndTheScreenIsLeftAlone) {
  platform::setVideoMode(4);
  loadPicture(picdraw.pictureBuffer, "pak\\africa.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  uint8_t screen[platform::kScreenBytes];
  std::memcpy(screen, platform::screen, sizeof screen);
  uint8_t copy[platform::kScreenBytes];
  std::memcpy(copy, platform::screen, sizeof copy);
  int pages = paintPause(PauseKind::help, 0, copy);
  EXPECT_EQ(pages, int(helpSheets(viewOfGame()).size()));
  EXPECT_EQ(rowText(copy, 1, 2, 13), "THE SEA CHART");
  EXPECT_EQ(rowText(copy, 3, 2, 30), "Point at a place and press: th");
  EXPECT_EQ(std::memcmp(screen, platform::screen, sizeof screen), 0);
  // The next page, and the footer that names the keys.
  std::memcpy(copy, platform::screen, sizeof copy);
  paintPause(PauseKind::help, 1, copy);
  EXPECT_EQ(rowText(copy, 1, 2, 20), "WHAT A PASSAGE COSTS");
  int lines = int(helpFile("chart")[1].lines.size());
  // The title is on row 1 and the text starts on row 3, so its last line is on row lines + 2. The
  // footer comes two rows below that, and the box ends with row lines + 5.
  EXPECT_EQ(rowText(copy, lines + 4, 2, 33), "2/" + std::to_string(pages) + " Space:next PgUp:back Esc:play");
  // Below the box the picture stays in sight.
  int below = 8 * (lines + 6);
  // below is a multiple of 8, so halving it gives the line within the bank of even lines. The
  // comparison runs from there to the end of that bank's 100 lines, 8000 bytes.
  EXPECT_EQ(std::memcmp(copy + (below >> 1) * 80, screen + (below >> 1) * 80, 8000 - (below >> 1) * 80), 0);
  // The pause for the player away: one line, the font's long dash for the em dash.
  std::memcpy(copy, platform::screen, sizeof copy);
  EXPECT_EQ(paintPause(PauseKind::away, 0, copy), 1);
  // 38 characters from column 1 stand in the middle of the 40. The space after \xC4 also ends the
  // escape, which would otherwise take in a following hex digit.
  EXPECT_EQ(rowText(copy, 12, 1, 38), std::string("Paused \xC4 click or press a key to go on"));
}

// Help opens no file: one it read would be the game's, and a recording would
// hold it. Before the game has read its font, the BIOS's characters stand in.
TEST(HelpFont, BeforeTheGameReadsItsFontHelpDrawsWithTheBiosCharacters) {
  platform::headless::startForTests();
  resetForTests();
  // No data file can be opened from here, so whatever is drawn comes from what is built in.
  platform::setDataDirectory("/nonexistent");
  ASSERT_FALSE(fastfont.fastFontLoaded);
  platform::setVideoMode(4);
  uint8_t copy[platform::kScreenBytes] = {};
  EXPECT_GT(paintPause(PauseKind::help, 0, copy), 1);
  EXPECT_FALSE(fastfont.fastFontLoaded);
  // "T" of the title in colour 2, as the BIOS draws it.
  for (int r = 0; r < 8; ++r) {
    int line = 8 + r;
    uint16_t cell =
        uint16_t(copy[(line & 1) * 8192 + (line >> 1) * 80 + 4] << 8 | copy[(line & 1) * 8192 + (line >> 1) * 80 + 5]);
    uint16_t expected = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // Each set bit of the 8-bit row widens to a 2-bit pixel. With colour 2 a row of 0xC0 becomes
      // 0x8000 | 0x2000 = 0xA000.
      if (platform::biosFont[int('T')][r] & (0x80 >> bit)) expected |= uint16_t(kTitleColour << (14 - 2 * bit));
    }
    EXPECT_EQ(cell, expected) << "row " << r;
  }
  EXPECT_FALSE(viewOfGame().endOfVoyageWords);
  resetForTests();
}

TEST_F(HelpGameTest, TheDrillsNextPlaceIsFramedOnTheDeck) {
  platform::setVideoMode(4);
  loadPicture(picdraw.pictureBuffer, ".\\pak\\sea.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  timer.battleTicking = 1;
  battle.battleKind = 20;
  battle.loadMode = 5;  // the powder keg next
  uint8_t copy[platform::kScreenBytes];
  std::memcpy(copy, platform::screen, sizeof copy);
  paintPause(PauseKind::help, 0, copy);
  EXPECT_EQ(rowText(copy, 1, 2, 18), "NEXT: STEP 5 OF 10");
  const Region& keg = battleRegions::stationA;
  int framed = 0, inside = 0;
  // Region columns count bytes and are inclusive, so left * 4 is the first pixel and right * 4 + 3
  // the last: columns 10 to 12 would be pixels 40 to 51. The frame lies outside the place, its top
  // edge one line above.
  for (int x = keg.left * 4; x <= keg.right * 4 + 3; ++x) framed += pixelOf(copy, x, keg.top - 1) == kTitleColour;
  for (int y = keg.top; y <= keg.bottom; ++y) {
    for (int x = keg.left * 4; x <= keg.right * 4 + 3; ++x) {
      inside += pixelOf(copy, x, y) != pixelOf(platform::screen, x, y);
    }
  }
  EXPECT_EQ(framed, (keg.right - keg.left + 1) * 4);
  EXPECT_EQ(inside, 0);  // the keg itself is left to be seen
  // The box ends above the deck.
  EXPECT_LT(8 * (helpFile("drill")[3].lines.size() + 6), 110u);
}

}  // namespace
