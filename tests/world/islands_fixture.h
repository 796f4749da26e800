// Shared set-up of the island, ransom and score-table tests: the flow fixture's
// machine and data directory with small pictures of the five screens (each a
// fill of its own, so a screen shows which picture lies under it), a stand-in
// for the battle's outcome, and scripted keypad input with captures of the
// screens the game waits on.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/scores.h"
#include "battle/battle.h"
#include "machine/host.h"
#include "tests/support/flow_fixture.h"
#include "world/islands.h"
#include "world/ransom.h"

namespace islandstest {

constexpr uint8_t kLagoonFill = 0x15;
constexpr uint8_t kMapFill = 0x26;
constexpr uint8_t kRansomFill = 0x37;
constexpr uint8_t kNoShipFill = 0x48;
constexpr uint8_t kShipSinkFill = 0x59;

// A screen the game waited on, with the state beside it.
struct Capture {
  std::string text;
  uint8_t pictureByte;  // screen byte of line 199, column 79: below every dialog
  int16_t pointerVisible, pointerX, pointerY;
  int16_t day;
};

inline std::vector<Capture>& captures() {
  static std::vector<Capture> list;
  return list;
}

inline void capture(const std::string&) {
  captures().push_back({dialogtest::screenText(), platform::screen[screenOffset(199, 79)], pointer.pointerVisible,
                        pointer.pointerX, pointer.pointerY, voyage.day});
}
inline void pressCtrlBreak(const std::string&) { platform::requestBreak(); }

// The battle as the ransom meeting sees it: the outcome a test chose.
struct FightStandIn {
  int calls = 0;
  int16_t kind = 0;
  int16_t outcome = won;
};
inline FightStandIn& fightStandIn() {
  static FightStandIn standIn;
  return standIn;
}
inline int16_t standInFight(int16_t kind) {
  FightStandIn& f = fightStandIn();
  ++f.calls;
  f.kind = kind;
  return f.outcome;  // only returned: the meeting must take the outcome over itself
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number n stands alone in the text (no digit before or after it).
inline bool containsNumber(const std::string& text, long n) {
  std::string digits = std::to_string(n);
  for (size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
    bool before = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
    size_t end = at + digits.size();
    bool after = end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]));
    if (!before && !after) return true;
  }
  return false;
}

// The message of the dialog box on a captured screen as one line: the framed
// lines joined by single spaces, so that a phrase reads the same however the
// box wrapped it.
inline std::string messageOf(const std::string& screen) {
  std::string message;
  for (size_t start = 0; start < screen.size();) {
    size_t end = screen.find('\n', start);
    std::string row = screen.substr(start, end - start);
    start = end == std::string::npos ? screen.size() : end + 1;
    if (row.size() < 38 || row[0] != '#' || row[1] != ' ') continue;
    std::string line = row.substr(2, 35);
    size_t first = line.find_first_not_of(' ');
    // Empty lines and the button row (whose frames the pointer may cover).
    if (first == std::string::npos || line.find('|') != std::string::npos || line.find("--") != std::string::npos)
      continue;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    message += (message.empty() ? "" : " ") + line;
  }
  return message;
}

// Script pieces: the keypad key that answers a dialog is taken by the timer tick
// a little before the dialog acts on it, so a short wait lets the next screen come.
const std::string kSettle = "wait 20\nsettle\n";
const std::string kNext = kSettle + "capture\n";
inline std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}
const std::string kPress = "key kp5\n";
// Keeps a script going while the game finishes with its last answer.
const std::string kOutlast = "wait 40\n";
// From anywhere on a row of two buttons, to the right one, or the left, and press.
const std::string kPressRight = repeated("key kp6\n", 12) + kPress;
const std::string kPressLeft = repeated("key kp4\n", 12) + kPress;

class IslandsFixture : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    const std::filesystem::path pak = flowtest::writeGameData() / "pak";
    flowtest::writeBytes(pak / "lagoon.pak", flowtest::runPicture(kLagoonFill, 125));
    flowtest::writeBytes(pak / "map.pak", flowtest::runPicture(kMapFill, 125));
    flowtest::writeBytes(pak / "ransom.pak", flowtest::runPicture(kRansomFill, 125));
    flowtest::writeBytes(pak / "noship.pak", flowtest::runPicture(kNoShipFill, 125));
    flowtest::writeBytes(pak / "shipsink.pak", flowtest::runPicture(kShipSinkFill, 125));
    // No score file of an earlier test, in any letter case, nor its new copy.
    for (const auto& entry : std::filesystem::directory_iterator(pak)) {
      if (strncasecmp(entry.path().filename().c_str(), "scores", 6) == 0) std::filesystem::remove(entry.path());
    }
    setUpHardware();
    ransom.fight = standInFight;
    fightStandIn() = FightStandIn{};
    captures().clear();
    platform::headless::addScriptCommand("capture", capture);
    platform::headless::addScriptCommand("ctrlbreak", pressCtrlBreak);
    // A voyage under way in the middle of the ocean.
    voyage.gameStatus = underWay;
    voyage.day = 5;
    voyage.gold = 5000;
    voyage.men = 32;
    voyage.clueIndex = 2;
    voyage.treasureIsland = 1;
    voyage.kidnapperIsland = 3;
    voyage.port = 0;
  }
  static std::filesystem::path scoreFile() { return flowtest::writeGameData() / "pak" / "scores.dat"; }
};

}  // namespace islandstest
