// Losing the display: the X server going away under the game, or another
// program destroying the game's window. Left to Xlib, the first prints a line
// and exits from inside the library, and the second gives an X error that does
// the same (or nothing, and the game runs on without a window). Either way the
// state dump, the recording and the sound file would be left unfinished. Here
// both end the game as a closed window does, its files whole, with one line
// and exit status 1.
#include "host/sdl/parts.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "machine/machine.h"

#ifdef KESTREL_HAVE_X11
// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <SDL_syswm.h>
#endif

namespace platform::sdl {

namespace {

enum Loss : int { notLost, serverGone, windowDestroyed };

// Written by Xlib's handlers, which may run on any thread that talks to the
// display (in practice the main thread, where SDL's video lives).
std::atomic<int> loss{notLost};
std::string displayName;
bool ending = false;  // the game's end after the loss has begun

[[noreturn]] void endForLoss() {
  // Once only: the end itself may meet the lost display again.
  if (ending) exitProgramAtOnce(1);
  ending = true;
  if (loss == serverGone) {
    std::fprintf(stderr, "kestrel: the display %s was lost (its X server went away); the game ends\n",
                 displayName.c_str());
  } else {
    std::fprintf(stderr,
                 "kestrel: the display was lost (another program destroyed the game's window); the game ends\n");
  }
  std::fflush(stderr);
  exitProgramAtOnce(1);
}

#ifdef KESTREL_HAVE_X11
bool onMainThread() { return syscall(SYS_gettid) == getpid(); }

Window gameWindow = 0;
XErrorHandler previousErrorHandler = nullptr;

// Xlib gives up on a broken connection here and exits when this returns: it
// must not return. Nothing in it may talk to the display again.
int onConnectionLost(Display*) {
  loss = serverGone;
  if (!onMainThread()) {
    // The game's state belongs to the main thread: this one waits there for
    // good while the main thread, at its next pump, ends the game.
    for (;;) pause();
  }
  endForLoss();
}

// Requests about the game's window once it is gone fail; every other X error
// goes where it went before (SDL's own handler, then Xlib's).
int onXError(Display* display, XErrorEvent* error) {
  bool aboutTheWindow =
      error->resourceid == gameWindow && (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (aboutTheWindow) loss = windowDestroyed;
  // Once the window is gone, what hung on it (its input context, its drawable)
  // fails too: the game ends at its next pump all the same.
  if (loss != notLost) return 0;
  return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// Runs inside SDL as it queues each window-system event: the window's
// destruction is noted, and none of these events is queued.
int watchEvent(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == gameWindow) {
    loss = windowDestroyed;
  }
  return 0;
}
#endif

}  // namespace

void displayWatchStart(SDL_Window* window) {
#ifdef KESTREL_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gameWindow = info.info.x11.window;
  const char* name = DisplayString(info.info.x11.display);
  displayName = name ? name : "";
  XSetIOErrorHandler(onConnectionLost);
  previousErrorHandler = XSetErrorHandler(onXError);
  SDL_SetEventFilter(watchEvent, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

bool displayLost() { return loss != notLost; }

void endIfDisplayLost() {
  if (displayLost() && !ending) endForLoss();
}

}  // namespace platform::sdl
