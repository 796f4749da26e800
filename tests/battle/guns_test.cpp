// The panel's controls: the loading drill, wrong clicks, cancelling and
// unmarking, no shot left, the elevation's limits, firing, moves along the deck.
#include "tests/battle/battle_fixture.h"
#include "tests/battle/battle_regions_literal.h"

namespace battletest {
namespace {

// The regions as numbers: a wrong constant in the game does not move the press.
namespace R = battleliteral;

// The top-left corner of a region: where the pointer stands to click it.
struct Spot {
  int16_t x, y;
};
// Only the top-left corner is taken, so a region that is off by one pixel at its top or left edge
// misses the press made there.
constexpr Spot at(const Region& r) { return Spot{r.left, r.top}; }

// Each test starts in a battle of kind 57 that is set up but not running: no loop turns, so
// nothing happens between the presses unless a test ticks or flies things itself. The guns start
// empty and 45 shot are aboard, which is where counts such as 43 and 44 below come from.
class BattleGunsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setUpBattle(57);
  }
  static void press(Spot s) { pressAt(s.x, s.y); }
  // One buzz makes at least four timer callbacks. A press that is accepted, or does nothing, has
  // to stay below that for this to tell them apart.
  static bool buzzed(uint32_t callbacks) { return callbacks >= 4; }
  // Gun i's number is drawn in cell i + 2 of panel row 2 (lines 184-191).
  static Spot gunNumber(int16_t i) { return Spot{int16_t(4 * (i + 2) + 1), 186}; }
  // Opens the choosing of guns, then clicks the number of each gun listed. Marking takes one shot
  // at once, so marking two guns leaves 43 of 45. Listing a gun twice would unmark it again and
  // return its shot.
  static void startLoadingAndMark(std::initializer_list<int16_t> guns) {
    press(at(R::loadButton));
    for (int16_t g : guns) press(gunNumber(g));
  }
  static void drill() {
    for (const Region& r : {R::drillStart, R::cannonRegion, R::stationA, R::cannonRegion, R::stationB, R::cannonRegion,
                            R::stationC, R::cannonRegion}) {
      press(at(r));
    }
  }
};

TEST_F(BattleGunsTest, TheDrillFromTheLoadButtonLoadsTheMarkedGuns) {
  voyage.gunState[4] = kGunDestroyed;
  startLoadingAndMark({3, 12});
  EXPECT_EQ(battle.loadMode, 2);
  EXPECT_EQ(voyage.shot, 43);
  EXPECT_EQ(voyage.gunState[3], kGunMarked);
  EXPECT_EQ(pointer.pointerClip.top, 110) << "the pointer may roam the deck";
  // The load mode expected after each click. It stands at 2 while guns are chosen, goes to 4 with
  // the drill's start, then up by one per click to 10, and falls to 0 when the last click at the
  // cannon finishes the drill.
  int16_t steps[] = {4, 5, 6, 7, 8, 9, 10, 0};
  const Region order[] = {R::drillStart, R::cannonRegion, R::stationA, R::cannonRegion,
                          R::stationB,   R::cannonRegion, R::stationC, R::cannonRegion};
  for (int i = 0; i < 8; ++i) {
    press(at(order[i]));
    EXPECT_EQ(battle.loadMode, steps[i]) << "after click " << i;
  }
  // Finishing the drill turns each marked gun into a loaded one and leaves the others as they
  // were. The shot stays at 43, because it was paid for at the marking.
  EXPECT_EQ(voyage.gunState[3], kGunLoaded);
  EXPECT_EQ(voyage.gunState[12], kGunLoaded);
  EXPECT_EQ(voyage.gunState[4], kGunDestroyed);
  EXPECT_EQ(voyage.gunState[5], kGunEmpty);
  EXPECT_EQ(voyage.shot, 43);
  EXPECT_EQ(pointer.pointerClip.top, 168);
  EXPECT_EQ(pointer.pointerVisible, 1);
  // The arrow is drawn into the same screen memory that is compared below, so it has to be taken
  // off first.
  hidePointer();
  // Gun 3 has its cell at column 4 * (3 + 2) = 20, four columns wide. The area's arguments run
  // top, left, bottom, right.
  EXPECT_EQ(screenArea(192, 20, 200, 24), drawnArea([] { drawGunCell(3, kCellLoaded); }, 192, 20, 200, 24));
  EXPECT_EQ(screenArea(168, 28, 184, 36), drawnArea([] { drawLeftIcon(0); }, 168, 28, 184, 36));
}

// Every step of the drill refuses the other places with a buzz.
class BattleDrillStepTest : public BattleGunsTest, public ::testing::WithParamInterface<int> {};

// The parameter is the number of correct clicks made before the wrong ones. With 3, for example,
// the drill has passed its start, the cannon and station A, and only the cannon is right next.
TEST_P(BattleDrillStepTest, AWrongClickBuzzesAndChangesNothing) {
  const Region order[] = {R::drillStart, R::cannonRegion, R::stationA, R::cannonRegion,
                          R::stationB,   R::cannonRegion, R::stationC, R::cannonRegion};
  int stepsDone = GetParam();
  startLoadingAndMark({6});
  for (int i = 0; i < stepsDone; ++i) press(at(order[i]));
  int16_t mode = battle.loadMode;
  const Region& right = order[stepsDone];
  // Wrong places: each of the drill's other regions, and an empty spot.
  std::vector<Spot> wrong = {Spot{70, 112}};
  for (const Region& r : order) {
    // Places are compared by corner, not by index, because the cannon stands in the order four
    // times. When it is the right place, all four entries must drop out of the wrong ones.
    if (r.top != right.top || r.left != right.left) wrong.push_back(at(r));
  }
  for (Spot s : wrong) {
    if (stepsDone == 0 && s.y == 184) continue;  // gun numbers answer while choosing
    Bytes before = screenBytes();
    uint32_t callbacks = callbacksDuring([&] { press(s); });
    EXPECT_TRUE(buzzed(callbacks)) << "at " << s.x << "," << s.y;
    EXPECT_EQ(battle.loadMode, mode);
    EXPECT_EQ(voyage.gunState[6], kGunMarked);
    EXPECT_EQ(voyage.shot, 44);
  }
  // The right place is still accepted after all the refusals, so the wrong clicks neither moved
  // the drill nor jammed it.
  press(at(right));
  EXPECT_NE(battle.loadMode, mode);
}

// The range's end is excluded, so the cases run from 1 to 7. Eight would read past the end of the
// order.
INSTANTIATE_TEST_SUITE_P(Steps, BattleDrillStepTest, ::testing::Range(1, 8));

TEST_F(BattleGunsTest, CancelDuringTheDrillSpillsTheMarkedShot) {
  startLoadingAndMark({2, 9});
  press(at(R::drillStart));
  press(at(R::cannonRegion));
  press(at(R::cancelButton));
  EXPECT_EQ(battle.loadMode, 0);
  EXPECT_EQ(voyage.gunState[2], kGunEmpty);
  EXPECT_EQ(voyage.gunState[9], kGunEmpty);
  EXPECT_EQ(voyage.shot, 43) << "the shot taken for the marked guns is lost";
  EXPECT_EQ(pointer.pointerClip.top, 168);
}

TEST_F(BattleGunsTest, UnmarkingAGunGivesItsShotBack) {
  // With a single shot the marking goes down to exactly 0 and the unmarking back to 1, so both
  // ends of the count are covered.
  voyage.shot = 1;
  startLoadingAndMark({5});
  EXPECT_EQ(voyage.shot, 0);
  press(at(R::gunRegion(5)));
  EXPECT_EQ(voyage.gunState[5], kGunEmpty);
  EXPECT_EQ(voyage.shot, 1);
  EXPECT_EQ(screenArea(168, 12, 176, 20), drawnArea([] { drawShotCount(1); }, 168, 12, 176, 20));
}

TEST_F(BattleGunsTest, WithNoShotLeftMarkingShowsDialogOneAndChangesNothing) {
  voyage.shot = 0;
  press(at(R::loadButton));
  bool dialogShown = false;
  // The pointer's limits tell where the game is: top 110 is the deck during loading and 168 the
  // panel. Any other top means that a dialog holds the pointer.
  probes()["in-dialog"] = [&] { dialogShown = pointer.pointerClip.top != 110 && pointer.pointerClip.top != 168; };
  // The script has to be loaded before the press, because the dialog opens inside it and waits
  // there for the answer.
  platform::headless::loadScriptText("wait 2\nprobe in-dialog\n" + answerFirst());
  press(at(R::gunRegion(7)));
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(voyage.gunState[7], kGunEmpty);
  EXPECT_EQ(voyage.shot, 0);
  EXPECT_EQ(battle.loadMode, 2);
  EXPECT_EQ(pointer.pointerClip.top, 110);
  EXPECT_EQ(cues.speakerPaused, 0) << "the speaker is resumed after the dialog";
}

TEST_F(BattleGunsTest, ALoadedOrDestroyedGunBuzzesTwiceWhileChoosing) {
  voyage.gunState[3] = kGunLoaded;
  voyage.gunState[4] = kGunDestroyed;
  press(at(R::loadButton));
  for (int16_t g : {3, 4}) {
    uint32_t callbacks = callbacksDuring([&] { press(at(R::gunRegion(g))); });
    // Two buzzes give 8 to 10 callbacks. The lower bound rules out a single buzz, the upper one a
    // third.
    EXPECT_GE(callbacks, 8u);
    EXPECT_LE(callbacks, 10u);
  }
  EXPECT_EQ(voyage.gunState[3], kGunLoaded);
  EXPECT_EQ(voyage.gunState[4], kGunDestroyed);
  EXPECT_EQ(voyage.shot, 45);
}

// The button is a point, not a region, so that a case can also click away from a corner.
struct ElevationCase {
  int16_t start;
  Spot button;
  int16_t expected;
};

class BattleElevationTest : public BattleGunsTest, public ::testing::WithParamInterface<ElevationCase> {};

TEST_P(BattleElevationTest, TheElevationStepsWithinItsLimits) {
  const ElevationCase& c = GetParam();
  voyage.elevation = c.start;
  press(c.button);
  EXPECT_EQ(voyage.elevation, c.expected);
  hidePointer();
  EXPECT_EQ(screenArea(168, 40, 176, 48), drawnArea([&] { drawAimNumber(c.expected); }, 168, 40, 176, 48));
}

// Both limits are tried from the limit itself and from one step inside it: 49 stays 49 and 48
// becomes 49, 0 stays 0 and 1 becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, BattleElevationTest,
                         ::testing::Values(ElevationCase{49, at(R::elevationUp), 49},
                                           ElevationCase{48, at(R::elevationUp), 49},
                                           ElevationCase{0, at(R::elevationDown), 0},
                                           ElevationCase{1, at(R::elevationDown), 0},
                                           ElevationCase{25, at(R::elevationDown), 24},
                                           // The arrow's right part over the number's cells.
                                           ElevationCase{25, Spot{39, 170}, 24}));

TEST_F(BattleGunsTest, TheElevationNumberIsNotSpoiltByTheArrowStandingOverIt) {
  voyage.elevation = 30;
  // The arrow stands at column 39 and reaches over the number, which starts at column 40. The
  // click lowers 30 to 29 beneath it. Moving the arrow away afterwards uncovers those cells, so
  // remains of the old number or of the arrow would show in the comparison.
  press(Spot{39, 170});
  movePointer(20, 10);
  hidePointer();
  EXPECT_EQ(screenArea(168, 40, 176, 48), drawnArea([] { drawAimNumber(29); }, 168, 40, 176, 48));
}

class BattleFireStateTest : public BattleGunsTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(BattleFireStateTest, FiringAGunThatIsNotLoadedBuzzesAndStartsNothing) {
  voyage.gunState[voyage.selectedGun] = GetParam();
  uint32_t callbacks = callbacksDuring([&] { press(at(R::fireButton)); });
  EXPECT_TRUE(buzzed(callbacks));
  EXPECT_EQ(battle.flameActive, 0);
  EXPECT_EQ(voyage.gunState[voyage.selectedGun], GetParam());
  EXPECT_EQ(pointer.pointerVisible, 1);
  EXPECT_FALSE(noiseTimerActive());
}

INSTANTIATE_TEST_SUITE_P(States, BattleFireStateTest, ::testing::Values(kGunEmpty, kGunMarked, kGunDestroyed));

TEST_F(BattleGunsTest, FiringALoadedGunEmptiesItHidesThePointerAndLightsTheFlame) {
  // The fire button acts on the selected gun, which is gun 8 here.
  voyage.gunState[8] = kGunLoaded;
  press(at(R::fireButton));
  EXPECT_EQ(voyage.gunState[8], kGunEmpty);
  EXPECT_EQ(battle.flameActive, 1);
  EXPECT_EQ(pointer.pointerVisible, 0);
  EXPECT_TRUE(noiseTimerActive());
  // An active noise timer alone would not tell which noise is playing, so the band is checked too.
  uint16_t low = 0, high = 0;
  noiseBand(&low, &high);
  EXPECT_EQ(low, 8000);
  EXPECT_EQ(high, 12000);
}

struct MoveCase {
  int16_t gun;
  Spot button;
  int16_t expected;  // the gun after the move; the same gun: refused with a buzz
};

class BattleMoveTest : public BattleGunsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BattleMoveTest, TheArrowsMoveOneGunAndRefuseToLeaveTheDeck) {
  const MoveCase& c = GetParam();
  voyage.selectedGun = c.gun;
  // No battle loop runs here, so the tick that carries the walk is hooked up by hand before the
  // press. finishMove() then brings the walk to its end before the gun is checked.
  timer.battleTickHook = battleTick;
  uint32_t callbacks = callbacksDuring([&] { press(c.button); });
  finishMove();
  EXPECT_EQ(voyage.selectedGun, c.expected);
  if (c.expected == c.gun) {
    EXPECT_TRUE(buzzed(callbacks));
  }
  // The target must be back at this value whether the move was made or refused.
  EXPECT_EQ(battle.moveTarget, -17);
}

// Gun 1 refuses to go left and gun 15 to go right, while 15 to 14 shows that the last gun can
// still be left inwards.
INSTANTIATE_TEST_SUITE_P(Cases, BattleMoveTest,
                         ::testing::Values(MoveCase{8, at(R::moveLeftA), 7}, MoveCase{8, at(R::moveRightA), 9},
                                           MoveCase{8, at(R::moveLeftB), 7}, MoveCase{8, Spot{77, 184}, 9},
                                           MoveCase{1, at(R::moveLeftA), 1}, MoveCase{15, at(R::moveRightB), 15},
                                           MoveCase{15, at(R::moveLeftB), 14}));

TEST_F(BattleGunsTest, AMoveRequestTheWayItGoesIsIgnoredTheOtherWayTurnsIt) {
  moveToGun(+1);
  EXPECT_EQ(battle.moveRequested, 1);
  // The ticks get the first move under way. Only then does a second request count as the same way,
  // which sets nothing, or the other way, which asks for a turn.
  battleTick();
  battleTick();
  moveToGun(+1);
  EXPECT_EQ(battle.reverseRequested, 0);
  moveToGun(-1);
  EXPECT_EQ(battle.reverseRequested, 1);
}

TEST_F(BattleGunsTest, ClicksDoNothingWhileThePointerIsHidden) {
  hidePointer();
  // movePointer() takes a distance, not a place, so the way to the load button is worked out from
  // where the pointer stands.
  movePointer(int16_t(R::loadButton.left - pointer.pointerX), int16_t(R::loadButton.top - pointer.pointerY));
  uint32_t callbacks = callbacksDuring([] { buttonPressed(); });
  // Not even a buzz is allowed: a hidden pointer makes the click count for nothing, not for a
  // wrong click.
  EXPECT_EQ(callbacks, 0u);
  EXPECT_EQ(battle.loadMode, 0);
}

}  // namespace
}  // namespace battletest
