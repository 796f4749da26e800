// An island inside the whole program, headless and played on the keypad: the
// chart to the Azores, a quiet passage, the lagoon's question, the map and one
// press beside every spot, the tale of the men lost, and the voyage going on
// to the chart again.
#include "app/kestrel.h"
#include "tests/world/islands_fixture.h"
#include "world/travel.h"

namespace {

using namespace islandstest;

int16_t quietPassage(int16_t) { return underWay; }

// The islands of this voyage, set once newVoyage has drawn its own.
void hideTheTreasureOnTheAzores(const std::string&) {
  voyage.treasureIsland = 0;
  voyage.kidnapperIsland = 1;
  voyage.clueIndex = 2;
}

class IslandProgramTest : public IslandsFixture {
 protected:
  void SetUp() override {
    IslandsFixture::SetUp();
    // The program starts from nothing: its first voyage sets the machine up.
    hardwareReady = 0;
    pointer.deviceChosen = 0;
    pointer.useKeypad = 0;
    platform::setVideoMode(3);
    travel.playPassage = quietPassage;
    platform::headless::addScriptCommand("islands", hideTheTreasureOnTheAzores);
  }
};

TEST_F(IslandProgramTest, TheMainLoopVisitsTheIslandTheShipReachesAndSailsOn) {
  const std::string chartToAzores = repeated("key kp6\n", 1) + repeated("key kp2\n", 2) + kPress;
  platform::headless::loadScriptText("type 1\nkey enter\nkey space\n" +     // the keypad
                                     kSettle + kPress +                     // booklet: Aye
                                     kSettle + "islands\n" + kPressRight +  // log: Nay
                                     kSettle + kPress +                     // the chart's dialog
                                     kSettle + chartToAzores +              // the Azores
                                     kSettle + kPressLeft +                 // sail there: Aye
                                     kNext + kPressRight +                  // the lagoon: Enter
                                     kNext + kPress +                       // the map: one press
                                     kNext + kPress +                       // the tale
                                     kNext + "ctrlbreak\n" +                // the chart again
                                     kSettle + "key space\n" +              // the score screen
                                     kNext + kPressRight);                  // another voyage: Nay
  EXPECT_EQ(kestrelMain(), 0);

  ASSERT_EQ(captures().size(), 5u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text), "This Island matches our treasure map!")) << captures()[0].text;
  EXPECT_EQ(captures()[0].pictureByte, kLagoonFill);
  EXPECT_EQ(captures()[1].pictureByte, kMapFill);
  EXPECT_EQ(captures()[1].pointerVisible, 1);
  const std::string tale = messageOf(captures()[2].text);
  EXPECT_TRUE(contains(tale, "men")) << captures()[2].text;
  EXPECT_FALSE(contains(tale, "WE FOUND THE TREASURE")) << captures()[2].text;
  EXPECT_TRUE(contains(captures()[3].text, "Port: Azores")) << captures()[3].text;
  EXPECT_TRUE(contains(captures()[4].text, "another voyage my Capitan?")) << captures()[4].text;
  // The passage's days, then one more for the search; two to five men lost.
  EXPECT_GT(captures()[0].day, 1);
  EXPECT_EQ(captures()[1].day, captures()[0].day + 1);
  EXPECT_EQ(voyage.day, captures()[0].day + 1);
  EXPECT_EQ(voyage.port, 0);
  EXPECT_GE(voyage.men, 32 - 5);
  EXPECT_LE(voyage.men, 32 - 2);
  EXPECT_EQ(voyage.clueIndex, 2);
}

}  // namespace
