// The desktop back end: real time, the SDL event loop run by the pump, and the
// signals that ask for a break or a quit.
#include "platform/sdl_backend.h"

#include <signal.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/realtime.h"
#include "platform/sdl_parts.h"

namespace platform::sdl {

namespace {

bool running = false;

// Signal handlers only raise the machine's flags; the pump acts on them.
extern "C" void onSigint(int) { requestBreak(); }
extern "C" void onSigterm(int) { requestQuit(); }

void installSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onSigint;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = onSigterm;
  sigaction(SIGTERM, &action, nullptr);
}

void handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      requestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) requestQuit();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) inputFocusChanged(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) inputFocusChanged(false);
      videoHandleEvent(event);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      videoHandleEvent(event);
      break;
    default:
      inputHandleEvent(event);
      break;
  }
}

// Asking the window system for events costs more than the rest of a pump; a
// few milliseconds between looks is still far quicker than any player.
constexpr uint64_t kEventPollClocks = kPitHz / 125;
uint64_t lastEventPoll = 0;

void pumpEvents(uint64_t nextDue, bool) {
  uint64_t now = realtimeNow();
  if (now - lastEventPoll >= kEventPollClocks) {
    lastEventPoll = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
  }
  videoPresentIfDue(now);
  realtimeWait(nextDue);
}

void shutdown() {
  if (!running) return;
  running = false;
  audioClose();
  inputClose();
  videoClose();
  SDL_Quit();
}

Backend makeBackend() {
  Backend b{};
  b.now = realtimeNow;
  b.pumpEvents = pumpEvents;
  b.speaker = audioSpeakerEvent;
  b.mousePresent = inputMousePresent;
  b.mouseMotion = inputMouseMotion;
  b.mouseButton = inputMouseButton;
  b.mouseInUse = inputMouseInUse;
  b.joystick = inputJoystick;
  b.shutdown = shutdown;
  return b;
}

}  // namespace

bool start(const DesktopOptions& options) {
  realtimeNow();  // machine time 0 is now
  // The game's own handlers decide what SIGINT and SIGTERM mean.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kestrel: cannot open the window: %s (try --headless)\n", SDL_GetError());
    return false;
  }
  if (!videoOpen(options)) {
    SDL_Quit();
    return false;
  }
  running = true;
  inputOpen();
  audioOpen();
  installSignalHandlers();
  setBackend(makeBackend());
  resetMachine();
  return true;
}

}  // namespace platform::sdl
