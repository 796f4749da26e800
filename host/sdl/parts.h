// The pieces of the desktop back end, private to host/sdl/.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/sdl/desktop.h"
#include "machine/host.h"

namespace platform::sdl {

// Window and presentation (sdl_video.cpp).
bool videoOpen(const DesktopOptions& options);
void videoClose();
void videoHandleEvent(const SDL_Event& event);
void videoToggleFullscreen();
// The window one multiple of 320 x 240 larger or smaller (in a window only),
// remembered in the settings file.
void videoChangeScale(int step);
// Presents the screen when it changed (or the window needs it), at most about 60
// times a second and no oftener than the display refreshes; never waits for the
// display.
void videoPresentIfDue(uint64_t now);
bool videoHasFocus();
SDL_Window* videoWindow();
// In fullscreen, makes the window the screen's size when the window manager
// did not (fullscreen.cpp).
void keepFullscreenWhole(SDL_Window* window);
// The game's icon on the window (window_icon.cpp).
void setWindowIcon(SDL_Window* window);
// A point of the window (in SDL's window coordinates) as a place on the
// 320 x 200 picture, held to its edges; false without a window.
bool videoPictureFromWindow(int windowX, int windowY, float* x, float* y);
// The time by which the pump must come back to show a changed screen, or
// UINT64_MAX when nothing waits to be shown; before is the time the pump would
// come back anyway (nearer than the next look: the screen is not compared).
uint64_t videoShowBy(uint64_t before);
// A thin bar over black, filled to done (0-1), in place of the picture (the
// replay of --continue); the picture comes back at the next exposure. False
// without a window to draw in.
bool videoShowBar(double done);

// The display going away under the game (sdl_display.cpp): the X server ended
// or the window destroyed by another program. Once lost, nothing may call into
// SDL's video or input again: they would talk to a display that is not there.
void displayWatchStart(SDL_Window* window);
bool displayLost();
// Ends the game with its files whole, one line and exit status 1, when the
// display is lost.
void endIfDisplayLost();

// Keyboard, mouse and joystick (sdl_input.cpp).
void inputOpen();
void inputClose();
void inputHandleEvent(const SDL_Event& event);
// Events become input-stream events as they are handled.
bool inputMousePresent();
void inputMouseInUse(bool inUse);
void inputFocusChanged(bool focused);
// The joystick is read, not told: its state is posted whenever it changed.
void inputPostStickChanges();

// Sound (sdl_audio.cpp). Without a device the speaker is silent.
void audioOpen(const DesktopOptions& options);
void audioClose();
void audioSpeakerEvent(const SpeakerEvent& event);
// The player's keys for the sound (remembered in the settings file): the
// volume in steps of per cent, held to 0-100, and the small speaker's filter.
void audioToneStart(const DesktopOptions& options);
void audioChangeVolume(int step);
void audioToggleFilter();
// Silences the device while the game is paused, and lets it play on after.
void audioPause(bool paused);

}  // namespace platform::sdl
