// Fullscreen that stays whole where the window manager ignores the request (or
// there is none): SDL then draws for the screen's size into the window's old
// size, and the picture is cut off. The window is made the screen's size
// itself, so the picture is whole and centred at the largest 4:3 size.
#include <SDL.h>

#include "host/sdl/parts.h"

#ifdef KESTREL_HAVE_X11
// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <SDL_syswm.h>
#endif

namespace platform::sdl {

void keepFullscreenWhole(SDL_Window* window) {
#ifdef KESTREL_HAVE_X11
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
  Display* display = info.info.x11.display;
  ::Window x11Window = info.info.x11.window, root;
  int x, y;
  unsigned width, height, border, depth;
  XSync(display, False);
  if (!XGetGeometry(display, x11Window, &root, &x, &y, &width, &height, &border, &depth)) return;
  if (int(width) == screen.w && int(height) == screen.h) return;  // the window manager did it
  XMoveResizeWindow(display, x11Window, screen.x, screen.y, unsigned(screen.w), unsigned(screen.h));
  XRaiseWindow(display, x11Window);
  XSync(display, False);
#else
  (void)window;
#endif
}

}  // namespace platform::sdl
