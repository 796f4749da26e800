// Shared set-up of the port tests: the game-flow machine with a picture for each
// port screen, a voyage as it starts (without the market drift), and a player
// who works through a list of clicks with the keypad: for each one it steps the
// pointer until it lies on the target, checks what the screen shows, and presses
// 5. Every screen the game shows is thus played as a player plays it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "clock/timer.h"
#include "dialog/dialog.h"
#include "port/trader.h"
#include "sound/speaker.h"
#include "tests/support/flow_fixture.h"

namespace porttest {

// The fill byte of each port picture, to tell the screens apart.
constexpr uint8_t kTraderFill = 0x11;
constexpr uint8_t kManifestFill = 0x22;
constexpr uint8_t kStoreFill = 0x66;
constexpr uint8_t kYardFill = 0x44;

// What the player saw when pressing.
struct Seen {
  std::string text;  // the dialog's message lines joined, or "" with no dialog
  uint8_t picture;   // the top-left byte of the screen: the picture under everything
  uint32_t clock;
  uint16_t noiseBottom;  // the low band of the last noise burst (the error buzz is 500)
};

// One press: the pointer is stepped onto target, then the screen must show
// expect (a part of the dialog's message; kNoDialog: no dialog at all; "": not
// checked). A click with a screenshot path presses nothing but writes the
// screen as it waits.
struct Click {
  Region target;
  std::string expect;
  const char* label;
  std::string screenshot;
};

inline const std::string kNoDialog = "\x01no dialog";

// The message of the dialog on screen: its framed lines from row 7 down to the
// bottom frame, trimmed and joined with single spaces ("" when no box is drawn).
inline std::string dialogText() {
  if (dialogtest::rowText(6, 0, 38) != std::string(39, '#')) return "";
  std::string text;
  for (int row = 7; row < 25; ++row) {
    if (dialogtest::rowText(row, 0, 38) == std::string(39, '#')) break;
    std::string line = dialogtest::messageLine(row);
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    if (!text.empty()) text += ' ';
    text += line.substr(start);
  }
  return text;
}

// A dialog button by its columns; the dialog's clip keeps the pointer on its row.
inline Region buttonColumns(int16_t left, int16_t right) { return {0, left, 199, right}; }

struct Span {
  int16_t left, right;
};
// Buttons of the rows the port uses (byte columns of their rectangles).
constexpr Span kAye{14, 23}, kNay{36, 45}, kContinue{18, 39};
constexpr Span kBuyMenu{6, 15}, kSellMenu{16, 27}, kStoreMenu{28, 41}, kRepairsMenu{42, 59}, kShipMenu{60, 71};
constexpr Span kAccept{6, 21}, kDicker{24, 39}, kPass{44, 55};
constexpr Span kMinus10{10, 19}, kMinus1{22, 29}, kClose{32, 45}, kPlus1{48, 55}, kPlus10{58, 67};
constexpr Span kHire{14, 25}, kHirePass{38, 49};
constexpr Span kBuyShot{12, 21}, kShotPass{34, 45};

// Things on the pictures, as the art draws them.
constexpr Region kTeaShelf{102, 21, 108, 30}, kSilkShelf{84, 21, 90, 33}, kMusketsShelf{54, 21, 72, 30};
constexpr Region kMedicineShelf{120, 27, 138, 33}, kCocoaShelf{54, 51, 72, 60}, kWoolShelf{132, 42, 138, 48};
constexpr Region kTobaccoShelf{96, 33, 108, 36}, kRumShelf{60, 42, 72, 48};
constexpr Region kManifestFloor{176, 60, 188, 77};  // below the shelves: no good
constexpr Region kCrewCorner{12, 3, 78, 15}, kShotPile{96, 66, 150, 77}, kProvisions{108, 0, 162, 27};
constexpr Region kShopkeeper{84, 38, 138, 56}, kWindow{0, 51, 60, 77}, kDoor{0, 17, 96, 29};
constexpr Region kStoreFloor{170, 30, 188, 60};  // the mat before the counter: nothing

class Player {
 public:
  std::deque<Click> plan;
  std::vector<Seen> seen;
  std::string failure;
  int keysForThisClick = 0;

  Player& press(Span button, std::string expect = "", const char* label = "button") {
    plan.push_back({buttonColumns(button.left, button.right), std::move(expect), label, ""});
    return *this;
  }
  Player& point(Region thing, const char* label = "picture") {
    plan.push_back({thing, kNoDialog, label, ""});
    return *this;
  }
  Player& screenshot(std::string path) {
    plan.push_back({{}, "", "screenshot", std::move(path)});
    return *this;
  }
  // Raises the chooser's quantity from 0 by tens and ones, then CLOSE.
  Player& choose(int quantity, std::string expectAtClose = "") {
    for (int i = 0; i < quantity / 10; ++i) press(kPlus10, "", "+10");
    for (int i = 0; i < quantity % 10; ++i) press(kPlus1, "", "+1");
    return press(kClose, std::move(expectAtClose), "CLOSE");
  }
};

inline Player* activePlayer = nullptr;
// Each play gives its script lines a new number, so that lines left over from an
// earlier play (after its screen returned) do nothing.
inline int playNumber = 0;
constexpr int kMostKeysForOneClick = 90;

inline void continuePlay(const std::string& lines) {
  platform::headless::loadScriptText(lines + "player " + std::to_string(playNumber) + "\n");
}

// The script command behind the player: one key, then wait until the game has
// taken it and waits again.
inline void playerStep(const std::string& number) {
  if (number != std::to_string(playNumber)) return;
  Player* player = activePlayer;
  if (player == nullptr || !player->failure.empty()) return;  // script ends
  // The last key too must reach the game before the script may end.
  if (timer.keyReady) {
    continuePlay("wait 1\nsettle\n");
    return;
  }
  if (player->plan.empty()) return;
  const Click& click = player->plan.front();
  if (!click.screenshot.empty()) {
    std::string lines = "screenshot " + click.screenshot + "\nsettle\n";
    player->plan.pop_front();
    continuePlay(lines);
    return;
  }
  int dx = pointer.pointerX < click.target.left ? 1 : pointer.pointerX > click.target.right ? -1 : 0;
  int dy = pointer.pointerY < click.target.top ? 1 : pointer.pointerY > click.target.bottom ? -1 : 0;
  const char* key = nullptr;
  if (dx == 0 && dy == 0) {
    Seen now = {dialogText(), platform::screen[0], timer.clockTicks, speaker.requestBottom};
    bool wanted = click.expect == kNoDialog ? now.text.empty()
                  : click.expect.empty()    ? true
                                            : now.text.find(click.expect) != std::string::npos;
    if (!wanted) {
      player->failure = std::string("at \"") + click.label + "\" (click " + std::to_string(player->seen.size()) +
                        ") wanted \"" + (click.expect == kNoDialog ? "no dialog" : click.expect) +
                        "\" but the screen shows \"" + now.text + "\"";
      return;
    }
    player->seen.push_back(now);
    player->plan.pop_front();
    player->keysForThisClick = 0;
    key = "kp5";
  } else {
    if (++player->keysForThisClick > kMostKeysForOneClick) {
      player->failure = std::string("the pointer cannot reach \"") + click.label + "\" from " +
                        std::to_string(pointer.pointerX) + ", " + std::to_string(pointer.pointerY);
      return;
    }
    static const char* const kSteps[3][3] = {{"kp7", "kp8", "kp9"}, {"kp4", nullptr, "kp6"}, {"kp1", "kp2", "kp3"}};
    key = kSteps[dy + 1][dx + 1];
  }
  continuePlay(std::string("key ") + key + "\nsettle\n");
}

class Fixture : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    writePortPictures();
    setUpHardware();
    startingVoyage();
    platform::headless::addScriptCommand("player", playerStep);
    speaker.requestBottom = 0;
  }
  void TearDown() override {
    activePlayer = nullptr;
    flowtest::Fixture::TearDown();
  }

  static void writePortPictures() {
    std::filesystem::path pak = flowtest::writeGameData() / "pak";
    flowtest::writeBytes(pak / "trader.pak", flowtest::runPicture(kTraderFill, 125));
    flowtest::writeBytes(pak / "manifest.pak", flowtest::runPicture(kManifestFill, 125));
    flowtest::writeBytes(pak / "genstore.pak", flowtest::runPicture(kStoreFill, 125));
    flowtest::writeBytes(pak / "repair.pak", flowtest::runPicture(kYardFill, 125));
  }

  // The state a new voyage sets, in Casablanca, with the prices not drifted.
  static void startingVoyage() {
    voyage = VoyageState{};
    setStartingVoyage(voyage);
    voyage.day = 1;
    voyage.newsPrice = 1000;
    voyage.clueIndex = 2;
  }

  // Plays screen() through the player's clicks; the screen must return by
  // itself once they are done, without a quit request (or, with endsByQuit, wait
  // for more and so meet the end of the script, which asks to quit).
  void play(Player& player, const std::function<void()>& screen, bool endsByQuit = false) {
    activePlayer = &player;
    ++playNumber;
    continuePlay("settle\n");
    screen();
    activePlayer = nullptr;
    EXPECT_EQ(player.failure, "");
    EXPECT_TRUE(player.plan.empty()) << player.plan.size() << " clicks left, the next \"" << player.plan.front().label
                                     << "\"";
    if (endsByQuit) {
      EXPECT_EQ(quitFlag, 1) << "the screen returned without waiting for the player";
    } else {
      EXPECT_EQ(quitFlag, 0) << "the screen ended by a quit request, not by the player";
    }
  }
};

}  // namespace porttest
