// The ransom meeting through its screens: paid in time, short of gold, too late,
// refused; the fight's outcome (a stand-in for the battle) decides the voyage,
// and the score screen that follows shows the ending's picture.
#include "tests/world/islands_fixture.h"

namespace {

using namespace islandstest;

constexpr int16_t kUntouched = -5;  // ransomSunk before the meeting

struct Meeting {
  const char* what;
  int32_t gold;
  int16_t day;
  bool pay;
  const char* message;  // the dialog after the answer, or nullptr for none
  bool fights;
  int16_t fightOutcome;
  int16_t status;
  int32_t goldAfter;
  int16_t sunkAfter;
};

using RansomTest = IslandsFixture;

class RansomMeetingTest : public IslandsFixture, public ::testing::WithParamInterface<Meeting> {};

TEST_P(RansomMeetingTest, TheAnswerTheGoldAndTheDayDecideBetweenRansomAndFight) {
  const Meeting& m = GetParam();
  voyage.gold = m.gold;
  voyage.day = m.day;
  voyage.ransomSunk = kUntouched;
  fightStandIn().outcome = m.fightOutcome;
  pointer.pointerX = 30;
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kNext + (m.pay ? kPressLeft : kPressRight) + kNext + kPress);

  meetKidnapper();

  ASSERT_GE(captures().size(), 1u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text),
                       "Ye have found RADIRARODUD! He be demanding the ransom! Shall we pay the varmit?"))
      << captures()[0].text;
  EXPECT_EQ(captures()[0].pictureByte, kRansomFill);
  if (m.message) {
    ASSERT_EQ(captures().size(), 2u);
    EXPECT_TRUE(contains(messageOf(captures()[1].text), m.message)) << captures()[1].text;
  } else {
    EXPECT_EQ(captures().size(), 1u) << "a message before the fight";
  }
  EXPECT_EQ(fightStandIn().calls, m.fights ? 1 : 0);
  if (m.fights) {
    EXPECT_EQ(fightStandIn().kind, 40);
  }
  EXPECT_EQ(voyage.gameStatus, m.status);
  EXPECT_EQ(voyage.gold, m.goldAfter);
  EXPECT_EQ(voyage.ransomSunk, m.sunkAfter);
}

const char* const kPaid = "RADIRARODUD has taken the ransom and has released Katherine. You have won!";
const char* const kShort = "Ye haven't enough money! RADIRARODUD is furious!";
const char* const kLate = "It's been more than 30 days! RADIRARODUD is heading for his ship! Prepare for battle!";

INSTANTIATE_TEST_SUITE_P(
    Meetings, RansomMeetingTest,
    ::testing::Values(Meeting{"ExactlyTheRansomOnDayThirtyIsPaid", 50000, 30, true, kPaid, false, lost, won, 0, 0},
                      Meeting{"OneGoldShortOnDayTwelveFights", 49999, 12, true, kShort, true, lost, lost, 49999,
                              kUntouched},
                      Meeting{"PlentyOnDayThirtyOneFightsAndWins", 80000, 31, true, kLate, true, won, won, 80000, 1},
                      Meeting{"ShortAndLateHearsOfTheMoneyFirst", 49999, 31, true, kShort, true, won, won, 49999, 1},
                      Meeting{"NayGoesStraightIntoTheFight", 60000, 10, false, nullptr, true, won, won, 60000, 1},
                      Meeting{"AFightBrokenOffLeavesTheVoyageUnderWay", 60000, 10, false, nullptr, true, underWay,
                              underWay, 60000, kUntouched}),
    [](const ::testing::TestParamInfo<Meeting>& info) { return std::string(info.param.what); });

TEST_F(RansomTest, AQuitRequestAtTheRansomQuestionNeitherPaysNorFights) {
  voyage.gold = 60000;
  voyage.day = 10;
  voyage.ransomSunk = kUntouched;
  platform::headless::loadScriptText(kNext + "ctrlbreak\n" + kNext + kPress);
  meetKidnapper();
  EXPECT_EQ(quitFlag, 1);
  EXPECT_EQ(captures().size(), 1u);
  EXPECT_EQ(fightStandIn().calls, 0);
  EXPECT_EQ(voyage.gold, 60000);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(voyage.ransomSunk, kUntouched);
}

// The whole ending, from the lagoon to the table: the score screen that the main
// loop runs next shows the picture of how the voyage was won.
TEST_F(RansomTest, SinkingHimAfterDayThirtyWinsWithAllTheGoldUnderTheSunkPicture) {
  voyage.port = voyage.kidnapperIsland;
  voyage.gold = 80000;
  voyage.day = 31;
  pointer.pointerX = 30;
  pointer.pointerY = 30;
  fightStandIn().outcome = won;
  platform::headless::loadScriptText(kNext + kPressRight +  // enter the lagoon
                                     kNext + kPressLeft +   // pay: Aye
                                     kNext + kPress +       // more than 30 days
                                     kNext + kPress +       // a place in the top ten
                                     kSettle + "type Grace O'Malley\nkey enter\n" + kNext + "key space\n");
  islandVisit();
  ASSERT_EQ(voyage.gameStatus, won);
  EXPECT_EQ(voyage.ransomSunk, 1);
  showScores();

  ASSERT_EQ(captures().size(), 5u);
  EXPECT_TRUE(contains(messageOf(captures()[2].text), kLate)) << captures()[2].text;
  EXPECT_TRUE(contains(messageOf(captures()[3].text), "Ye have achieved a score in the top ten rating!"))
      << captures()[3].text;
  const Capture& table = captures()[4];
  EXPECT_EQ(table.pictureByte, kShipSinkFill);
  EXPECT_TRUE(contains(table.text, " 1) Admiral  80000 Grace O'Malley")) << table.text;
  EXPECT_EQ(scores.topTen.topGold[0], 80000);
  EXPECT_STREQ(scores.topTen.topName[0], "Grace O'Malley");
}

TEST_F(RansomTest, PayingTheRansomWinsWithNoGoldLeftUnderTheFreedPicture) {
  voyage.gold = 50000;
  voyage.day = 30;
  pointer.pointerX = 30;
  pointer.pointerY = 30;
  platform::headless::loadScriptText(kNext + kPressLeft + kNext + kPress + kNext + "key space\n");
  meetKidnapper();
  ASSERT_EQ(voyage.gameStatus, won);
  EXPECT_EQ(voyage.ransomSunk, 0);
  showScores();
  // Nothing beats an empty entry with 0 gold: no name is asked, the table shows.
  ASSERT_EQ(captures().size(), 3u);
  EXPECT_EQ(captures()[2].pictureByte, kNoShipFill);
  EXPECT_TRUE(contains(captures()[2].text, " 1) Admiral      0 ")) << captures()[2].text;
  EXPECT_FALSE(std::filesystem::exists(scoreFile()));
}

}  // namespace
