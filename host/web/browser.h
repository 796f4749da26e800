// The browser back end (emscripten): the screen on the page's canvas, the
// speaker through Web Audio, keyboard, mouse (pointer lock) and gamepads from
// the page's events, in real time. The page's own script (web/page.js) does the
// browser's side through the small library web/library.js; the game's waits
// reach the browser through the pump, which yields to it (Asyncify).
#pragma once

namespace platform::web {

// Installs the browser as the machine's back end, in real time.
bool start();
// The back end installed now (headless, for a script played in the page)
// tells the page when the game has replaced a file, as the browser's does:
// the page keeps the score table in the browser's storage.
void keepFilesInPageStorage();

}  // namespace platform::web
