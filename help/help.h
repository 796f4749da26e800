// Help on every screen (F1) and the line of a pause for the player away: the
// pictures the host's pauses show over the game (help/sheets.h).
#pragma once

// Gives the machine the help's pictures for its pauses.
void installHelp();
