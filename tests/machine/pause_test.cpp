// The host's pauses (help and away) in the machine: the input they take
// instead of the game, the pages they turn, the copy of the screen they show,
// and the pump's wait, in which no interrupt runs and no machine time passes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"
#include "machine/pause_machine.h"
#include "machine/pc_keys.h"
#include "machine/realtime.h"

namespace {

using platform::PauseKind;

// Marks the copy with its page and the pause's kind: three pages of help.
int threePages(PauseKind kind, int page, uint8_t (&copy)[platform::kScreenBytes]) {
  copy[0] = uint8_t(0x40 + page);
  copy[1] = kind == PauseKind::away ? 0xAA : 0x55;
  return 3;
}

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    platform::setPauseWhenAway(true);
    platform::setPausePainter(threePages);
    platform::setVideoMode(4);
    std::memset(platform::screen, 0x11, platform::kScreenBytes);
  }
  void TearDown() override {
    platform::setPausePainter(nullptr);
    platform::setPauseWhenAway(true);
    platform::resetMachine();
  }
  // Every kind of input a player can give, posted now.
  void everyInput() {
    platform::pushKey(0x1E, 'a');
    platform::pushKeypadKey(5);
    platform::requestBreak();
    platform::headless::moveMouse(40, 0);
    platform::headless::setMouseButton(true);
    platform::headless::setMouseButton(false);
  }
};

TEST_F(PauseTest, HelpTakesEveryInputAndTheGameGetsNone) {
  uint64_t posted = platform::inputPostedCount();
  platform::requestHelp();
  ASSERT_TRUE(platform::gamePaused());
  EXPECT_EQ(platform::pauseKind(), PauseKind::help);
  everyInput();
  EXPECT_EQ(platform::inputPostedCount(), posted);
  platform::pauseKey(0x01);  // Esc
  EXPECT_FALSE(platform::gamePaused());
  // Nothing reached the devices: no key, no break, no motion, no press.
  EXPECT_FALSE(platform::biosKeyWaiting());
  int16_t dx = 0, dy = 0;
  platform::mouseMotion(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(platform::mouseButtons(), 0);
  // The same input outside a pause reaches the game.
  everyInput();
  EXPECT_GT(platform::inputPostedCount(), posted);
  EXPECT_TRUE(platform::biosKeyWaiting());
}

TEST_F(PauseTest, HelpTurnsItsPagesWithTheKeysItNamesAndShowsThemOnACopy) {
  uint8_t before[platform::kScreenBytes];
  std::memcpy(before, platform::screen, sizeof before);
  platform::writeCrtRegister(2, 43);  // caught in a hit's shake: the game's picture 16 pixels over
  platform::requestHelp();
  ASSERT_NE(platform::pauseOverlay(), nullptr);
  EXPECT_EQ(platform::pausePageCount(), 3);
  struct Turn {
    uint8_t scan;
    int page;
  };
  // Space, PgDn, past the end, PgUp, Home, End, Backspace, Enter, the arrows.
  const Turn turns[] = {{0x39, 1}, {0x51, 2}, {0x51, 2}, {0x49, 1}, {0x47, 0}, {0x4F, 2},
                        {0x0E, 1}, {0x1C, 2}, {0x4B, 1}, {0x4D, 2}, {0x48, 1}, {0x50, 2}};
  for (const Turn& turn : turns) {
    platform::pauseKey(turn.scan);
    EXPECT_EQ(platform::pausePage(), turn.page) << int(turn.scan);
    EXPECT_EQ(platform::pauseOverlay()[0], 0x40 + turn.page);
  }
  // The screen shown is the copy; the game's own is as it was.
  uint32_t rgb[320 * 200];
  platform::renderRgb(rgb);
  EXPECT_NE(rgb[0], platform::pixelColour(0));  // 0x42: the copy's first pixel has value 1, unshifted
  EXPECT_EQ(std::memcmp(before, platform::screen, sizeof before), 0);
  platform::pauseKey(0x3B);  // F1 closes as Esc does
  EXPECT_FALSE(platform::gamePaused());
  EXPECT_EQ(platform::pauseOverlay(), nullptr);
  platform::renderRgb(rgb);
  EXPECT_EQ(rgb[0], platform::pixelColour(0));
  // F1 opens and closes help through the same call.
  platform::requestHelp();
  platform::requestHelp();
  EXPECT_FALSE(platform::gamePaused());
}

TEST_F(PauseTest, AwayEndsAtAKeyOrAClickThatTheGameNeverGets) {
  platform::playerAway();
  ASSERT_EQ(platform::pauseKind(), PauseKind::away);
  EXPECT_EQ(platform::pauseOverlay()[1], 0xAA);
  // Help waits for the player while away: another loss of focus changes nothing.
  platform::playerAway();
  platform::headless::moveMouse(40, 0);
  EXPECT_TRUE(platform::gamePaused());
  platform::headless::setMouseButton(true);
  EXPECT_FALSE(platform::gamePaused());
  platform::headless::setMouseButton(false);  // the release of that press
  EXPECT_EQ(platform::mouseButtons(), 0);
  // A key ends it as well, and is no key in the game.
  platform::playerAway();
  platform::pushKey(0x39, ' ');
  EXPECT_FALSE(platform::gamePaused());
  EXPECT_FALSE(platform::biosKeyWaiting());
  // F1 while away turns to help.
  platform::playerAway();
  platform::pauseKey(0x3B);
  EXPECT_EQ(platform::pauseKind(), PauseKind::help);
}

TEST_F(PauseTest, TheOptionOffLeavesTheGameRunningWhenThePlayerIsAway) {
  platform::setPauseWhenAway(false);
  platform::playerAway();
  EXPECT_FALSE(platform::gamePaused());
  platform::pushKey(0x39, ' ');
  EXPECT_TRUE(platform::biosKeyWaiting());
  // Help still pauses.
  platform::requestHelp();
  EXPECT_TRUE(platform::gamePaused());
}

TEST_F(PauseTest, TheDevicesComeBackAsTheyAreButForThePressThatEndedThePause) {
  // A press held when help opens, released meanwhile: the game gets the release.
  platform::headless::setMouseButton(true);
  platform::requestHelp();
  platform::headless::setMouseButton(false);
  platform::headless::setStick(1, 0);
  platform::pauseKey(0x01);
  EXPECT_EQ(platform::mouseButtons(), 1);  // the press before the pause
  EXPECT_EQ(platform::mouseButtons(), 0);  // then released
  EXPECT_FLOAT_EQ(platform::stickNow().x, 1);
  // The stick's button that ends a pause for being away is no press in the game.
  platform::playerAway();
  platform::headless::setFire(true);
  EXPECT_FALSE(platform::gamePaused());
  platform::pump();
  EXPECT_FALSE(platform::stickNow().fire);
}

TEST_F(PauseTest, AQuitEndsThePauseAndReachesTheGame) {
  platform::requestHelp();
  platform::requestQuit();
  EXPECT_FALSE(platform::gamePaused());
  EXPECT_TRUE(platform::quitRequested());
}

TEST_F(PauseTest, F1IsTheHostsAndTypingWhilePausedMakesNoText) {
  uint64_t posted = platform::inputPostedCount();
  uint8_t typing = 0;
  EXPECT_EQ(platform::pressPcKey(platform::hid::f1, false, false, false, false, &typing), platform::KeyPress::taken);
  EXPECT_TRUE(platform::gamePaused());
  // A letter would leave its text for later: while paused it is only a key.
  EXPECT_EQ(platform::pressPcKey(platform::hid::a, false, false, false, false, &typing), platform::KeyPress::taken);
  EXPECT_EQ(platform::pressPcKey(platform::hid::pageDown, false, false, false, false, &typing),
            platform::KeyPress::taken);
  EXPECT_EQ(platform::pausePage(), 1);
  EXPECT_EQ(platform::pressPcKey(platform::hid::f1, false, false, false, false, &typing), platform::KeyPress::taken);
  EXPECT_FALSE(platform::gamePaused());
  EXPECT_EQ(platform::inputPostedCount(), posted);
  // The keypad turns the pages too.
  platform::requestHelp();
  platform::pushKeypadKey(3);
  EXPECT_EQ(platform::pausePage(), 1);
  platform::pushKeypadKey(9);
  EXPECT_EQ(platform::pausePage(), 0);
}

// A real-time back end as the desktop's: its clock runs on during the pause
// and leaves the paused span out afterwards.
struct FakeHost {
  uint64_t raw = 0, skipped = 0, pausedAt = 0;
  int pausedTurns = 0;
  std::vector<bool> changes;
  bool overlayShown = false;
};
FakeHost host;
int interrupts = 0;

TEST_F(PauseTest, ThePumpHoldsThePauseWithNoInterruptAndNoMachineTime) {
  host = FakeHost{};
  interrupts = 0;
  platform::Backend b = platform::backend();
  b.now = [] { return host.raw - host.skipped; };
  b.pumpEvents = [](uint64_t, bool, bool) { host.raw += 1193; };
  b.pausedEvents = [] {
    host.raw += platform::kPitHz;  // a second of the player reading
    uint32_t rgb[320 * 200];
    platform::renderRgb(rgb);
    host.overlayShown = host.overlayShown || rgb[0] != platform::pixelColour(0);
    if (++host.pausedTurns == 5) platform::pauseKey(0x01);
  };
  b.pauseChanged = [](bool paused) {
    host.changes.push_back(paused);
    if (paused) {
      host.pausedAt = host.raw;
    } else {
      host.skipped += host.raw - host.pausedAt;
    }
  };
  platform::setBackend(b);
  platform::resetMachine();
  std::memset(platform::screen, 0, platform::kScreenBytes);
  platform::setTimerInterrupt(32768, [] { ++interrupts; });
  for (int i = 0; i < 200; ++i) platform::pump();
  int before = interrupts;
  uint64_t clockBefore = platform::elapsedClocks();
  platform::requestHelp();
  platform::pump();
  EXPECT_EQ(host.pausedTurns, 5);
  EXPECT_EQ(host.changes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(host.overlayShown);
  EXPECT_FALSE(platform::gamePaused());
  // Five seconds went by on the host; the machine saw one pump's step.
  EXPECT_EQ(platform::elapsedClocks(), clockBefore + 1193);
  EXPECT_LE(interrupts - before, 1);  // the one due at that pump, before it held
  // A terminating signal ends the pause at once: the game takes it next.
  platform::requestHelp();
  host.pausedTurns = 0;
  platform::requestQuitFromSignal();
  platform::pump();
  EXPECT_FALSE(platform::gamePaused());
  EXPECT_TRUE(platform::quitRequested());
}

TEST(RealTime, ASkipLeavesThePausedSpanOutOfTheClock) {
  platform::realtimeNow();  // the clock's start, if this is its first use
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  uint64_t before = platform::realtimeNow();
  platform::realtimeSkip(platform::kPitHz / 1000);
  uint64_t after = platform::realtimeNow();
  // Far less than a millisecond passes between the two reads.
  EXPECT_LT(after, before);
  EXPECT_GE(after + platform::kPitHz / 1000, before);
}

}  // namespace
