// The machine model shared by both back ends: screen and video state, the text
// cursor and console output, the keyboard buffer, the timer interrupt driven by
// the pump, the speaker ports, the mouse and the Ctrl-Break request.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/bios_font.h"
#include "platform/fatal.h"
#include "platform/input_stream.h"
#include "platform/pause_machine.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Screen memory between two runs of guard bytes: a write that goes past either
// end lands in a guard, where screenGuardsIntact finds it in every build.
constexpr int kGuardBytes = 4096;
constexpr uint8_t kGuardValue = 0xA5;
struct GuardedScreen {
  uint8_t before[kGuardBytes];
  uint8_t bytes[kScreenBytes];
  uint8_t after[kGuardBytes];
};
GuardedScreen guardedScreen;

void fillGuards() {
  std::memset(guardedScreen.before, kGuardValue, kGuardBytes);
  std::memset(guardedScreen.after, kGuardValue, kGuardBytes);
}

}  // namespace

uint8_t (&screen)[kScreenBytes] = guardedScreen.bytes;

bool screenGuardsIntact() {
  for (int i = 0; i < kGuardBytes; ++i) {
    if (guardedScreen.before[i] != kGuardValue || guardedScreen.after[i] != kGuardValue) return false;
  }
  return true;
}

namespace {

constexpr uint8_t kStartMode = 3;  // 80x25 colour text
constexpr int kKeyBufferSize = 15;
constexpr uint32_t kNoiseCount = 65536 / 65;  // 1,008 clocks: about 1,184 Hz
constexpr int kNoiseCallbackEvery = 32;
// More interrupts than this due at once (the process was stalled) are dropped, as
// the hook drops those that arrive while the callback still runs.
constexpr int kMaxCatchUp = 4;

struct Video {
  uint8_t mode = kStartMode;
  uint8_t background = 0;
  uint8_t palette = 1;
  uint8_t equipment = 0x21;
  uint8_t crt[18] = {56, 40, 45, 10, 127, 6, 100, 112, 2, 1, 6, 7, 0, 0, 0, 0, 0, 0};
  int row = 0, column = 0;
  const uint8_t* glyphs = nullptr;
};

struct Keyboard {
  uint16_t buffer[kKeyBufferSize];
  int head = 0, count = 0;
  uint8_t flags = 0x20;  // Num Lock on
};

struct Timer {
  uint32_t period = 65536;     // PIT clocks between interrupts
  void (*handler)() = nullptr;
  uint64_t nextDue = 0;
  bool inHandler = false;
  bool noiseActive = false;
};

struct Speaker {
  uint8_t port61 = 0x20;
};

Video video;
Keyboard keyboard;
Timer timer;
Speaker speaker;
uint32_t biosTicks = 0;
uint64_t biosTickBase = 0;
void (*breakHandler)() = nullptr;
bool breakPending = false;
bool quitPending = false;
bool waitingNow = false;
bool keyWaitNow = false;      // the coming pump waits for a console key
bool keyWaitPumping = false;  // the pump running now does
int pumpDepth = 0;  // pumps running now (a pump's own reads of input run none)
uint64_t keysTaken = 0;  // keys read from the BIOS buffer so far
bool exiting = false;
bool outputLost = false;
pid_t exitThrowsInProcess = 0;  // the test process, where an exit is a ProgramExit

}  // namespace

Backend nullBackend() {
  Backend b{};
  b.now = [] { return uint64_t(0); };
  b.pumpEvents = [](uint64_t, bool, bool) {};
  b.speaker = [](const SpeakerEvent&) {};
  b.mousePresent = [] { return false; };
  b.mouseInUse = [](bool) {};
  b.shutdown = [] { return true; };
  return b;
}

namespace {
Backend currentBackend = nullBackend();

// Last presented state, for takeScreenChanged.
uint8_t presentedScreen[kScreenBytes];
uint8_t presentedBackground = 0xFF, presentedPalette = 0xFF, presentedShift = 0xFF;

void emitSpeaker(SpeakerEvent::Kind kind, uint16_t a, uint16_t b = 0) {
  currentBackend.speaker(SpeakerEvent{currentBackend.now(), kind, a, b});
}

void deliverBreak() {
  if (breakPending || quitPending) {
    breakPending = false;
    if (breakHandler) breakHandler();
  }
}

void runDueInterrupts(uint64_t now) {
  if (!timer.handler || timer.inHandler) return;
  int run = 0;
  while (timer.handler && timer.nextDue <= now) {
    if (run == kMaxCatchUp) {
      timer.nextDue = now + timer.period;
      break;
    }
    timer.nextDue += timer.period;
    ++run;
    timer.inHandler = true;
    timer.handler();
    timer.inHandler = false;
  }
}

void updateBiosTicks(uint64_t now) { biosTicks = uint32_t((now - biosTickBase) / 65536); }

void drawConsoleGlyph(uint8_t code) {
  if (video.mode != 4 && video.mode != 5) return;
  if (video.row < 0 || video.row > 24 || video.column < 0 || video.column > 39) return;
  const uint8_t* rows = code < 128 ? biosFont[code] : (video.glyphs ? video.glyphs + (code - 128) * 8 : nullptr);
  for (int r = 0; r < 8; ++r) {
    uint8_t bits = rows ? rows[r] : 0;
    uint16_t word = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (bits & (0x80 >> bit)) word |= uint16_t(3u << (14 - 2 * bit));
    }
    int line = video.row * 8 + r;
    int offset = (line & 1) * 8192 + (line >> 1) * 80 + video.column * 2;
    screen[offset] = uint8_t(word >> 8);
    screen[offset + 1] = uint8_t(word);
  }
}

void scrollConsoleUp() {
  for (int line = 0; line < 200; ++line) {
    uint8_t* dst = screen + (line & 1) * 8192 + (line >> 1) * 80;
    if (line < 192) {
      int from = line + 8;
      std::memcpy(dst, screen + (from & 1) * 8192 + (from >> 1) * 80, 80);
    } else {
      std::memset(dst, 0, 80);
    }
  }
}

void consoleLineFeed() {
  if (video.row < 24) {
    ++video.row;
    return;
  }
  // A cursor put below the last row (drawText can leave it there) comes back to it.
  video.row = 24;
  if (video.mode == 4 || video.mode == 5) scrollConsoleUp();
}

bool keypadNumLock() { return keyboard.flags & 0x20; }

}  // namespace

// ---------------------------------------------------------------------------
void setBackend(const Backend& backend) { currentBackend = backend; }
const Backend& backend() { return currentBackend; }

void resetMachine() {
  std::memset(screen, 0, sizeof screen);
  fillGuards();
  video = Video{};
  keyboard = Keyboard{};
  timer = Timer{};
  speaker = Speaker{};
  breakHandler = nullptr;
  breakPending = false;
  quitPending = false;
  waitingNow = false;
  keyWaitNow = keyWaitPumping = false;
  pumpDepth = 0;
  exiting = false;
  outputLost = false;
  resetInput();
  resetPause();
  biosTickBase = currentBackend.now();
  biosTicks = 0;
  presentedBackground = presentedPalette = presentedShift = 0xFF;
}

void rebaseMachineClock() {
  biosTickBase = currentBackend.now();
  biosTicks = 0;
}

// ---------------------------------------------------------------------------
void setVideoMode(uint8_t mode) {
  video.mode = mode;
  video.row = video.column = 0;
  video.background = 0;
  std::memset(screen, 0, sizeof screen);
}
uint8_t videoMode() { return video.mode; }
void setBackground(uint8_t value) { video.background = value & 0x1F; }
void setPalette(uint8_t value) { video.palette = value & 1; }
uint8_t background() { return video.background; }
uint8_t palette() { return video.palette; }
uint8_t equipmentByte() { return video.equipment; }
void setEquipmentByte(uint8_t value) { video.equipment = value; }
void writeCrtRegister(uint8_t index, uint8_t value) {
  if (index < sizeof video.crt) video.crt[index] = value;
}
uint8_t crtRegister(uint8_t index) { return index < sizeof video.crt ? video.crt[index] : 0; }

namespace {
// The sixteen colours of the CGA monitor (colour 6 is brown, not dark yellow).
constexpr uint32_t kCgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Register 2 at its power-on value: the picture unshifted.
constexpr uint8_t kSyncCentred = 45;
int crtShiftPixels() { return (kSyncCentred - int(video.crt[2])) * 8; }
}  // namespace

uint32_t pixelColour(int pixelValue) {
  if (pixelValue == 0) return kCgaColours[video.background & 15];
  int colour = (video.palette ? 1 : 0) + 2 * pixelValue;  // 2,4,6 or 3,5,7
  if (video.background & 0x10) colour += 8;
  return kCgaColours[colour];
}

// A pause shows its copy of the screen instead of the game's.
static const uint8_t* shownScreen() { return pauseOverlay() ? pauseOverlay() : screen; }

void renderRgb(uint32_t* out) {
  uint32_t colours[4] = {pixelColour(0), pixelColour(1), pixelColour(2), pixelColour(3)};
  // A pause caught in a hit's shake shows its page where it belongs.
  int shift = pauseOverlay() ? 0 : crtShiftPixels();
  const uint8_t* shown = shownScreen();
  for (int y = 0; y < 200; ++y) {
    const uint8_t* line = shown + (y & 1) * 8192 + (y >> 1) * 80;
    for (int x = 0; x < 320; ++x) {
      int source = x - shift;
      uint32_t rgb = colours[0];
      if (source >= 0 && source < 320) rgb = colours[(line[source >> 2] >> (6 - 2 * (source & 3))) & 3];
      out[y * 320 + x] = rgb;
    }
  }
}

bool takeScreenChanged() {
  uint8_t shift = pauseOverlay() ? kSyncCentred : uint8_t(video.crt[2]);
  const uint8_t* shown = shownScreen();
  bool changed = std::memcmp(presentedScreen, shown, sizeof screen) != 0 || presentedBackground != video.background ||
                 presentedPalette != video.palette || presentedShift != shift;
  if (changed) {
    std::memcpy(presentedScreen, shown, sizeof screen);
    presentedBackground = video.background;
    presentedPalette = video.palette;
    presentedShift = shift;
  }
  return changed;
}

// ---------------------------------------------------------------------------
void setCursor(int row, int column) {
  video.row = row;
  video.column = column;
}
int cursorRow() { return video.row; }
int cursorColumn() { return video.column; }
void setGlyphTable(const uint8_t* table) { video.glyphs = table; }
const uint8_t* glyphTable() { return video.glyphs; }

void consolePutChar(char ch) {
  uint8_t c = uint8_t(ch);
  if (video.mode != 4 && video.mode != 5) {
    // In a text mode the console is the host's terminal.
    std::fputc(c, stdout);
    return;
  }
  switch (c) {
    case 7:
      return;
    case 8:
      if (video.column > 0) --video.column;
      return;
    case 10:
      consoleLineFeed();
      return;
    case 13:
      video.column = 0;
      return;
    default:
      if (video.row > 24) consoleLineFeed();
      if (video.column > 39) video.column = 39;
      drawConsoleGlyph(c);
      if (++video.column >= 40) {
        video.column = 0;
        consoleLineFeed();
      }
  }
}

void consoleWrite(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') consolePutChar('\r');
    consolePutChar(*p);
  }
  if (video.mode != 4 && video.mode != 5) std::fflush(stdout);
}

void consolePrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  consoleWrite(buffer);
}

// Waits for a key in the BIOS buffer, pumping; false on a quit request.
static bool waitForKeyInBuffer() {
  // A key already in the buffer is read as it is: a pump first could run a timer
  // tick, whose keypad capture would take the key from under the reader.
  if (keyboard.count > 0) return true;
  pumpForRead();
  while (keyboard.count == 0) {
    if (quitPending) return false;
    waitingForInput();
    keyWaitNow = true;
    pump();
  }
  return true;
}

void consoleReadLine(char* buffer, int capacity) {
  int length = 0;
  for (;;) {
    if (!waitForKeyInBuffer()) exitProgram(0);
    uint8_t c = uint8_t(biosReadKey());
    if (c == 13) break;
    if (c == 8) {
      if (length > 0) {
        --length;
        consoleWrite("\b \b");
      }
      continue;
    }
    if (c < 32 || length >= capacity - 1) continue;
    buffer[length++] = char(c);
    consolePutChar(char(c));
  }
  if (capacity > 0) buffer[length] = 0;
  consoleWrite("\n");
}

// ---------------------------------------------------------------------------
bool biosKeyWaiting() {
  pumpForRead();
  return keyboard.count > 0;
}

uint16_t biosReadKey() {
  if (!waitForKeyInBuffer()) exitProgram(0);
  ++keysTaken;
  uint16_t key = keyboard.buffer[keyboard.head];
  keyboard.head = (keyboard.head + 1) % kKeyBufferSize;
  --keyboard.count;
  return key;
}

uint8_t keyboardFlags() { return keyboard.flags; }
void setKeyboardFlags(uint8_t value) { keyboard.flags = value; }

bool dosKeyWaiting() {
  // The pump delivers a pending break, as DOS does at this call.
  if (pumpDepth > 0) deliverBreak();
  pumpForRead();
  return keyboard.count > 0;
}

uint8_t dosReadKey() { return uint8_t(biosReadKey()); }

bool waitAnyKey() {
  if (!waitForKeyInBuffer()) return false;
  biosReadKey();
  return true;
}

void flushKeys() { keyboard.head = keyboard.count = 0; }

void storeKey(uint8_t scanCode, uint8_t character) {
  if (keyboard.count == kKeyBufferSize) return;  // full: the BIOS beeps and drops it
  keyboard.buffer[(keyboard.head + keyboard.count) % kKeyBufferSize] = uint16_t(scanCode << 8 | character);
  ++keyboard.count;
}

void storeKeypadKey(int digit) {
  static constexpr uint8_t kScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  if (digit < 0 || digit > 9) return;
  storeKey(kScan[digit], keypadNumLock() ? uint8_t('0' + digit) : 0);
}

void flipNumLock() { keyboard.flags ^= 0x20; }
bool keyInBuffer() { return keyboard.count > 0; }

void setBreakHandler(void (*handler)()) { breakHandler = handler; }
void raiseBreak() { breakPending = true; }
void raiseQuit() { quitPending = true; }
bool quitRequested() {
  pumpForRead();
  return quitPending;
}

namespace {
// The exit routines and the back end's end, once; the status to exit with.
int endProgram(int status) {
  if (!exiting) {
    exiting = true;
    runExitRoutines();
    bool whole = currentBackend.shutdown();
    if ((!whole || outputLost) && status == 0) status = 1;
  }
  std::fflush(stdout);
  if (exitThrowsInProcess != 0 && getpid() == exitThrowsInProcess) throw ProgramExit(status);
  return status;
}
}  // namespace

void exitProgram(int status) { std::exit(endProgram(status)); }

void exitProgramAtOnce(int status) {
  // A wait in an exit routine gives up at once.
  quitPending = true;
  status = endProgram(status);
  std::fflush(nullptr);
  _exit(status);
}

void noteOutputLost() { outputLost = true; }

void throwOnProgramExitForTests() { exitThrowsInProcess = getpid(); }

// ---------------------------------------------------------------------------
void setTimerInterrupt(uint32_t count, void (*handler)()) {
  timer.period = count == 0 ? 65536 : count;
  timer.handler = handler;
  timer.nextDue = currentBackend.now() + timer.period;
}

uint32_t* biosTickCount() { return &biosTicks; }
uint64_t elapsedClocks() { return currentBackend.now(); }

void waitingForInput() { waitingNow = true; }
bool waitingForKeyOnly() { return keyWaitPumping; }

namespace {
// wakeBy: the latest machine time a sleep of this pump may reach (a loop paced
// to the clock must not oversleep its due time).
void runPump(bool mayWait, uint64_t wakeBy = UINT64_MAX) {
  // Counted down however the pump ends (an exit inside a test unwinds through it).
  struct Depth {
    Depth() { ++pumpDepth; }
    ~Depth() { --pumpDepth; }
  } depth;
  uint64_t now = currentBackend.now();
  uint64_t keysBefore = keysTaken;
  runDueInterrupts(now);
  updateBiosTicks(now);
  // Input comes in after the interrupts, so that the game sees a new key in the
  // buffer before the next timer tick can capture it.
  takeInput(now);
  deliverBreak();
  // A key the timer tick took just now has not been seen by the waiting game yet:
  // this pump is no wait for new input.
  bool waiting = waitingNow && keysTaken == keysBefore;
  waitingNow = false;
  keyWaitPumping = keyWaitNow && waiting;
  keyWaitNow = false;
  // A read the game marked as its wait for the player (a held button answering
  // a waiting poll at once) may sleep like any wait; other reads never do.
  uint64_t nextDue = timer.handler ? timer.nextDue : now + 65536;
  currentBackend.pumpEvents(nextDue < wakeBy ? nextDue : wakeBy, waiting, mayWait || waiting);
  // F1 or the player gone: the game stands still here until the pause ends.
  holdWhilePaused();
  updateBiosTicks(currentBackend.now());
}
}  // namespace

void pump() { runPump(true); }

void pumpUntil(uint64_t due) {
  while (currentBackend.now() < due) runPump(true, due);
  // A wait marked for this pacing ends with it, even when it needed no pump:
  // left standing, the mark would make some later pump (a timed pause after
  // the loop) a wait for the player.
  waitingNow = keyWaitNow = false;
}

void pumpForRead() {
  if (pumpDepth == 0) runPump(false);
}

// ---------------------------------------------------------------------------
uint8_t readPort61() { return speaker.port61; }
void writePort61(uint8_t value) {
  speaker.port61 = value;
  emitSpeaker(SpeakerEvent::port61, value);
}
void writePitMode(uint8_t value) { emitSpeaker(SpeakerEvent::pitMode, value); }
void writePitChannel2(uint8_t value) { emitSpeaker(SpeakerEvent::channel2, value); }

void startNoiseTimer(uint16_t lowHz, uint16_t highHz, void (*handler)()) {
  timer.noiseActive = true;
  emitSpeaker(SpeakerEvent::noiseStart, lowHz, highHz);
  // The callback runs on the first interrupt, then on every 32nd.
  setTimerInterrupt(kNoiseCount * kNoiseCallbackEvery, handler);
  timer.nextDue = currentBackend.now() + kNoiseCount;
}
void setNoiseBand(uint16_t lowHz, uint16_t highHz) { emitSpeaker(SpeakerEvent::noiseBand, lowHz, highHz); }
void stopNoiseTimer() {
  if (!timer.noiseActive) return;
  timer.noiseActive = false;
  emitSpeaker(SpeakerEvent::noiseStop, 0);
  setTimerInterrupt(0, nullptr);
}
bool noiseTimerActive() { return timer.noiseActive; }

}  // namespace platform
