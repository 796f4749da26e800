// Voyage steps inside the whole program, headless and scripted as a player
// would play them: the chart and its panel, a won encounter with its booty and
// the rest of the leg, the chart again at the new port, and a crew starving on
// the way back, which ends the voyage.
#include <gtest/gtest.h>

#include <string>

#include "app/kestrel.h"
#include "tests/world/travel_fixture.h"

namespace {

using namespace traveltest;

class VoyageProgramTest : public traveltest::Fixture {
 protected:
  void SetUp() override {
    traveltest::Fixture::SetUp();
    // The program starts from nothing: its first voyage sets the machine up.
    hardwareReady = 0;
    pointer.deviceChosen = 0;
    pointer.useKeypad = 0;
    platform::setVideoMode(3);
  }
};

TEST_F(VoyageProgramTest, WonEncounterToTobrukThenStarvingOnTheWayBack) {
  standIn.outcomes = {won};
  const std::string script = "type 1\nkey enter\nkey space\n" + kSettle +  // the keypad
                             kPress +                                      // booklet: Aye
                             kNay +                                        // log: Nay
                             kPress +                                      // the chart's dialog
                             moveBy(54, 66) + kPress + kCapture + kAye +   // Tobruk, 6 days
                             kCapture + moveBy(0, 36) + kPress +           // the booty: her gold
                             kNote + kPress +                              // Continue!
                             kCapture + kNay +                             // the trader: back to the Ship
                             kCapture + kPress +                           // the chart at Tobruk
                             moveBy(-24, -6) + kPress + kAye +             // Casablanca, 6 days
                             kCapture + kPress +                           // starved
                             "key space\n" + kSettle +                     // the score screen
                             kCapture + kNay;                              // another voyage: Nay
  platform::headless::loadScriptText(script);
  EXPECT_EQ(kestrelMain(), 0);

  ASSERT_EQ(screens.size(), 6u);
  EXPECT_TRUE(contains(screens[0], "There be a 6 day sail to this")) << screens[0];
  EXPECT_TRUE(contains(screens[0], "Day:  1  Port: Casablanca")) << screens[0];
  EXPECT_EQ(screens[1].find("Captain"), std::string::npos) << screens[1];  // the booty screen waits

  // The battle screen twice on the leg, the booty between them.
  ASSERT_EQ(standIn.passages.size(), 2u);
  EXPECT_EQ(standIn.passages[0].kind, kEncounterBattle);
  EXPECT_EQ(standIn.passages[1].kind, kQuietPassage);
  ASSERT_EQ(notes.size(), 1u);
  int booty = voyage.gold - 5000;
  EXPECT_GE(booty, 4000);
  EXPECT_LE(booty, 4999);

  // The ship arrived: the port is visited before the next step.
  EXPECT_TRUE(contains(screens[2], "Greetings Captain your Honor sir,")) << screens[2];

  // The chart at Tobruk shows what the passage cost and the gold found.
  EXPECT_TRUE(contains(screens[3], "Day:  7  Port: Tobruk")) << screens[3];
  EXPECT_TRUE(contains(screens[3], "Men: 32  Food:  32  Gold:  " + std::to_string(voyage.gold))) << screens[3];
  EXPECT_TRUE(contains(screens[3], "Ye must now select thy")) << screens[3];

  // 32 food for 6 days of 32 men: all hands perished, the ship never left.
  EXPECT_TRUE(contains(screens[4], "Ye have run out of food and")) << screens[4];
  EXPECT_TRUE(contains(screens[5], "another voyage my Capitan?")) << screens[5];
  EXPECT_EQ(standIn.passages.size(), 2u);
  EXPECT_EQ(voyage.port, 10);
  EXPECT_EQ(voyage.destination, 4);
  EXPECT_EQ(voyage.day, 13);
  EXPECT_EQ(voyage.gameStatus, underWay);  // not won
  EXPECT_EQ(platform::videoMode(), 3);
}

TEST_F(VoyageProgramTest, FifteenMenEndTheVoyageBeforeTheChart) {
  // The crew is set between the log question and the first step.
  platform::headless::addScriptCommand("weakcrew", [](const std::string&) { voyage.men = 15; });
  const std::string script = "type 1\nkey enter\nkey space\n" + kSettle + kPress + "weakcrew\n" + kNay + kCapture +
                             kPress + "key space\n" + kSettle + kCapture + kNay;
  platform::headless::loadScriptText(script);
  EXPECT_EQ(kestrelMain(), 0);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(contains(screens[0], "All ye hands are too weak")) << screens[0];
  EXPECT_FALSE(contains(screens[0], "Port:")) << screens[0];
  EXPECT_TRUE(contains(screens[1], "another voyage my Capitan?")) << screens[1];
  EXPECT_EQ(voyage.gameStatus, lost);
  EXPECT_TRUE(standIn.passages.empty());
}

}  // namespace
