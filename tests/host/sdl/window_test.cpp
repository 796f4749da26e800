// The real game in a real window, as a player meets it: a private X server
// (Xvfb), the device choice and the first answers typed with xdotool, the
// window's pixels read back, and the window closed as a window manager closes
// it. Skipped where Xvfb or xdotool is not installed (CI installs both).
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScale = 5;  // 1600 x 1200: whole multiples both ways (5 x 6 a pixel)
constexpr int kWidth = 320 * kScale, kHeight = 240 * kScale;
// The sixteen colours of the CGA.
const std::set<uint32_t> kCgaColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& errorsPath = "/dev/null") {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
  int null = open("/dev/null", O_RDWR);
  int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null, 0);
  dup2(null, 1);
  dup2(errors >= 0 ? errors : null, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits for the child up to the limit; its exit status, or -1 when it had to be
// killed or died of a signal.
int waitFor(pid_t pid, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool waitUntil(double seconds, const std::function<bool()>& done) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window's pixels, 0xRRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A screen pixel of the game, read at the middle of its block.
uint32_t gamePixel(const Picture& p, int x, int y) { return p.at(x * kScale + kScale / 2, y * kScale * 6 / 5 + 3); }

int countGame(const Picture& p, uint32_t colour, int top = 0, int bottom = 200) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < 320; ++x) n += gamePixel(p, x, y) == colour;
  return n;
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    dir = fs::temp_directory_path() / ("kestrel_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The server picks a free display itself and tells its number. Two servers
    // started at the same moment can pick the same one, and the later then
    // ends without a number: start again.
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
      int numberPipe[2];
      ASSERT_EQ(pipe(numberPipe), 0);
      server = spawn(
          {"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0", "1700x1300x24", "-nolisten", "tcp"},
          {});
      close(numberPipe[1]);
      char c;
      while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
      close(numberPipe[0]);
      if (number.empty()) {
        waitFor(server, 5);
        server = 0;
      }
    }
    ASSERT_FALSE(number.empty()) << "the X server did not start";
    display = ":" + number;
    ASSERT_TRUE(waitUntil(10, [&] { return (x = XOpenDisplay(display.c_str())) != nullptr; })) << "no X server";
  }
  void TearDown() override {
    if (game > 0) waitFor(game, 0);
    if (x) XCloseDisplay(x);
    if (server > 0) {
      kill(server, SIGTERM);
      waitFor(server, 5);
    }
    if (!dir.empty()) fs::remove_all(dir);
  }

  void startGame(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {testpaths::kestrelExecutable().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // In a sanitizer build the window system's own libraries (the bus, the GL
    // drivers) leave allocations behind at exit; the headless tests check ours.
    environment = {"DISPLAY=" + display, "HOME=" + dir.string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                   "XDG_STATE_HOME=" + (dir / "state").string(), "LSAN_OPTIONS=detect_leaks=0"};
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    game = spawn(argv, environment, (dir / "errors").string());
    // The first window found may be one the back end drops again: looked for
    // until one is shown.
    ASSERT_TRUE(waitUntil(10, [&] {
      window = findWindow(DefaultRootWindow(x));
      return window != 0 && isViewable(window);
    })) << "no window";
  }

  bool isViewable(Window w) {
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes;
    bool viewable = XGetWindowAttributes(x, w, &attributes) && attributes.map_state == IsViewable;
    XSync(x, False);
    XSetErrorHandler(previous);
    return viewable;
  }

  // The game's windows come and go while the tree is walked (the back end
  // may make and drop one while it starts): a request about a window already
  // gone is no failure, so the default handler, which ends the process, is
  // replaced for the walk.
  static int ignoreXError(Display*, XErrorEvent*) { return 0; }

  // The window carries the game's icon (_NET_WM_ICON: width, height, then
  // ARGB pixels): 32 x 32, the ship in its colours on the sea's blue.
  void expectGameIcon() {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 16, False, AnyPropertyType,
                                 &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "the window has no icon";
    const long* values = reinterpret_cast<const long*>(data);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(values[0], 32);
    EXPECT_EQ(values[1], 32);
    size_t blue = 0, magenta = 0;
    for (unsigned long i = 2; i < count; ++i) {
      blue += (values[i] & 0xFFFFFFFF) == 0xFF0000AA;
      magenta += (values[i] & 0xFFFFFFFF) == 0xFFAA00AA;
    }
    EXPECT_EQ(count, 2u + 32 * 32);
    EXPECT_GT(blue, 400u);
    EXPECT_GT(magenta, 100u);
    XFree(data);
  }

  Window findWindow(Window parent) {
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    Window found = findWindowBelow(parent);
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
  }

  Window findWindowBelow(Window parent) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(x, children[i], &name) && name) {
        // A recording watched says so after the name.
        if (std::string(name).rfind("Kestrel", 0) == 0) found = children[i];
        XFree(name);
      }
      if (!found) found = findWindowBelow(children[i]);
    }
    if (children) XFree(children);
    return found;
  }

  Picture grab() {
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, window, &a)) return p;
    XImage* image = XGetImage(x, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int xx = 0; xx < p.width; ++xx)
        p.pixels[size_t(y) * p.width + xx] = uint32_t(XGetPixel(image, xx, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }

  // Types with xdotool into the game's window, as a player at the keyboard.
  void xdotool(const std::string& arguments) {
    std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  void focus() { xdotool("windowfocus --sync " + std::to_string(window)); }

  // Closing as a window manager does: the window is asked to close.
  void closeWindow() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
  }

  fs::path dir;
  std::string display;
  std::vector<std::string> environment;
  std::vector<std::string> extraEnvironment;  // for the game, besides its own
  pid_t server = -1, game = -1;
  Display* x = nullptr;
  Window window = 0;
};

bool isLogo(const Picture& p) {
  return p.width == kWidth && gamePixel(p, 0, 0) == 0x000000 && countGame(p, 0xFF55FF) > 300 &&
         countGame(p, 0x0000AA) < 100;
}
// The booklet question's box over the logo: its cyan double frame across the middle.
bool hasDialog(const Picture& p) { return isLogo(p) && countGame(p, 0x55FFFF, 40, 60) > 600; }
bool isTitle(const Picture& p) { return p.width == kWidth && countGame(p, 0x0000AA) > 25000; }

// Every pixel a CGA colour, and every one of the game's pixels a whole block of
// 5 x 6 window pixels: sharp, no blending, at 4:3.
void expectSharpCga(const Picture& p) {
  ASSERT_EQ(p.width, kWidth);
  ASSERT_EQ(p.height, kHeight);
  ASSERT_EQ(p.width * 3, p.height * 4);
  int foreign = 0, blurred = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int xx = 0; xx < p.width; ++xx) {
      uint32_t c = p.at(xx, y);
      foreign += !kCgaColours.count(c);
      blurred += c != p.at(xx / kScale * kScale, y / 6 * 6);
    }
  }
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(blurred, 0);
}

// Alt+Enter with no window manager to honour the request (Xvfb alone): the
// window itself becomes the screen's size, and shows the whole picture centred
// at the largest 4:3 size, the windowed picture scaled; Alt+Enter again gives
// the window back.
TEST_F(RealWindowTest, FullscreenWithoutAWindowManagerShowsTheWholePictureCentred) {
  startGame({"--scale", std::to_string(kScale), "--data", fs::read_symlink("/proc/self/exe").parent_path().string()});
  focus();
  xdotool("type --delay 30 1");
  xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("key space");
  Picture windowed;
  ASSERT_TRUE(waitUntil(10, [&] { return hasDialog(windowed = grab()); })) << "no dialog over the logo";

  focus();
  xdotool("key alt+Return");
  const int screenW = 1700, screenH = 1300;
  // The largest 4:3 rectangle of the screen, centred: the full width here.
  const int pictureW = std::min(screenW, screenH * 4 / 3), pictureH = pictureW * 3 / 4;
  const int left = (screenW - pictureW) / 2, top = (screenH - pictureH) / 2;
  // Each game pixel, read at the middle of its block, against the windowed one.
  auto mismatches = [&](const Picture& full) {
    int wrong = 0;
    for (int gy = 0; gy < 200; ++gy) {
      for (int gx = 0; gx < 320; ++gx) {
        int fx = left + (2 * gx + 1) * pictureW / 640, fy = top + (2 * gy + 1) * pictureH / 400;
        wrong += full.at(fx, fy) != gamePixel(windowed, gx, gy);
      }
    }
    return wrong;
  };
  Picture full;
  bool whole = waitUntil(10, [&] {
    full = grab();
    return full.width == screenW && full.height == screenH && mismatches(full) < 320 * 200 / 100;
  });
  ASSERT_TRUE(whole) << "the window is " << full.width << " x " << full.height
                     << (full.width == screenW && full.height == screenH
                             ? ", " + std::to_string(mismatches(full)) + " game pixels wrong"
                             : "");
  // Black bars above and below the picture, nothing of it cut off.
  for (int y : {0, top - 2, top + pictureH + 1, screenH - 1}) {
    for (int xx = 0; xx < screenW; xx += 17) ASSERT_EQ(full.at(xx, y), 0x000000u) << xx << "," << y;
  }

  focus();
  xdotool("key alt+Return");
  EXPECT_TRUE(waitUntil(10, [&] {
    Picture back = grab();
    return back.width == kWidth && back.height == kHeight && hasDialog(back);
  })) << "not back in the window";
  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
}

// Started in fullscreen with no window manager: the window is the screen's
// size from the start, the logo whole in the centred 4:3 picture.
TEST_F(RealWindowTest, StartedInFullscreenWithoutAWindowManagerTheWindowIsTheScreen) {
  startGame({"--fullscreen", "--data", fs::read_symlink("/proc/self/exe").parent_path().string()});
  const int screenW = 1700, screenH = 1300, pictureH = 1700 * 3 / 4, top = (screenH - pictureH) / 2;
  // The back end may make its window anew as it starts: looked for again until
  // the one shown is the screen's size.
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  Picture full;
  bool screenSized = waitUntil(10, [&] {
    window = findWindow(DefaultRootWindow(x));
    full = grab();
    return window && full.width == screenW && full.height == screenH;
  });
  XSetErrorHandler(previous);
  ASSERT_TRUE(screenSized) << "the window is " << full.width << " x " << full.height;
  focus();
  xdotool("type --delay 30 1");
  xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("key space");
  auto logoShown = [&](const Picture& p) {
    if (p.width != screenW || p.height != screenH) return false;
    int magenta = 0;  // the logo's colour, read at the middle of each game pixel
    for (int gy = 0; gy < 200; ++gy)
      for (int gx = 0; gx < 320; ++gx)
        magenta += p.at((2 * gx + 1) * screenW / 640, top + (2 * gy + 1) * pictureH / 400) == 0xFF55FF;
    return magenta > 300 && p.at(screenW / 2, top - 2) == 0 && p.at(screenW / 2, top + pictureH + 1) == 0;
  };
  EXPECT_TRUE(waitUntil(10, [&] { return logoShown(full = grab()); })) << "no whole logo";
  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
}

// The settings file: read at start (a bad line skipped with one warning, the
// rest kept), written when the player's keys change a setting (Alt+PageDown,
// Alt+Down, Alt+F, Alt+Enter) with the other keys as they were; the command line overrides it for its run only, and
// --no-settings neither reads nor writes it.
TEST_F(RealWindowTest, TheSettingsFileIsReadAtStartAndWrittenWhenAltEnterChangesIt) {
  fs::path conf = dir / ".config/kestrel/kestrel.conf";
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "# mine\nscale = 2\nthis is no setting\nvolume = 40\n";
  std::string data = fs::read_symlink("/proc/self/exe").parent_path().string();
  auto windowSize = [&] {
    XWindowAttributes a{};
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    window = findWindow(DefaultRootWindow(x));
    bool got = window && XGetWindowAttributes(x, window, &a);
    XSetErrorHandler(previous);
    return got ? std::to_string(a.width) + "x" + std::to_string(a.height) : std::string("none");
  };
  auto run = [&](const std::vector<std::string>& arguments, const std::function<void()>& play) {
    startGame(arguments);
    play();
    closeWindow();
    EXPECT_EQ(waitFor(game, 10), 0);
    game = -1;
  };

  run({"--no-sound", "--data", data}, [&] {
    EXPECT_TRUE(waitUntil(10, [&] { return windowSize() == "640x480"; })) << windowSize();  // scale 2
    focus();
    // The player's keys: a size smaller, the volume a step down, the filter on.
    xdotool("key alt+Next");
    EXPECT_TRUE(waitUntil(10, [&] { return windowSize() == "320x240"; })) << windowSize();
    EXPECT_TRUE(waitUntil(10, [&] { return fileText(conf).find("\nscale = 1\n") != std::string::npos; }));
    xdotool("key alt+Down");
    EXPECT_TRUE(waitUntil(10, [&] { return fileText(conf).find("\nvolume = 30\n") != std::string::npos; }));
    xdotool("key alt+f");
    EXPECT_TRUE(waitUntil(10, [&] { return fileText(conf).find("\nspeaker_filter = yes\n") != std::string::npos; }));
    xdotool("key alt+Return");
    EXPECT_TRUE(waitUntil(10, [&] { return fileText(conf).find("\nfullscreen = yes\n") != std::string::npos; }));
  });
  std::string errors = fileText(dir / "errors");
  EXPECT_NE(errors.find("kestrel.conf: line 3 "), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  std::string written = fileText(conf);
  for (const char* line : {"\nscale = 1\n", "\nvolume = 30\n", "\nfullscreen = yes\n", "\nspeaker_filter = yes\n",
                           "\ndirect_pointer = no\n"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << written;
  }

  // Remembered: the next game starts in fullscreen, unless the command line says otherwise.
  run({"--no-sound", "--data", data},
      [&] { EXPECT_TRUE(waitUntil(10, [&] { return windowSize() == "1700x1300"; })) << windowSize(); });
  run({"--no-sound", "--window", "--scale", "1", "--data", data},
      [&] { EXPECT_TRUE(waitUntil(10, [&] { return windowSize() == "320x240"; })) << windowSize(); });
  EXPECT_EQ(fileText(conf), written);
  run({"--no-sound", "--no-settings", "--data", data}, [&] {
    EXPECT_TRUE(waitUntil(10, [&] { return windowSize() != "none" && windowSize() != "640x480"; })) << windowSize();
    focus();
    xdotool("key alt+Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  });
  EXPECT_EQ(fileText(conf), written);
  EXPECT_EQ(fileText(dir / "errors").find("kestrel.conf"), std::string::npos);
}

TEST_F(RealWindowTest, LogoDialogAndTitleAppearSharpInCgaColoursAndClosingEndsWell) {
  startGame({"--scale", std::to_string(kScale), "--data", testpaths::buildDirectory().string()});
  focus();
  expectGameIcon();
  xdotool("type --delay 30 1");
  xdotool("key Return");
  // "Hit a key to continue."
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("key space");

  Picture logo, dialog, title;
  ASSERT_TRUE(waitUntil(10, [&] { return isLogo(logo = grab()); })) << "no logo";
  expectSharpCga(logo);
  ASSERT_TRUE(waitUntil(10, [&] { return hasDialog(dialog = grab()); })) << "no dialog over the logo";
  expectSharpCga(dialog);
  // The arrow starts on "Aye": a key presses it, and the title follows.
  // A key that comes before the dialog reads the keyboard is dropped with the
  // keys typed ahead: pressed again until the title shows.
  bool titled = false;
  for (int attempt = 0; attempt < 5 && !titled; ++attempt) {
    focus();
    xdotool("key space");
    titled = waitUntil(3, [&] { return isTitle(title = grab()); });
  }
  ASSERT_TRUE(titled) << "no title";
  expectSharpCga(title);

  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
  // Nothing on the terminal but, without a sound card, the one line that says so.
  std::string errors = fileText(dir / "errors");
  EXPECT_TRUE(errors.empty() || errors == "kestrel: no sound card found; playing on without sound\n") << errors;
}

// Where OpenGL is software (as under Xvfb), the window's own pixels are drawn
// instead: the booklet question looks the same as through OpenGL, exactly at
// a whole multiple (5 x 6 a pixel), within the smooth step's rounding at 4 x 4.8.
TEST_F(RealWindowTest, TheSoftwarePictureIsTheOpenGlPicture) {
  std::string data = fs::read_symlink("/proc/self/exe").parent_path().string();
  auto booklet = [&](int scale, const std::string& driver) {
    extraEnvironment =
        driver.empty() ? std::vector<std::string>{} : std::vector<std::string>{"SDL_RENDER_DRIVER=" + driver};
    startGame({"--no-sound", "--no-settings", "--scale", std::to_string(scale), "--data", data});
    focus();
    xdotool("type --delay 30 1");
    xdotool("key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("key space");
    // The dialog's cyan frame across the middle, and the picture still.
    Picture p, before;
    bool shown = waitUntil(10, [&] {
      before = p;
      p = grab();
      int cyan = int(std::count(p.pixels.begin(), p.pixels.end(), 0x55FFFFu));
      return p.width == 320 * scale && cyan > 2000 * scale * scale && p.pixels == before.pixels;
    });
    EXPECT_TRUE(shown) << driver << " at scale " << scale;
    closeWindow();
    EXPECT_EQ(waitFor(game, 10), 0);
    game = -1;
    return p;
  };
  for (int scale : {5, 4}) {
    Picture gl = booklet(scale, "opengl"), software = booklet(scale, "");
    ASSERT_EQ(gl.width, software.width);
    ASSERT_EQ(gl.height, software.height);
    int worst = 0;
    for (size_t i = 0; i < gl.pixels.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        worst =
            std::max(worst, std::abs(int((gl.pixels[i] >> shift) & 0xFF) - int((software.pixels[i] >> shift) & 0xFF)));
      }
    }
    EXPECT_LE(worst, scale == 5 ? 0 : 3) << "scale " << scale;
  }
}

// ---------------------------------------------------------------------------
// The display lost under a running game, and a window run ended by a signal:
// the state dump, the recording and the sound file are left whole.

constexpr const char* kNoSoundLine = "kestrel: no sound card found; playing on without sound";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (line != kNoSoundLine) lines.push_back(line);
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The new voyage's state, as the game has it at the booklet question.
void expectVoyageAtTheStart(const std::string& dump) {
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.front(), '{') << dump;
  EXPECT_EQ(dump.substr(dump.size() - 2), "}\n") << dump;
  for (const char* field : {"\"day\": 1,", "\"men\": 32,", "\"gold\": 5000,", "\"gameStatus\": 2,"})
    EXPECT_NE(dump.find(field), std::string::npos) << field << " in " << dump;
}

uint32_t littleEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
  return v;
}

// A finished header counts exactly the samples the file holds.
void expectFinishedWav(const fs::path& path) {
  std::string bytes = fileText(path);
  ASSERT_GT(bytes.size(), 44u + 48000u) << "less than half a second of sound";
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(littleEndian32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(littleEndian32(bytes, 40), bytes.size() - 44);
}

class LostDisplayTest : public RealWindowTest {
 protected:
  fs::path build() { return testpaths::buildDirectory(); }
  std::vector<std::string> filesOptions() {
    return {"--scale",      std::to_string(kScale),        "--data",   build().string(),
            "--dump-state", (dir / "state.json").string(), "--record", (dir / "game.rec").string(),
            "--wav",        (dir / "sound.wav").string()};
  }

  // The device menu, the key after it and the logo, to the booklet question.
  void playToTheBookletQuestion() {
    focus();
    xdotool("type --delay 30 1");
    xdotool("key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("key space");
    Picture dialog;
    ASSERT_TRUE(waitUntil(10, [&] { return hasDialog(dialog = grab()); })) << "no dialog over the logo";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some sound of the logo's tune
  }

  // The test's own connection goes first: Xlib would end this process too.
  void killServer() {
    XCloseDisplay(x);
    x = nullptr;
    kill(server, SIGKILL);
    waitFor(server, 5);
    server = -1;
  }

  // What a lost display must leave: one line, status 1, and every file whole.
  void expectAnOrderlyEnd(const std::string& line) {
    EXPECT_EQ(waitFor(game, 10), 1);
    game = -1;
    EXPECT_EQ(linesOf(fileText(dir / "errors")), std::vector<std::string>{line});
    expectVoyageAtTheStart(fileText(dir / "state.json"));
    expectFinishedWav(dir / "sound.wav");
    // The recording has its end mark: it plays back to the same voyage.
    std::string playback = "timeout -s KILL 30 " + (build() / "kestrel").string() + " --headless --data " +
                           build().string() + " --playback " + (dir / "game.rec").string() + " --dump-state " +
                           (dir / "played.json").string() + " 2>" + (dir / "played.err").string();
    int status = std::system(playback.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(dir / "played.err");
    expectVoyageAtTheStart(fileText(dir / "played.json"));
  }
};

TEST_F(LostDisplayTest, AnXServerThatGoesAwayEndsTheGameWithItsFilesWhole) {
  startGame(filesOptions());
  playToTheBookletQuestion();
  killServer();
  expectAnOrderlyEnd("kestrel: the display " + display + " was lost (its X server went away); the game ends");
}

TEST_F(LostDisplayTest, AWindowDestroyedByAnotherProgramEndsTheGameWithItsFilesWhole) {
  startGame(filesOptions());
  playToTheBookletQuestion();
  xdotool("windowclose " + std::to_string(window));
  expectAnOrderlyEnd("kestrel: the display was lost (another program destroyed the game's window); the game ends");
}

// Without a recording too, the window keeps its state dump: a terminating
// signal ends the game through its quit, and the dump holds the state it had.
TEST_F(LostDisplayTest, AWindowRunEndedBySigtermLeavesItsStateDump) {
  startGame(
      {"--scale", std::to_string(kScale), "--data", build().string(), "--dump-state", (dir / "state.json").string()});
  playToTheBookletQuestion();
  kill(game, SIGTERM);
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
  EXPECT_EQ(linesOf(fileText(dir / "errors")), std::vector<std::string>{});
  std::string dump = fileText(dir / "state.json");
  expectVoyageAtTheStart(dump);
  EXPECT_NE(dump.find("\"quitFlag\": 1,"), std::string::npos) << dump;
}

}  // namespace

namespace {

// A state dump without its clock ticks, and those ticks.
std::string withoutTicks(const std::string& dump) {
  size_t at = dump.find("\"clockTicks\": ");
  if (at == std::string::npos) return dump;
  return dump.substr(0, at) + dump.substr(dump.find(',', at));
}
// The first of a script's dumps: one line.
std::string firstDump(const std::string& dumps) {
  size_t at = dumps.find('{');
  if (at == std::string::npos) return "";
  std::string dump = dumps.substr(at, dumps.find('\n', at) - at);
  if (!dump.empty() && dump.back() == ',') dump.pop_back();
  return dump;
}
long ticksOf(const std::string& dump) {
  size_t at = dump.find("\"clockTicks\": ");
  return at == std::string::npos ? -1 : std::stol(dump.substr(at + 14));
}

// The window's run records itself and is continued with --continue, in the
// window and headless. The voyage is brought to its place by a script of the
// end-to-end tests, recorded as the last run, and continued in the window.
class ContinueWindowTest : public LostDisplayTest {
 protected:
  fs::path lastRun() { return dir / "state" / "kestrel" / "last.kestrec"; }
  int headless(const std::string& script, const std::string& arguments) {
    std::ofstream(dir / "run.script") << script;
    std::string command = "XDG_STATE_HOME=" + (dir / "state").string() + " timeout -s KILL 30 " +
                          (build() / "kestrel").string() + " --headless --data " + build().string() + " --script " +
                          (dir / "run.script").string() + " " + arguments + " 2>" + (dir / "headless.err").string();
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The first lines of an end-to-end script, without its screenshots.
  std::string scriptTo(int lines) {
    std::ifstream in(fs::path(KESTREL_SOURCE_DIR) / "tests" / "e2e" / "voyage.txt");
    std::string out;
    std::string line;
    for (int i = 0; i < lines && std::getline(in, line); ++i) {
      if (line.rfind("screenshot", 0) != 0) out += line + "\n";
    }
    return out;
  }
};

// Ended by closing the window in a battle, by SIGTERM in port, by losing the X
// server on the chart: continued, the game stands exactly where the window's
// run stood at its end (the same state dump, to the tick a closed window
// takes), having played on live in the window before it.
TEST_F(ContinueWindowTest, ARunEndedInTheWindowIsContinuedToTheStateItHadAtItsEnd) {
  enum Ending { closed, terminated, serverLost };
  struct Case {
    const char* where;
    int lines;
    Ending ending;
  } cases[] = {{"battle", 55, closed}, {"port", 70, terminated}, {"chart", 39, serverLost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    if (!x) SetUp();  // the server of the case before went away
    fs::remove_all(dir / "state");
    fs::create_directories(dir / "state" / "kestrel");
    ASSERT_EQ(headless(scriptTo(c.lines) + "dump\n",
                       "--record " + lastRun().string() + " --dump-state " + (dir / "cut.json").string()),
              0)
        << fileText(dir / "headless.err");
    std::string cut = fileText(dir / "cut.json");
    startGame({"--scale", std::to_string(kScale), "--data", build().string(), "--continue", "--dump-state",
               (dir / "window.json").string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // live, playing on
    if (c.ending == closed) closeWindow();
    if (c.ending == terminated) kill(game, SIGTERM);
    if (c.ending == serverLost) killServer();
    EXPECT_EQ(waitFor(game, 10), c.ending == serverLost ? 1 : 0) << fileText(dir / "errors");
    game = -1;
    std::string ended = fileText(dir / "window.json");
    ASSERT_FALSE(ended.empty()) << fileText(dir / "errors");
    EXPECT_GT(ticksOf(ended), ticksOf(firstDump(cut)) + 18) << "it did not play on live";
    // The window's run recorded itself, the replayed part and its own: its end
    // left out, the same state again. A quit request ended the voyage before
    // the window's dump, a lost display did not.
    ASSERT_EQ(headless("dump\nquit\n", "--continue --dump-state " + (dir / "again.json").string()), 0)
        << fileText(dir / "headless.err");
    std::string dumps = fileText(dir / "again.json");
    std::string again = c.ending == serverLost ? firstDump(dumps) : firstDump(dumps.substr(dumps.find("},") + 2));
    ended = firstDump(ended);
    EXPECT_EQ(withoutTicks(again), withoutTicks(ended));
    EXPECT_LE(std::abs(ticksOf(again) - ticksOf(ended)), 2);
    EXPECT_TRUE(fs::exists(dir / "state" / "kestrel" / "last-1.kestrec"));
  }
}

// A window's run killed outright (SIGKILL) leaves the recording its last
// checkpoint made: the keys typed before it are in it, and it is continued.
TEST_F(ContinueWindowTest, AKilledWindowRunLeavesARecordingThatIsContinued) {
  startGame({"--scale", std::to_string(kScale), "--data", build().string()});
  playToTheBookletQuestion();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // past a checkpoint
  kill(game, SIGKILL);
  waitFor(game, 10);
  game = -1;
  ASSERT_TRUE(fs::exists(lastRun()));
  // Headless, from the booklet question on: Nay, Continue!, the log question.
  ASSERT_EQ(
      headless("key kp6 12\nkey kp5\nwait 20\nsettle\ndump\n", "--continue --dump-state " + (dir / "on.json").string()),
      0)
      << fileText(dir / "headless.err");
  EXPECT_EQ(fileText(dir / "headless.err"), "");
  // The same answers from the start, headless, reach the same state.
  ASSERT_EQ(headless("type 1\nkey enter\nkey space\nwait 20\nsettle\nkey kp6 12\nkey kp5\nwait 20\nsettle\ndump\n",
                     "--no-record-last --dump-state " + (dir / "whole.json").string()),
            0);
  std::string on = firstDump(fileText(dir / "on.json")), whole = firstDump(fileText(dir / "whole.json"));
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(withoutTicks(on), withoutTicks(whole));
}

}  // namespace

namespace {

// A recording watched in the window with its keys: 8x, a pause with steps, on
// again; the window's title tells the state. It ends where the recorded run
// ended, the same state dump to the tick as the run played back headless.
TEST_F(ContinueWindowTest, AWatchedPlaybackPausedSteppedAndSpedUpEndsAsTheRecordedRun) {
  ASSERT_EQ(headless(scriptTo(39), "--record " + (dir / "voyage.rec").string() + " --no-record-last"), 0)
      << fileText(dir / "headless.err");
  const std::string played = "timeout -s KILL 30 " + (build() / "kestrel").string() + " --headless --data " +
                             build().string() + " --playback " + (dir / "voyage.rec").string() + " --dump-state " +
                             (dir / "headless.json").string();
  ASSERT_EQ(std::system(played.c_str()), 0);
  startGame({"--scale", std::to_string(kScale), "--data", build().string(), "--playback", (dir / "voyage.rec").string(),
             "--dump-state", (dir / "window.json").string()});
  // The window the game shows now, asked for its title.
  auto title = [&] {
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    window = findWindow(DefaultRootWindow(x));
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data) {
      name.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    return name;
  };
  EXPECT_TRUE(waitUntil(5, [&] { return title() == "Kestrel - playback 1x"; })) << title();
  focus();
  xdotool("key 8");
  EXPECT_TRUE(waitUntil(5, [&] { return title() == "Kestrel - playback 8x"; })) << title();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  xdotool("key space");
  EXPECT_TRUE(waitUntil(5, [&] { return title() == "Kestrel - playback paused"; })) << title();
  for (int i = 0; i < 5; ++i) xdotool("key period");
  xdotool("key --delay 100 Right Right Right");
  // Keys of the game do nothing to a playback.
  xdotool("type --delay 30 yn");
  xdotool("key Return");
  xdotool("key p");
  EXPECT_TRUE(waitUntil(5, [&] { return title() == "Kestrel - playback 8x"; })) << title();
  EXPECT_EQ(waitFor(game, 20), 0) << fileText(dir / "errors");
  game = -1;
  const std::string watched = fileText(dir / "window.json"), headlessDump = fileText(dir / "headless.json");
  ASSERT_FALSE(headlessDump.empty());
  EXPECT_EQ(watched, headlessDump);
}

// Continuing a run of eight hours takes longer than a glance: the window shows
// a thin bar over black growing as the replay goes, then the game live.
TEST_F(ContinueWindowTest, ALongReplayShowsAGrowingBarAndThenTheGame) {
  fs::create_directories(dir / "state" / "kestrel");
  std::string script = scriptTo(39);
  for (int i = 0; i < 1500; ++i) script += "key kp6\nwait 180\nkey kp4\nwait 180\n";
  ASSERT_EQ(headless(script + "quit\n", "--record " + lastRun().string()), 0) << fileText(dir / "headless.err");
  startGame({"--scale", "2", "--data", build().string(), "--continue", "--no-record-last"});
  std::vector<long> bars;  // the bar's light cyan in each picture of it
  bool gameShown = false;
  waitUntil(20, [&] {
    Picture p = grab();
    long cyan = 0, grey = 0, other = 0;
    for (uint32_t c : p.pixels) {
      cyan += c == 0x55FFFF;
      grey += c == 0x555555;
      other += c != 0 && c != 0x55FFFF && c != 0x555555;
    }
    if (other == 0 && cyan + grey > 0) bars.push_back(cyan);
    gameShown = other > 10000;
    return gameShown;
  });
  EXPECT_TRUE(gameShown);
  ASSERT_GE(bars.size(), 2u) << "no bar";
  EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
  EXPECT_GT(bars.back(), bars.front());
  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0) << fileText(dir / "errors");
  game = -1;
}

// The settings file's device answers the menu in the window as typed keys
// would: the booklet question comes up over the logo with nothing typed, and
// the file written again by Alt+Enter keeps the answer; --device overrides it.
TEST_F(RealWindowTest, TheSettingsFilesDeviceAnswersTheMenuWithNothingTyped) {
  fs::path conf = dir / ".config/kestrel/kestrel.conf";
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "device = mouse\n";
  startGame({"--no-sound", "--scale", std::to_string(kScale), "--data", testpaths::buildDirectory().string()});
  EXPECT_TRUE(waitUntil(10, [&] { return hasDialog(grab()); })) << "the menu was not answered";
  focus();
  xdotool("key alt+Return");
  EXPECT_TRUE(waitUntil(10, [&] { return fileText(conf).find("\nfullscreen = yes\n") != std::string::npos; }));
  EXPECT_NE(fileText(conf).find("\ndevice = mouse\n"), std::string::npos) << fileText(conf);
  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
  EXPECT_EQ(fileText(dir / "errors"), "");

  // The command line's answer goes before the file's: the file's joystick,
  // which this server has none of, would leave the game asking about it.
  std::ofstream(conf) << "device = joystick\n";
  startGame({"--no-sound", "--window", "--scale", std::to_string(kScale), "--device", "keyboard", "--data",
             testpaths::buildDirectory().string()});
  EXPECT_TRUE(waitUntil(10, [&] { return hasDialog(grab()); })) << "the menu was not answered";
  closeWindow();
  EXPECT_EQ(waitFor(game, 10), 0);
  game = -1;
}

}  // namespace
