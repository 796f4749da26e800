// The host's pauses: help (F1) and the player being away (the window or the
// page lost). While one is on, the game stands still inside the pump it was
// in: no timer interrupt runs, the clock and the sound stop, and every key,
// click and stick move goes to the pause, not to the game. The screen shown is
// a copy of the game's with the pause's picture drawn on it; the game's own
// screen memory is never touched. When the pause ends the game goes on exactly
// where it stood, as if no time had passed.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace platform {

enum class PauseKind : uint8_t { none, help, away };

// Draws the picture of a pause onto copy (the screen as the game left it, to
// be changed freely) for page `page`, counted from 0; returns how many pages
// the pause has (at least 1). Set by the layers above, which know the game.
using PausePainter = int (*)(PauseKind kind, int page, uint8_t (&copy)[kScreenBytes]);
void setPausePainter(PausePainter painter);

// Whether leaving the window (or hiding the page) pauses the game: on unless
// the player turns it off at start. Kept over a reset of the machine.
void setPauseWhenAway(bool on);
bool pauseWhenAway();

// For back ends. F1: opens help, or closes it when it is open.
void requestHelp();
// The window lost its focus or the page was hidden: pauses, when that is on
// and no pause is on yet. A key or a click ends that pause.
void playerAway();
// A pause is on (asked for, or held by the pump now). Kept by pause.cpp and
// read without a call: the pump and the headless script look on every pass.
extern bool pauseIsOn;
inline bool gamePaused() { return pauseIsOn; }
PauseKind pauseKind();
int pausePage();
int pausePageCount();

// Keys while paused, as PC scan codes: Esc and F1 end help, Space, PgDn,
// Enter, the right and down arrows turn to the next page, PgUp, Backspace,
// the left and up arrows to the one before, Home and End to the first and the
// last. Any key ends a pause for being away.
void pauseKey(uint8_t scanCode);

}  // namespace platform
