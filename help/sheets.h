// The help's pages for the screen the player is on, and the picture of each
// of the host's pauses, chosen from the game's state without changing it.
#pragma once

#include <cstdint>
#include <vector>

#include "help/game_view.h"
#include "help/pages.h"
#include "input/pointer.h"
#include "machine/pause.h"

// The pages of a screen's help, in order, for this view of the game.
struct HelpSheet {
  const HelpPage* page;
  bool framed;  // the drill's next click: its place is framed on the deck
  Region place;
};
std::vector<HelpSheet> helpSheets(const GameView& view);
// The file of docs/help that tells of a screen.
const char* helpFileOf(HelpScreen screen);

// The machine's painter: page `page` of the pause's picture onto copy.
int paintPause(platform::PauseKind kind, int page, uint8_t (&copy)[platform::kScreenBytes]);
