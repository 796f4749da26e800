// The fight with RADIRARODUD: his fire, the hits he takes by the day, and the
// broadside of the exit button.
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

struct SinkCase {
  int16_t day;
  int hitsNeeded;
};

class BattleKidnapperSinkTest : public BattleTest, public ::testing::WithParamInterface<SinkCase> {};

// The battle must go on through every hit before the last and end exactly on it, so sinking too
// early fails as well as sinking too late.
TEST_P(BattleKidnapperSinkTest, HeSinksAtTheSixthHitByDayThirtyAndTheEighthAfter) {
  voyage.day = GetParam().day;
  setUpBattle(40);
  voyage.elevation = battle.distance;  // every shot true
  for (int hit = 1; hit <= GetParam().hitsNeeded; ++hit) {
    // Firing empties the gun, so it is loaded directly before each shot, without the drill.
    voyage.gunState[voyage.selectedGun] = kGunLoaded;
    hidePointer();
    fireGun();
    flyShot();
    EXPECT_EQ(battle.kidnapperHits, hit);
    EXPECT_EQ(battle.battleOver, hit == GetParam().hitsNeeded ? 1 : 0) << "hit " << hit;
  }
  EXPECT_EQ(voyage.gameStatus, won);
}

// Days 30 and 31 stand on either side of the change from six hits to eight.
INSTANTIATE_TEST_SUITE_P(Days, BattleKidnapperSinkTest,
                         ::testing::Values(SinkCase{1, 6}, SinkCase{30, 6}, SinkCase{31, 8}, SinkCase{45, 8}));

TEST_F(BattleTest, HeFiresEveryTwelveClockTicksWithOneChanceInTwo) {
  int whistles = 0, chances = 0;
  probes()["watch"] = [&] {
    ++chances;
    if (cues.whistle) ++whistles;
    // Both signs are cleared after each look, so that a whistle is counted for one interval of
    // twelve ticks only.
    cues.whistle = 0;
    battle.ownHitRequest = 0;
  };
  std::string script = "wait 54\n";
  for (int i = 0; i < 200; ++i) script += "wait 12\nprobe watch\n";
  play(40, script);
  EXPECT_EQ(chances, 200);
  // With 200 chances of one in two, 100 whistles are expected with a spread of about 7. The bounds
  // lie some four spreads away, so chance alone hardly ever breaks them.
  EXPECT_GT(whistles, 70);
  EXPECT_LT(whistles, 130);
}

TEST_F(BattleTest, TheBroadsideWalksTheGunsAndFiresOnlyTheLoadedOnes) {
  for (int16_t g : {2, 5, 15}) voyage.gunState[g] = kGunLoaded;
  voyage.gunState[9] = kGunDestroyed;
  std::vector<int> firedAt;
  std::vector<int> walked;
  bool pointerDuringBroadside = false;
  probes()["aim"] = [&] {
    // Elevation equal to distance makes each shot a true one. It is set from a probe because the
    // distance belongs to the battle already running.
    voyage.elevation = int16_t(battle.distance);
    battle.nextKidnapperShot = battleNow() + 100000;  // he holds his fire
  };
  probes()["watch"] = [&] {
    // The flame burns over several looks, so a gun is noted only when it differs from the last one
    // noted.
    if (battle.flameActive && (firedAt.empty() || firedAt.back() != voyage.selectedGun))
      firedAt.push_back(voyage.selectedGun);
    if (cues.broadside && (walked.empty() || walked.back() != voyage.selectedGun)) walked.push_back(voyage.selectedGun);
    if (cues.broadside && pointer.pointerVisible) pointerDuringBroadside = true;
  };
  std::string script = "probe aim\n" + clickAt(8, 178);
  for (int i = 0; i < 1400; ++i) script += "wait 1\nprobe watch\n";
  play(40, script);
  // All fifteen guns are walked, but the empty ones and the destroyed gun 9 are passed without a
  // shot. Three true shots make the three hits below, too few to sink him and cut the broadside
  // short.
  EXPECT_EQ(firedAt, (std::vector<int>{2, 5, 15}));
  std::vector<int> allGuns;
  for (int g = 1; g <= 15; ++g) allGuns.push_back(g);
  EXPECT_EQ(walked, allGuns);
  EXPECT_EQ(battle.kidnapperHits, 3);
  EXPECT_EQ(voyage.gunState[9], kGunDestroyed);
  EXPECT_FALSE(pointerDuringBroadside);
  EXPECT_EQ(cues.broadside, 0) << "it ends at gun 15";
  EXPECT_EQ(voyage.selectedGun, 15);
}

TEST_F(BattleTest, TheBroadsideHandsThePointerBackAfterGunFifteen) {
  probes()["calm"] = [] { battle.nextKidnapperShot = battleNow() + 100000; };
  bool backAfter = false;
  // All three must hold in the same look: the broadside over, the pointer shown and gun 15
  // selected. No gun is loaded here, so the walk alone has to lead there.
  probes()["after"] = [&] { backAfter = !cues.broadside && pointer.pointerVisible && voyage.selectedGun == 15; };
  play(40, "probe calm\n" + clickAt(8, 178) + "wait 900\nprobe after\n");
  EXPECT_TRUE(backAfter);
}

}  // namespace
}  // namespace battletest
