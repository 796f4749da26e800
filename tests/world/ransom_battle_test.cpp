// The ransom meeting with the real battle behind it: the fight against
// RADIRARODUD's ship is the battle of kind 40, and its outcome is the voyage's.
// The build's own pictures and the mouse, as in the battle's tests.
#include "battle/guns.h"
#include "machine/host.h"
#include "tests/battle/battle_fixture.h"
#include "world/ransom.h"

namespace {

using namespace battletest;

class RansomBattleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    voyage.gold = 80000;
    voyage.ransomSunk = -5;
    // The player answers every dialog that waits once the battle has ended.
    probes()["answer"] = [] {
      if (voyage.gameStatus == underWay || !pointer.pointerVisible) return;
      platform::headless::setMouseButton(true);
      platform::headless::setMouseButton(false);
    };
  }
  // The dialogs before the fight, then the probes on every clock tick.
  int16_t meet(const std::string& beforeTheFight, const std::string& probe) {
    std::string script = beforeTheFight;
    for (int i = 0; i < 4000; ++i) script += "wait 1\nprobe " + probe + "\nprobe answer\n";
    platform::headless::loadScriptText(script);
    meetKidnapper();
    return voyage.gameStatus;
  }
};

// A gunner who aims true and fires a loaded gun whenever the last ball is down;
// RADIRARODUD's own balls are kept from flying.
void gunnerTurn() {
  cues.whistle = 0;
  if (voyage.gameStatus != underWay || !pointer.pointerVisible || battle.ballInFlight || battle.flameActive) return;
  voyage.gunState[voyage.selectedGun] = kGunLoaded;
  voyage.elevation = battle.distance;
  movePointer(int16_t(54 - pointer.pointerX), int16_t(172 - pointer.pointerY));
  platform::headless::setMouseButton(true);
  platform::headless::setMouseButton(false);
}

TEST_F(RansomBattleTest, TooLateToPayHeIsSunkWithTheEighthHitAndTheVoyageIsWonWithAllTheGold) {
  voyage.day = 31;
  probes()["gunner"] = gunnerTurn;
  // Aye to the ransom, then the message that it is too late.
  int16_t outcome = meet(answerFirst() + answerFirst(), "gunner");
  EXPECT_EQ(battle.battleKind, 40);
  EXPECT_EQ(battle.kidnapperHits, 8);
  EXPECT_EQ(outcome, won);
  EXPECT_EQ(voyage.ransomSunk, 1);
  EXPECT_EQ(voyage.gold, 80000);
}

TEST_F(RansomBattleTest, RefusingToPayAndLosingTheShipLosesTheVoyage) {
  voyage.day = 10;
  voyage.hullDamage = 11;  // his next hit is the twelfth
  probes()["hold"] = [] {};
  int16_t outcome = meet(answerLast(), "hold");  // Nay
  EXPECT_EQ(battle.battleKind, 40);
  EXPECT_EQ(outcome, lost);
  EXPECT_EQ(voyage.ransomSunk, -5);
  EXPECT_EQ(voyage.gold, 80000);
}

TEST_F(RansomBattleTest, AQuitDuringTheFightLeavesTheVoyageUnderWay) {
  voyage.day = 10;
  probes()["quit"] = [] {
    cues.whistle = 0;
    if (battle.battleKind == 40) platform::requestBreak();
  };
  int16_t outcome = meet(answerLast(), "quit");
  EXPECT_EQ(outcome, underWay);
  EXPECT_EQ(voyage.ransomSunk, -5);
}

}  // namespace
