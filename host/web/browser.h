// The browser back end (emscripten): the screen on the page's canvas, the
// speaker through Web Audio, keyboard, mouse (pointer lock) and gamepads from
// the page's events, in real time. The page's own script (web/page.js) does the
// browser's side through the small library web/library.js; the game's waits
// reach the browser through the pump, which yields to it (Asyncify).
#pragma once

#include <string>

namespace platform::web {

// Installs the browser as the machine's back end, in real time.
bool start();
// The back end installed now (headless, for a script played in the page)
// tells the page when the game has replaced a file, as the browser's does:
// the page keeps the score table in the browser's storage.
void keepFilesInPageStorage();

// Continuing the last run on the page: where the replay ends the page is told
// and the game held there (paused as for the player away), so that it goes on
// only when the player is back, from exactly where the run was left.
void holdAtReplayEnd();
// The state dump the page may ask for at any pump (a test of the page, with
// --dump-state): the program's script command "dump". Never input of the game.
void setStateDumpCommand(void (*dump)(const std::string& arguments));

}  // namespace platform::web
