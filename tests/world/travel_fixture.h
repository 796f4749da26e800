// Shared set-up of the sea chart and voyage-step tests: the game-flow machine
// with the keypad chosen, a voyage as it starts, a stand-in for the battle that
// records every passage and answers with chosen outcomes, and small builders of
// keypad scripts.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/kestrel.h"
#include "battle/battle.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "machine/host.h"
#include "port/market.h"
#include "sound/speaker.h"
#include "tests/support/flow_fixture.h"
#include "world/chart.h"
#include "world/passage.h"
#include "world/travel.h"
#include "world/voyage.h"

namespace traveltest {

// One passage as the stand-in saw it.
struct Passage {
  int16_t kind;
  uint8_t screenFirstByte;  // which picture the passage started from
  int16_t quitFlagThen;
  int16_t port, destination;
};

// The battle's part in a voyage step: the outcomes to answer with, in order
// (a quiet passage when none is left), and the passages seen.
struct BattleStandIn {
  std::deque<int16_t> outcomes;
  std::vector<Passage> passages;
  // The generator and the rumour memory as a won encounter leaves them, so a
  // test can replay the booty's draws.
  uint32_t randomAtWin = 0;
  int16_t lastRumourAtWin = -1;
};
inline BattleStandIn standIn;

inline int16_t standInBattle(int16_t kind) {
  standIn.passages.push_back({kind, platform::screen[0], quitFlag, voyage.port, voyage.destination});
  int16_t outcome = underWay;
  if (!standIn.outcomes.empty()) {
    outcome = standIn.outcomes.front();
    standIn.outcomes.pop_front();
  }
  if (outcome == won) {
    standIn.randomAtWin = randomState();
    standIn.lastRumourAtWin = market.lastRumour;
  }
  voyage.gameStatus = outcome;
  return outcome;
}

// The screens a script captured while the game waited, as text.
inline std::vector<std::string> screens;
inline void captureScreen(const std::string&) { screens.push_back(dialogtest::screenText()); }
// The message of the dialog box on the screen, its lines joined by spaces and
// every run of spaces made one, so that it compares with the formatted text
// whatever the wrap did.
inline std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    char d = c == '\n' ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
inline std::vector<std::string> messages;
inline void captureMessage(const std::string&) {
  std::string text;
  // From the line under the top frame down to the buttons' top line.
  for (int row = 7; row < 24 && dialogtest::rowText(row, 1, 37).find('+') == std::string::npos; ++row) {
    text += dialogtest::messageLine(row) + " ";
  }
  messages.push_back(squeezed(text));
}
// The pointer and the voyage at a point of a script, and whether the error
// buzz (a noise from 500 Hz) has sounded since the last note.
struct Note {
  int16_t pointerX, pointerY, day, food, destination, port;
  bool buzzed;
};
inline std::vector<Note> notes;
inline void takeNote(const std::string&) {
  notes.push_back({pointer.pointerX, pointer.pointerY, voyage.day, voyage.food, voyage.destination, voyage.port,
                   speaker.requestBottom == 500});
  speaker.requestBottom = 0;
}
inline void pressCtrlBreak(const std::string&) { platform::requestBreak(); }
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// Lets the screen that takes the next key come up first.
const std::string kSettle = "wait 20\nsettle\n";
const std::string kPress = "key kp5\n" + kSettle;
const std::string kCapture = kSettle + "capture\n";
const std::string kNote = kSettle + "note\n";
const std::string kMessage = kSettle + "message\n";
// From anywhere on a row of two buttons to the left or right one, and press.
const std::string kAye = repeated("key kp4\n", 12) + kPress;
const std::string kNay = repeated("key kp6\n", 12) + kPress;

// Keypad steps: 3 byte columns sideways, 6 lines up or down.
inline std::string moveBy(int columns, int lines) {
  std::string keys;
  keys += repeated(columns < 0 ? "key kp4\n" : "key kp6\n", (columns < 0 ? -columns : columns) / 3);
  keys += repeated(lines < 0 ? "key kp8\n" : "key kp2\n", (lines < 0 ? -lines : lines) / 6);
  return keys;
}

class Fixture : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    setUpHardware();
    travel.playPassage = standInBattle;
    standIn = BattleStandIn{};
    screens.clear();
    notes.clear();
    messages.clear();
    platform::headless::addScriptCommand("message", captureMessage);
    platform::headless::addScriptCommand("note", takeNote);
    platform::headless::addScriptCommand("ctrlbreak", pressCtrlBreak);
    platform::headless::addScriptCommand("capture", captureScreen);
    setPointerClip(Region{0, 0, 188, 77});
    dialog.dialogSavesScreen = 1;
    speaker.requestBottom = 0;
    newVoyage();  // day 1 in Casablanca with 32 men and 224 food
  }
  void TearDown() override { flowtest::Fixture::TearDown(); }

  // A voyage step with the chart's opening dialog answered and then keys.
  static void stepWith(const std::string& keys) {
    platform::headless::loadScriptText(kSettle + kPress + keys);
    voyageStep();
  }
};

}  // namespace traveltest
