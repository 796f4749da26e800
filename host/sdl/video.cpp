// The window: the 320 x 200 screen shown at 4:3 (as 320 x 240), scaled sharply
// (nearest neighbour up to a whole multiple, then smoothly to the exact size, so
// pixels stay crisp and evenly sized), letterboxed in black, high-DPI aware.
// Where OpenGL is itself drawn in software (no GPU: Mesa's llvmpipe), the
// window's own pixels are written instead, only the rows that changed, so a
// battle costs what its moving parts cost rather than a whole frame.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/sdl/parts.h"
#include "host/sdl/scaler.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace platform::sdl {

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kMaxFramesPerSecond = 60;
constexpr int kMaxPrescale = 16;

struct Video {
  SDL_Window* window = nullptr;
  // One of the two: the renderer, or the window's own pixels (in software).
  SDL_Renderer* renderer = nullptr;
  bool inSoftware = false;
  SDL_Surface* surface = nullptr;  // the window's pixels as last drawn into
  SDL_Rect drawnTarget{};          // and where the picture is in them
  Scaler scaler;
  SDL_Texture* screen = nullptr;     // 320 x 200, as the machine presents it
  SDL_Texture* prescaled = nullptr;  // a whole multiple of it
  int prescaleX = 0, prescaleY = 0;
  bool targetsWork = true;
  bool needPresent = true;  // exposed, resized or reset: present even if unchanged
  bool screenDirty = true;
  uint64_t lastLook = 0;  // the last time a frame could have been shown
  bool lookedOnce = false;
  int windowedWidth = 0, windowedHeight = 0;            // the size to come back to from fullscreen
  uint64_t frameClocks = kPitHz / kMaxFramesPerSecond;  // at most one look a frame of the display
  uint32_t pixels[kWidth * kHeight];
  uint32_t uploaded[kWidth * kHeight];  // the screen texture's pixels
  bool uploadedWhole = false;
};

Video video;

int fittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  // Leave room for the window frame and the desktop's panels.
  int byWidth = usable.w * 9 / 10 / (kWidth);
  int byHeight = usable.h * 9 / 10 / (kHeight * 6 / 5);
  return std::max(1, std::min(byWidth, byHeight));
}

void destroyTextures() {
  if (video.prescaled) SDL_DestroyTexture(video.prescaled);
  if (video.screen) SDL_DestroyTexture(video.screen);
  video.prescaled = video.screen = nullptr;
  video.uploadedWhole = false;
  video.prescaleX = video.prescaleY = 0;
}

bool createScreenTexture() {
  video.screen =
      SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!video.screen) return false;
  SDL_SetTextureScaleMode(video.screen, SDL_ScaleModeNearest);
  return true;
}

void outputSize(int* w, int* h) {
  if (video.renderer) {
    SDL_GetRendererOutputSize(video.renderer, w, h);
  } else {
    SDL_GetWindowSizeInPixels(video.window, w, h);
  }
}

// The largest 4:3 rectangle of the drawable, centred.
SDL_Rect pictureRect() {
  int w = 0, h = 0;
  outputSize(&w, &h);
  SDL_Rect r;
  if (int64_t(w) * kAspectHeight > int64_t(h) * kAspectWidth) {
    r.h = h;
    r.w = h * kAspectWidth / kAspectHeight;
  } else {
    r.w = w;
    r.h = w * kAspectHeight / kAspectWidth;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

// The intermediate texture: nearest-neighbour to the whole multiple at or above
// the target, so the final smooth step only shrinks by less than one multiple.
SDL_Texture* prescaledFor(const SDL_Rect& target) {
  if (!video.targetsWork) return nullptr;
  int sx = std::clamp((target.w + kWidth - 1) / kWidth, 1, kMaxPrescale);
  int sy = std::clamp((target.h + kHeight - 1) / kHeight, 1, kMaxPrescale);
  if (video.prescaled && sx == video.prescaleX && sy == video.prescaleY) return video.prescaled;
  if (video.prescaled) SDL_DestroyTexture(video.prescaled);
  video.prescaled =
      SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kWidth * sx, kHeight * sy);
  if (!video.prescaled) {
    video.targetsWork = false;  // scale directly from then on
    return nullptr;
  }
  SDL_SetTextureScaleMode(video.prescaled, SDL_ScaleModeLinear);
  video.prescaleX = sx;
  video.prescaleY = sy;
  return video.prescaled;
}

// The rows that changed, scaled into the window's pixels and sent to the
// display alone; all of it, letterbox too, when the window's pixels are new.
void presentInSoftware(bool all) {
  // Made anew by SDL when the window's size changed.
  SDL_Surface* surface = SDL_GetWindowSurface(video.window);
  if (!surface || surface->format->BytesPerPixel != 4) return;
  SDL_Rect target = pictureRect();
  if (surface != video.surface || !SDL_RectEquals(&target, &video.drawnTarget)) {
    video.surface = surface;
    video.drawnTarget = target;
    video.scaler.resize(target.w, target.h);
    all = true;
  }
  renderRgb(video.pixels);
  if (!video.scaler.take(video.pixels) && !all) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (all) SDL_FillRect(surface, nullptr, 0);
  uint32_t* pixels = static_cast<uint32_t*>(surface->pixels) + size_t(target.y) * (surface->pitch / 4) + target.x;
  SDL_Rect bands[16];
  int count = 0;
  video.scaler.draw(pixels, surface->pitch / 4, all, [&](int first, int rows) {
    if (count == int(std::size(bands))) {
      // Few bands are usual; many are merged into the last.
      SDL_Rect& last = bands[count - 1];
      last.h = target.y + first + rows - last.y;
      return;
    }
    bands[count++] = SDL_Rect{target.x, target.y + first, target.w, rows};
  });
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) {
    SDL_UpdateWindowSurface(video.window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(video.window, bands, count);
  }
}

// Only the rows from the first changed to the last go to the texture.
void uploadChangedRows() {
  constexpr size_t kRow = kWidth * sizeof(uint32_t);
  int first = 0, last = kHeight - 1;
  if (video.uploadedWhole) {
    while (first < kHeight && std::memcmp(video.pixels + first * kWidth, video.uploaded + first * kWidth, kRow) == 0) {
      ++first;
    }
    if (first == kHeight) return;
    while (std::memcmp(video.pixels + last * kWidth, video.uploaded + last * kWidth, kRow) == 0) --last;
  }
  SDL_Rect rows{0, first, kWidth, last - first + 1};
  if (SDL_UpdateTexture(video.screen, &rows, video.pixels + first * kWidth, int(kRow)) != 0) return;
  std::memcpy(video.uploaded + first * kWidth, video.pixels + first * kWidth, kRow * size_t(rows.h));
  video.uploadedWhole = true;
}

// The display's refresh rate, where it tells one, bounds the looks: a frame
// it cannot show is not drawn.
void takeDisplayRate() {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(video.window);
  int rate = kMaxFramesPerSecond;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    rate = std::min(rate, mode.refresh_rate);
  }
  video.frameClocks = kPitHz / uint64_t(rate);
}

void present() {
  if (video.inSoftware) {
    presentInSoftware(video.needPresent);
    return;
  }
  if (!video.screen && !createScreenTexture()) return;
  renderRgb(video.pixels);
  uploadChangedRows();
  SDL_Rect target = pictureRect();
  bool exact = target.w % kWidth == 0 && target.h % kHeight == 0;
  SDL_Texture* prescaled = exact ? nullptr : prescaledFor(target);
  if (prescaled) {
    SDL_SetRenderTarget(video.renderer, prescaled);
    SDL_RenderCopy(video.renderer, video.screen, nullptr, nullptr);
    SDL_SetRenderTarget(video.renderer, nullptr);
  }
  SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
  SDL_RenderClear(video.renderer);
  SDL_RenderCopy(video.renderer, prescaled ? prescaled : video.screen, nullptr, &target);
  SDL_RenderPresent(video.renderer);
}

// Mesa's rasterisers on the processor: drawing through them is drawing in
// software with more steps.
bool openGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, software)) return true;
  }
  return false;
}

// The window's own pixels, sent by the window system itself (not through a
// texture, which here would be OpenGL again), in the screen's 0xRRGGBB.
bool windowPixelsUsable() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(video.window);
  return surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
         surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
}

bool videoShows() { return video.renderer || video.inSoftware; }

}  // namespace

bool videoOpen(const DesktopOptions& options) {
  // The pump must never wait for the display.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  int scale = options.scale > 0 ? options.scale : fittingScale();
  scale = std::clamp(scale, 1, kMaxPrescale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  video.window = SDL_CreateWindow("Kestrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
                                  kHeight * 6 / 5 * scale, flags);
  if (!video.window) {
    std::fprintf(stderr, "kestrel: cannot open the window: %s (try --headless)\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(video.window, kWidth, kHeight * 6 / 5);
  setWindowIcon(video.window);
  video.windowedWidth = kWidth * scale;
  video.windowedHeight = kHeight * 6 / 5 * scale;
  // SDL_RENDER_DRIVER (or its hint) chooses as it does for SDL; "software"
  // is the window's own pixels.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = driver && SDL_strcasecmp(driver, "software") == 0;
  if (!software) {
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (video.renderer && !driver && openGlInSoftware(video.renderer)) {
      SDL_DestroyRenderer(video.renderer);
      video.renderer = nullptr;
      software = true;
    }
  }
  if (software) video.inSoftware = windowPixelsUsable();
  if (!video.renderer && !video.inSoftware) {
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  }
  takeDisplayRate();
  if (video.inSoftware) {
    keepFullscreenWhole(video.window);
    video.needPresent = true;
    return true;
  }
  if (!video.renderer || !createScreenTexture()) {
    std::fprintf(stderr, "kestrel: cannot draw in the window: %s\n", SDL_GetError());
    videoClose();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(video.renderer, &info) == 0 && !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
    video.targetsWork = false;
  }
  // After the renderer, which may have made the window anew.
  keepFullscreenWhole(video.window);
  video.needPresent = true;
  return true;
}

void videoClose() {
  destroyTextures();
  if (video.renderer) SDL_DestroyRenderer(video.renderer);
  if (video.window) SDL_DestroyWindow(video.window);
  video.renderer = nullptr;
  video.inSoftware = false;
  video.surface = nullptr;
  video.drawnTarget = SDL_Rect{};
  video.window = nullptr;
}

void videoHandleEvent(const SDL_Event& event) {
  if (event.type == SDL_RENDER_DEVICE_RESET) {
    destroyTextures();
    video.needPresent = true;
  } else if (event.type == SDL_RENDER_TARGETS_RESET) {
    video.needPresent = true;
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED: video.needPresent = true; break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: takeDisplayRate(); break;
      default: break;
    }
  }
}

void videoToggleFullscreen() {
  if (!video.window) return;
  bool full = SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN;
  if (full) {
    SDL_SetWindowFullscreen(video.window, 0);
    // Some window managers leave the window at the screen's size.
    if (video.windowedWidth > 0) SDL_SetWindowSize(video.window, video.windowedWidth, video.windowedHeight);
    saveSetting(Setting::fullscreen, false);
  } else {
    SDL_GetWindowSize(video.window, &video.windowedWidth, &video.windowedHeight);
    SDL_SetWindowFullscreen(video.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    keepFullscreenWhole(video.window);
    saveSetting(Setting::fullscreen, true);
  }
  video.needPresent = true;
}

void videoChangeScale(int step) {
  if (!video.window || (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(video.window, &w, &h);
  int scale = std::clamp(std::min(w / kWidth, h / (kHeight * 6 / 5)) + step, 1, kMaxPrescale);
  SDL_SetWindowSize(video.window, kWidth * scale, kHeight * 6 / 5 * scale);
  video.needPresent = true;
  saveSetting(Setting::scale, scale);
}

void videoPresentIfDue(uint64_t now) {
  if (!videoShows()) return;
  if (video.lookedOnce && now - video.lastLook < video.frameClocks) return;
  // Looked at only once a frame: the comparison of the screen is not free.
  video.lastLook = now;
  video.lookedOnce = true;
  if (takeScreenChanged()) video.screenDirty = true;
  if (!video.screenDirty && !video.needPresent) return;
  if (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
  present();
  video.screenDirty = video.needPresent = false;
}

uint64_t videoShowBy(uint64_t before) {
  if (!videoShows()) return UINT64_MAX;
  uint64_t nextLook = video.lastLook + video.frameClocks;
  if (before <= nextLook) return UINT64_MAX;
  if (takeScreenChanged()) video.screenDirty = true;
  return video.screenDirty || video.needPresent ? nextLook : UINT64_MAX;
}

bool videoPictureFromWindow(int windowX, int windowY, float* x, float* y) {
  if (!videoShows()) return false;
  int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(video.window, &windowW, &windowH);
  outputSize(&outputW, &outputH);
  if (windowW <= 0 || windowH <= 0) return false;
  // High-DPI: the drawable has more pixels than the window has points.
  double px = (windowX + 0.5) * outputW / windowW, py = (windowY + 0.5) * outputH / windowH;
  SDL_Rect r = pictureRect();
  *x = float(std::clamp((px - r.x) * kWidth / r.w, 0.0, kWidth - 0.001));
  *y = float(std::clamp((py - r.y) * kHeight / r.h, 0.0, kHeight - 0.001));
  return true;
}

bool videoShowBar(double done) {
  if (!videoShows()) return false;
  int w = 0, h = 0;
  outputSize(&w, &h);
  SDL_Rect track{w / 4, h / 2, w / 2, std::max(2, h / 100)};
  SDL_Rect part = track;
  part.w = int(track.w * std::clamp(done, 0.0, 1.0));
  // The CGA's dark grey and light cyan.
  if (video.inSoftware) {
    SDL_Surface* surface = SDL_GetWindowSurface(video.window);
    if (!surface) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_FillRect(surface, &track, SDL_MapRGB(surface->format, 0x55, 0x55, 0x55));
    SDL_FillRect(surface, &part, SDL_MapRGB(surface->format, 0x55, 0xFF, 0xFF));
    SDL_UpdateWindowSurface(video.window);
    // The picture drawn next must cover the whole window again.
    video.surface = nullptr;
  } else {
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    SDL_SetRenderDrawColor(video.renderer, 0x55, 0x55, 0x55, 255);
    SDL_RenderFillRect(video.renderer, &track);
    SDL_SetRenderDrawColor(video.renderer, 0x55, 0xFF, 0xFF, 255);
    SDL_RenderFillRect(video.renderer, &part);
    SDL_RenderPresent(video.renderer);
  }
  video.needPresent = true;
  return true;
}

SDL_Window* videoWindow() { return video.window; }

bool videoHasFocus() { return video.window && (SDL_GetWindowFlags(video.window) & SDL_WINDOW_INPUT_FOCUS); }

}  // namespace platform::sdl
