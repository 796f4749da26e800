// The desktop back end: real time and the SDL event loop run by the pump.
#include "host/sdl/desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sdl/parts.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/pause.h"
#include "machine/realtime.h"

namespace platform::sdl {

namespace {

bool running = false;

void handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: requestQuit(); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) requestQuit();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) inputFocusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        inputFocusChanged(false);
        playerAway();
      }
      videoHandleEvent(event);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: videoHandleEvent(event); break;
    default: inputHandleEvent(event); break;
  }
}

// Asking the window system for events costs more than the rest of a pump; a
// few milliseconds between looks is still far quicker than any player.
constexpr uint64_t kEventPollClocks = kPitHz / 125;
uint64_t lastEventPoll = 0;

// True when any event was handled.
bool handleWaitingEvents(uint64_t now) {
  lastEventPoll = now;
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    handleEvent(event);
    any = true;
  }
  inputPostStickChanges();
  return any;
}

// Sleeps until wakeAt or the next input event, whichever comes first: a waiting
// game costs next to nothing, and a key still reaches it at once. True when an
// event ended the sleep.
bool waitForEventOrTime(uint64_t wakeAt) {
  uint64_t now = realtimeNow();
  if (wakeAt <= now) return false;
  // Whole milliseconds in the window system's wait, the rest in a precise sleep.
  uint64_t ms = (wakeAt - now) * 1000 / kPitHz;
  if (ms >= 1) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(std::min<uint64_t>(ms, 1000)))) {
      handleEvent(event);
      handleWaitingEvents(realtimeNow());
      return true;
    }
  }
  realtimeWait(wakeAt);
  return false;
}

// Input handled by a pump is taken into the machine by the next one: neither
// may sleep before the game has seen it.
bool inputNotSeenYet = false;
// The replay's bar is in the window: the game's screen must be shown again.
bool barShown = false;

void pumpEvents(uint64_t nextDue, bool, bool mayWait) {
  endIfDisplayLost();
  if (barShown && !displayLost()) {
    barShown = false;
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    videoHandleEvent(exposed);
  }
  if (displayLost()) {
    // The game is ending (its exit routines may still pump): no events, no
    // screen, only time.
    if (mayWait) realtimeWait(nextDue);
    return;
  }
  uint64_t now = realtimeNow();
  bool mustNotSleep = inputNotSeenYet;
  inputNotSeenYet = false;
  if (now - lastEventPoll >= kEventPollClocks && handleWaitingEvents(now)) inputNotSeenYet = mustNotSleep = true;
  endIfDisplayLost();
  videoPresentIfDue(now);
  endIfDisplayLost();
  if (!mayWait || mustNotSleep) return;
  // A screen changed but not shown yet must not wait for the next tick.
  if (waitForEventOrTime(std::min(nextDue, videoShowBy(nextDue)))) inputNotSeenYet = true;
  endIfDisplayLost();
}

void mouseInUse(bool inUse) {
  if (!displayLost()) inputMouseInUse(inUse);
}

// The paused loop: the window's events (keys and clicks go to the pause), the
// pause's picture, and a sleep of at most a frame until the next event.
// A display lost meanwhile ends the game from here as from any pump.
void pausedEvents() {
  endIfDisplayLost();
  uint64_t now = realtimeNow();
  handleWaitingEvents(now);
  endIfDisplayLost();
  videoPresentIfDue(now);
  endIfDisplayLost();
  if (gamePaused()) waitForEventOrTime(now + kPitHz / 60);
  endIfDisplayLost();
}

// The sound stops with the game; the time the game stood still is no time
// for it, so nothing is made up afterwards.
uint64_t pausedSince = 0;
void pauseChanged(bool paused) {
  if (paused) {
    pausedSince = realtimeNow();
    audioPause(true);
    return;
  }
  realtimeSkip(realtimeNow() - pausedSince);
  audioPause(false);
}

bool shutdown() {
  if (!running) return true;
  running = false;
  audioClose();
  // A lost display takes the window and SDL's own end with it.
  if (displayLost()) return true;
  inputClose();
  videoClose();
  SDL_Quit();
  return true;
}

Backend makeBackend() {
  Backend b{};
  b.now = realtimeNow;
  b.pumpEvents = pumpEvents;
  b.speaker = audioSpeakerEvent;
  b.mousePresent = inputMousePresent;
  b.mouseInUse = mouseInUse;
  b.shutdown = shutdown;
  b.pausedEvents = pausedEvents;
  b.pauseChanged = pauseChanged;
  return b;
}

// Wayland's library reports on the standard error stream that it cannot find
// its socket: with no WAYLAND_SOCKET, no absolute WAYLAND_DISPLAY and no
// XDG_RUNTIME_DIR it never can, and that line would come before the game's
// own. SDL then tries its other drivers in their usual order, as it would after
// Wayland failed. A driver the player named is left alone.
void skipUnreachableWayland() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  const char* display = std::getenv("WAYLAND_DISPLAY");
  bool reachable = set("WAYLAND_SOCKET") || (display && display[0] == '/') || set("XDG_RUNTIME_DIR");
  if (reachable || set("SDL_VIDEODRIVER")) return;
  std::string others;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!driver || std::strcmp(driver, "wayland") == 0) continue;
    others += (others.empty() ? "" : ",") + std::string(driver);
  }
  if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace

bool start(const DesktopOptions& options) {
  realtimeNow();  // machine time 0 is now
  // The program's own handlers decide what the terminal's signals mean.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  skipUnreachableWayland();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kestrel: cannot open the window: %s (try --headless)\n", SDL_GetError());
    return false;
  }
  // Without any display SDL falls back to a driver that shows nothing: a game
  // no one can see or end. Only a player who asked for such a driver gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
    std::fprintf(stderr,
                 "kestrel: no display found; start it from a desktop session, or run it without one with "
                 "--headless (see README)\n");
    SDL_Quit();
    return false;
  }
  if (!videoOpen(options)) {
    SDL_Quit();
    return false;
  }
  running = true;
  displayWatchStart(videoWindow());
  inputOpen();
  audioToneStart(options);
  if (options.sound) audioOpen(options);
  setBackend(makeBackend());
  resetMachine();
  return true;
}

void showReplayProgress(double done) {
  endIfDisplayLost();
  handleWaitingEvents(realtimeNow());
  endIfDisplayLost();
  if (done < 0 || !videoShowBar(done)) return;
  barShown = true;
}

void setWindowTitle(const char* title) {
  if (videoWindow() && !displayLost()) SDL_SetWindowTitle(videoWindow(), title);
}

}  // namespace platform::sdl
