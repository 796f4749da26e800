// The battle flow: how each kind ends, the exit button, a quit request, the
// set-up's corrections, the pacing of the loop, the opening of the screen and
// the result pictures and dialogs.
#include "tests/battle/battle_fixture.h"

namespace battletest {
namespace {

using BattleFlowTest = BattleTest;

TEST_F(BattleFlowTest, APassageNeverEndsByItselfOnlyByTheExitButton) {
  int16_t overAtExit = -1;
  probes()["before-exit"] = [&] { overAtExit = battle.battleOver; };
  // Three minutes at sea, then the exit button (ONWARD).
  uint32_t start = readClock();
  int16_t result = play(20, "wait 3300\nprobe before-exit\n" + clickAt(8, 178) + "wait 1000\n");
  EXPECT_EQ(result, underWay);
  EXPECT_EQ(voyage.gameStatus, underWay);
  EXPECT_EQ(overAtExit, 0);
  EXPECT_GE(readClock() - start, 3300u);
  EXPECT_FALSE(quitFlag) << "the exit button ended it, not the end of the script";
  EXPECT_EQ(timer.battleTicking, 0);
}

// A script types the keypad as fast as the game takes it: a key the tick has
// captured stays unread until the next poll, and no key may come in over it.
TEST_F(BattleFlowTest, KeypadKeysInARowEachReachTheBattleAfterAClick) {
  pointer.useMouse = 0;
  pointer.useKeypad = 1;
  platform::setMouseInUse(false);
  voyage.shot = 45;
  // From (40, 176): the load button at (34, 176), then gun numbers on line 188,
  // one or two steps of 3 columns right between the presses.
  std::string script = "key kp4\nkey kp4\nkey kp5\nkey kp2\nkey kp2\n";
  const int stepsBefore[] = {0, 1, 1, 2, 1, 2, 1, 1, 2, 1};  // guns 6 7 8 9 10 11 12 13 14 15
  for (int steps : stepsBefore) {
    for (int i = 0; i < steps; ++i) script += "key kp6\n";
    script += "key kp5\n";
  }
  int marked = -1;
  probes()["count"] = [&] {
    marked = 0;
    for (int g = 1; g <= 15; ++g) marked += voyage.gunState[g] == kGunMarked;
  };
  play(20, script + "wait 5\nprobe count\n");
  EXPECT_EQ(marked, 10);
  EXPECT_EQ(voyage.shot, 35);
  for (int g = 6; g <= 15; ++g) EXPECT_EQ(voyage.gunState[g], kGunMarked) << "gun " << g;
}

TEST_F(BattleFlowTest, AQuitRaisedBeforehandRunsTheSetUpOneCycleAndTheEnd) {
  quitFlag = 1;
  uint64_t cyclesBefore = battleCycles;
  EXPECT_EQ(seaBattle(57), underWay);
  EXPECT_EQ(battleCycles - cyclesBefore, 1u);
  EXPECT_EQ(timer.battleTicking, 0);
  EXPECT_EQ(pointer.pointerVisible, 0);
  EXPECT_EQ(timer.timerInstalled, 1);
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(platform::readPort61() & 3, 0) << "the speaker is off at the end";
}

TEST_F(BattleFlowTest, FleeingAnEncounterAsksAndNayKeepsFighting) {
  int16_t overAfterNay = -1;
  uint32_t answeredAye = 0;
  probes()["after-nay"] = [&] { overAfterNay = battle.battleOver; };
  probes()["aye"] = [&] { answeredAye = readClock(); };
  std::string script = clickAt(8, 178) + "wait 3\n" + answerLast() + "wait 20\nprobe after-nay\n" + clickAt(8, 178) +
                       "wait 3\nprobe aye\n" + answerFirst() + "wait 1000\n";
  int16_t result = play(57, script);
  EXPECT_EQ(overAfterNay, 0);
  EXPECT_EQ(result, underWay);
  EXPECT_FALSE(quitFlag) << "Aye ended it, not the end of the script";
  // The answer's click and the dialog's closing pause, and no result dialog
  // after it.
  EXPECT_LT(readClock() - answeredAye, 14u);
}

TEST_F(BattleFlowTest, TheEndFinishesAMoveUnderWay) {
  probes()["walk-and-quit"] = [] {
    moveToGun(+1);
    quitFlag = 1;
  };
  play(20, "wait 3\nprobe walk-and-quit\n");
  EXPECT_EQ(voyage.selectedGun, 9);
  EXPECT_FALSE(movePending());
  EXPECT_EQ(battle.moveDone, 0);
  EXPECT_EQ(bandNow(), bandOf(sprites.goodDeckSprite));
}

struct StartCase {
  int16_t gun, elevation;
  int16_t expectedGun, expectedElevation;
};

class BattleStartTest : public BattleTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BattleStartTest, GunAndElevationOutsideTheirRangesAreCorrected) {
  const StartCase& c = GetParam();
  voyage.selectedGun = c.gun;
  voyage.elevation = c.elevation;
  quitFlag = 1;
  seaBattle(20);
  EXPECT_EQ(voyage.selectedGun, c.expectedGun);
  EXPECT_EQ(voyage.elevation, c.expectedElevation);
  Bytes aim = screenArea(168, 40, 176, 48);
  EXPECT_EQ(aim, drawnArea([&] { drawAimNumber(c.expectedElevation); }, 168, 40, 176, 48));
  Bytes gunNumber = screenArea(184, 4 * (c.expectedGun + 2), 192, 4 * (c.expectedGun + 3));
  EXPECT_EQ(gunNumber, drawnArea([&] { drawGunNumber(c.expectedGun, 1); }, 184, 4 * (c.expectedGun + 2), 192,
                                 4 * (c.expectedGun + 3)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BattleStartTest,
                         ::testing::Values(StartCase{0, 25, 8, 25}, StartCase{16, 25, 8, 25}, StartCase{1, 49, 1, 0},
                                           StartCase{15, 48, 15, 48}, StartCase{3, 0, 3, 0}, StartCase{-4, -1, 8, 0}));

TEST_F(BattleFlowTest, TheSetUpDrawsTheDeckOfTheGunAndItsStateAndShowsThePointerInThePanel) {
  voyage.selectedGun = 4;
  voyage.gunState[4] = 3;
  voyage.gunState[5] = 1;
  setUpBattle(57);
  EXPECT_EQ(bandNow(), bandOf(sprites.badDeckSprite));
  EXPECT_EQ(pointer.pointerVisible, 1);
  EXPECT_EQ(pointer.pointerX, 40);
  EXPECT_EQ(pointer.pointerY, 176);
  EXPECT_EQ(pointer.pointerClip.top, 168);
  EXPECT_EQ(pointer.pointerClip.bottom, 188);  // the arrow stays on the screen
  EXPECT_EQ(timer.battleTicking, 1);
  hidePointer();
  EXPECT_EQ(screenArea(192, 24, 200, 28), drawnArea([] { drawGunCell(4, kCellDestroyed); }, 192, 24, 200, 28));
  EXPECT_EQ(screenArea(192, 28, 200, 32), drawnArea([] { drawGunCell(5, kCellLoaded); }, 192, 28, 200, 32));
  EXPECT_EQ(screenArea(192, 32, 200, 36), drawnArea([] { drawGunCell(6, kCellEmpty); }, 192, 32, 200, 36));
}

TEST_F(BattleFlowTest, TheFirstBattleRegistersItsExitActionsAndSeedsFromTheClockOnce) {
  battle.firstBattle = 1;
  platform::headless::advanceTicks(77);
  quitFlag = 1;
  seaBattle(20);
  EXPECT_EQ(lastRandomSeed(), 77u);
  EXPECT_EQ(battle.firstBattle, 0);
  // The exit actions leave the timer and the speaker as found.
  playNote(500, 1);
  startHiss();
  platform::runExitRoutines();
  EXPECT_FALSE(noiseTimerActive());
  EXPECT_EQ(timer.timerInstalled, 0);
  EXPECT_EQ(platform::readPort61() & 3, 0);
}

TEST_F(BattleFlowTest, TheLoopRunsAboutAThousandCyclesASecondSoAShakeLastsHalfASecond) {
  uint64_t before = battleCycles;
  uint32_t start = readClock();
  play(20, "wait 182\n");  // ten seconds
  double seconds = double(readClock() - start) / 18.2065;
  double perSecond = double(battleCycles - before) / seconds;
  EXPECT_NEAR(perSecond, 1000.0, 50.0);
}

// The result of a battle as the player sees it: the picture under the dialog,
// the wait before it, and the dialog itself.
struct ResultCase {
  int16_t kind;
  int16_t status;
  const char* picture;  // nullptr: the dialog opens over the battle screen
  uint32_t waitTicks;
  Dialog dialog;
};

class BattleResultTest : public BattleTest, public ::testing::WithParamInterface<ResultCase> {
 protected:
  // The screen while the dialog waits for its answer.
  static Bytes dialogOver(Dialog dialog) {
    Bytes shown;
    platform::headless::setMouseButton(false);  // the battle's last answer is still held
    probes()["reference"] = [&] { shown = screenBytes(); };
    platform::headless::loadScriptText("wait 2\nprobe reference\n" + answerFirst());
    switch (dialog) {
      case Dialog::kidnapperVanquished: showDialog<Dialog::kidnapperVanquished>(); break;
      case Dialog::goingDown: showDialog<Dialog::goingDown>(); break;
      case Dialog::enemySunk: showDialog<Dialog::enemySunk>(); break;
      default: ADD_FAILURE();
    }
    return shown;
  }
};

TEST_P(BattleResultTest, TheEndShowsItsPictureWaitsAndShowsItsDialog) {
  const ResultCase& c = GetParam();
  Bytes inDialog, battleScreen;
  uint32_t endedAt = 0, dialogAt = 0;
  probes()["end"] = [&] {
    int16_t visible = pointer.pointerVisible;
    hidePointer();
    battleScreen = screenBytes();
    if (visible) showPointer(pointer.pointerX, pointer.pointerY);
    voyage.gameStatus = c.status;
    battle.battleOver = 1;
    endedAt = readClock();
  };
  // A dialog holds the pointer in its button row, above the panel.
  probes()["watch"] = [&] {
    if (dialogAt == 0 && endedAt != 0 && pointer.pointerVisible && pointer.pointerClip.top < 110) {
      dialogAt = readClock();
      inDialog = screenBytes();
    }
  };
  std::string script = "wait 5\nprobe end\n";
  for (uint32_t i = 0; i < c.waitTicks + 5; ++i) script += "wait 1\nprobe watch\n";
  int16_t result = play(c.kind, script + answerFirst());
  EXPECT_EQ(result, c.status);
  ASSERT_FALSE(inDialog.empty());
  EXPECT_GE(dialogAt - endedAt, c.waitTicks);
  EXPECT_LE(dialogAt - endedAt, c.waitTicks + 2);

  // The same dialog over the same screen, shown on its own.
  if (c.picture) {
    loadPicture(picdraw.pictureBuffer, c.picture, kPictureBufferSize);
    clearScreen(0);
    showPicture(picdraw.pictureBuffer);
  } else {
    std::memcpy(platform::screen, battleScreen.data(), battleScreen.size());
  }
  EXPECT_EQ(inDialog, dialogOver(c.dialog));
}

INSTANTIATE_TEST_SUITE_P(Cases, BattleResultTest,
                         ::testing::Values(ResultCase{40, won, ".\\pak\\BLDSUNK.pak", 54, Dialog::kidnapperVanquished},
                                           ResultCase{57, won, nullptr, 0, Dialog::enemySunk},
                                           ResultCase{57, lost, ".\\pak\\KESTDOWN.pak", 90, Dialog::goingDown},
                                           ResultCase{40, lost, ".\\pak\\KESTDOWN.pak", 90, Dialog::goingDown}));

}  // namespace
}  // namespace battletest
