// Which screen the player is on, told from the game's state alone: the last
// picture shown, the battle's state and its drill step, what the voyage has
// come to and the words on the screen. Reading it changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "input/pointer.h"

enum class HelpScreen : uint8_t {
  deviceMenu,
  start,
  chart,
  trader,
  manifest,
  store,
  yard,
  battle,
  finalFight,
  booty,
  lagoon,
  map,
  ransom,
  scores,
};

// What of the game's state decides the screen.
struct GameView {
  bool pictureShown = false;  // any picture since the program started
  std::string picture;        // the last one, lower case without folder or ".pak"; "" when unknown
  bool inBattle = false;      // the battle's tick runs
  int16_t battleKind = 0;
  int16_t loadMode = 0;           // the drill's step, 0 when no loading is under way
  bool gunMarked = false;         // a gun waits to be loaded by the drill
  int16_t gameStatus = 2;         // underWay
  bool endOfVoyageWords = false;  // the score screen's (or its question's) words are shown
};

HelpScreen screenOf(const GameView& view);
// The view of the game as it stands now.
GameView viewOfGame();

// The place on the deck the drill's next click goes to, with the page of
// docs/help/drill.txt that tells it (its index), for a view with loading
// under way; false when none is.
bool drillNextClick(const GameView& view, int* page, Region* place);

// The name of the picture held in the game's picture buffer, found among the
// cached pictures ("africa"); "" when none matches.
std::string lastPictureName();
