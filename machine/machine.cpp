// The machine's core, shared by every back end: the keyboard buffer and the
// console's line input, the Ctrl-Break and quit requests, the end of the
// program, the timer interrupt driven by the pump, and the speaker ports.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"
#include "machine/narration.h"
#include "machine/pause_machine.h"

namespace platform {

namespace {

constexpr int kKeyBufferSize = 15;
constexpr uint32_t kNoiseCount = 65536 / 65;  // 1,008 clocks: about 1,184 Hz
constexpr int kNoiseCallbackEvery = 32;
// More interrupts than this due at once (the process was stalled) are dropped, as
// the hook drops those that arrive while the callback still runs.
constexpr int kMaxCatchUp = 4;

struct Keyboard {
  uint16_t buffer[kKeyBufferSize];
  int head = 0, count = 0;
  uint8_t flags = 0x20;  // Num Lock on
};

// Timer channel 0 and the interrupt it drives.
struct InterruptTimer {
  uint32_t period = 65536;  // PIT clocks between interrupts
  void (*handler)() = nullptr;
  uint64_t nextDue = 0;
  bool inHandler = false;
  bool noiseActive = false;
};

Keyboard keyboard;
InterruptTimer pit;
uint8_t port61 = 0x20;  // the speaker gate and data bits, as last written
uint32_t biosTicks = 0;
uint64_t biosTickBase = 0;
void (*breakHandler)() = nullptr;
bool breakPending = false;
bool quitPending = false;
bool keyWaitNow = false;      // the coming pump waits for a console key
bool keyWaitPumping = false;  // the pump running now does
int pumpDepth = 0;            // pumps running now (a pump's own reads of input run none)
uint64_t keysTaken = 0;       // keys read from the BIOS buffer so far
bool exiting = false;
bool outputLost = false;
pid_t exitThrowsInProcess = 0;  // the test process, where an exit is a ProgramExit

}  // namespace

void speakerUnheard(const SpeakerEvent&) {}

namespace pumpState {
const uint64_t* plainClock = nullptr;  // see setBackend
bool waitingNow = false;
}  // namespace pumpState

namespace speakerOutput {
bool heard = false;  // the back end's speaker is no speakerUnheard (setBackend)
}  // namespace speakerOutput

Backend nullBackend() {
  Backend b{};
  b.now = [] { return uint64_t(0); };
  b.pumpEvents = [](uint64_t, bool, bool) {};
  b.speaker = speakerUnheard;
  b.mousePresent = [] { return false; };
  b.mouseInUse = [](bool) {};
  b.shutdown = [] { return true; };
  return b;
}

namespace {
Backend currentBackend = nullBackend();

using pumpState::plainClock;
using pumpState::waitingNow;

uint64_t machineNow() { return plainClock ? *plainClock : currentBackend.now(); }

// The noise loops write the divisor on every pump: unheard, that is no event.
void emitSpeaker(SpeakerEvent::Kind kind, uint16_t a, uint16_t b = 0) {
  if (speakerOutput::heard) currentBackend.speaker(SpeakerEvent{machineNow(), kind, a, b});
}

void deliverBreak() {
  if (breakPending || quitPending) {
    breakPending = false;
    if (breakHandler) breakHandler();
  }
}

// Out of line: the pump calls it on every pass, and runs an interrupt on few.
[[gnu::noinline]] void runInterruptsDue(uint64_t now) {
  int run = 0;
  while (pit.handler && pit.nextDue <= now) {
    if (run == kMaxCatchUp) {
      pit.nextDue = now + pit.period;
      break;
    }
    pit.nextDue += pit.period;
    ++run;
    pit.inHandler = true;
    pit.handler();
    pit.inHandler = false;
  }
}

void runDueInterrupts(uint64_t now) {
  if (pit.handler && !pit.inHandler && pit.nextDue <= now) runInterruptsDue(now);
}

void updateBiosTicks(uint64_t now) { biosTicks = uint32_t((now - biosTickBase) / 65536); }

bool keypadNumLock() { return keyboard.flags & 0x20; }

}  // namespace

uint64_t pumpState::backendNow() { return currentBackend.now(); }

// ---------------------------------------------------------------------------
void setBackend(const Backend& backend) {
  currentBackend = backend;
  plainClock = backend.clock && backend.now == backend.clockNow ? backend.clock : nullptr;
  speakerOutput::heard = backend.speaker != speakerUnheard;
}
const Backend& backend() { return currentBackend; }

void resetMachine() {
  resetVideo();
  keyboard = Keyboard{};
  pit = InterruptTimer{};
  port61 = 0x20;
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
  biosTickBase = machineNow();
  biosTicks = 0;
}

void rebaseMachineClock() {
  biosTickBase = machineNow();
  biosTicks = 0;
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
  // The echo is heard as the whole line typed so far, on each change.
  struct Typing {
    Typing() { narrateTyping(true); }
    ~Typing() { narrateTyping(false); }
  } typing;
  std::string typed;
  int length = 0;
  for (;;) {
    if (!waitForKeyInBuffer()) exitProgram(0);
    uint8_t c = uint8_t(biosReadKey());
    if (c == 13) break;
    if (c == 8) {
      if (length > 0) {
        --length;
        consoleWrite("\b \b");
        typed.pop_back();
        narrateTyped(typed.c_str());
      }
      continue;
    }
    if (c < 32 || length >= capacity - 1) continue;
    buffer[length++] = char(c);
    consolePutChar(char(c));
    typed += char(c);
    narrateTyped(typed.c_str());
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
  pit.period = count == 0 ? 65536 : count;
  pit.handler = handler;
  pit.nextDue = machineNow() + pit.period;
}

uint32_t* biosTickCount() { return &biosTicks; }
bool waitingForKeyOnly() { return keyWaitPumping; }

namespace {
// wakeBy: the latest machine time a sleep of this pump may reach (a loop paced
// to the clock must not oversleep its due time).
// Inlined into its callers: the pump runs a thousand times a second of machine
// time, and pumpUntil's loop runs most of them.
[[gnu::always_inline]] inline void runPump(bool mayWait, uint64_t wakeBy = UINT64_MAX) {
  // Counted down however the pump ends (an exit inside a test unwinds through it).
  struct Depth {
    Depth() { ++pumpDepth; }
    ~Depth() { --pumpDepth; }
  } depth;
  uint64_t now = machineNow();
  uint64_t keysBefore = keysTaken;
  runDueInterrupts(now);
  updateBiosTicks(now);
  // Input comes in after the interrupts, so that the game sees a new key in the
  // buffer before the next timer tick can capture it.
  takeInput(now);
  deliverBreak();
  // A key the timer tick took just now has not been seen by the waiting game yet:
  // this pump is no wait for new input.
  // Most pumps are no wait at all: the marks are looked at when one is set.
  bool waiting = false;
  if (waitingNow || keyWaitNow) {
    waiting = waitingNow && keysTaken == keysBefore;
    keyWaitPumping = keyWaitNow && waiting;
    waitingNow = keyWaitNow = false;
  } else {
    keyWaitPumping = false;
  }
  // A read the game marked as its wait for the player (a held button answering
  // a waiting poll at once) may sleep like any wait; other reads never do.
  uint64_t nextDue = pit.handler ? pit.nextDue : now + 65536;
  // Read only: the arrow's place as the game last left it, told to the host.
  if (narrationOn) narrateArrow();
  currentBackend.pumpEvents(nextDue < wakeBy ? nextDue : wakeBy, waiting, mayWait || waiting);
  // F1 or the player gone: the game stands still here until the pause ends.
  if (gamePaused()) holdWhilePaused();
  updateBiosTicks(machineNow());
}
}  // namespace

void pump() { runPump(true); }

void pumpUntil(uint64_t due) {
  while (machineNow() < due) runPump(true, due);
  // A wait marked for this pacing ends with it, even when it needed no pump:
  // left standing, the mark would make some later pump (a timed pause after
  // the loop) a wait for the player.
  waitingNow = keyWaitNow = false;
}

void pumpForRead() {
  if (pumpDepth == 0) runPump(false);
}

// ---------------------------------------------------------------------------
uint8_t readPort61() { return port61; }
void writePort61(uint8_t value) {
  port61 = value;
  emitSpeaker(SpeakerEvent::port61, value);
}
void writePitMode(uint8_t value) { emitSpeaker(SpeakerEvent::pitMode, value); }
void writePitChannel2(uint8_t value) { emitSpeaker(SpeakerEvent::channel2, value); }

void startNoiseTimer(uint16_t lowHz, uint16_t highHz, void (*handler)()) {
  pit.noiseActive = true;
  emitSpeaker(SpeakerEvent::noiseStart, lowHz, highHz);
  // The callback runs on the first interrupt, then on every 32nd.
  setTimerInterrupt(kNoiseCount * kNoiseCallbackEvery, handler);
  pit.nextDue = machineNow() + kNoiseCount;
}
void setNoiseBand(uint16_t lowHz, uint16_t highHz) { emitSpeaker(SpeakerEvent::noiseBand, lowHz, highHz); }
void stopNoiseTimer() {
  if (!pit.noiseActive) return;
  pit.noiseActive = false;
  emitSpeaker(SpeakerEvent::noiseStop, 0);
  setTimerInterrupt(0, nullptr);
}

}  // namespace platform
