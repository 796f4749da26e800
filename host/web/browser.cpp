// The browser back end: real time, the page's input taken by the pump, the
// screen handed to the canvas, the speaker rendered on the main thread into a
// buffer the page's audio callback plays. The page never calls into the game:
// everything crosses at the pump, where the game's stack is whole.
#include "host/web/browser.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/speaker_render.h"
#include "host/web/wake_clock.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/narration.h"
#include "machine/pause.h"
#include "machine/pc_keys.h"
#include "machine/realtime.h"

// The page's side (web/library.js).
extern "C" {
// Rows firstRow to firstRow + rows - 1 of the 320 x 200 RGBA picture changed.
void kestrel_web_present(const uint32_t* rgba, int firstRow, int rows);
int kestrel_web_take_input(int32_t* records, int maxRecords);
void kestrel_web_wait(int milliseconds);  // returns early when input comes
int kestrel_web_audio_rate();             // 0 until sound is on
void kestrel_web_audio_push(const float* samples, int count);
void kestrel_web_mouse_in_use(int inUse);
void kestrel_web_file_written();
void kestrel_web_pause(int paused);                    // the page silences its sound meanwhile
void kestrel_web_narrate(int kind, const char* text);  // 0 a dialog, 1 the arrow's thing, 2 text
void kestrel_web_replay_ended();                       // a continued run stands where it was left
}

namespace platform::web {

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr uint64_t kFrameClocks = kPitHz / 60;
// The browser must get the main thread back this often (its events, the
// frames it shows), whatever the game does.
constexpr uint64_t kYieldClocks = kPitHz / 60;
// Input comes from the page in records, at the first pump after each wait.
constexpr int kRecordInts = 4;
constexpr int kMaxRecords = 64;
constexpr int kDefaultRate = 48000;  // the rate the page asks its audio for
// Samples are handed to the page in chunks of at least this many (about a
// twenty-fourth of a second, so every second or third wake): each hand-off is
// a message to the audio worklet, which costs the main thread about as much
// as a wake, and the worklet holds a few chunks before it plays.
constexpr int kAudioChunk = 2048;

// The page's input records: kind, then three numbers.
enum RecordKind : int32_t {
  keyDown = 1,      // HID usage, modifiers (1 shift, 2 ctrl, 4 alt, 8 repeat), character or 0
  mouseMotion = 2,  // dx, dy
  mouseButton = 3,  // down
  focus = 4,        // focused
  stick = 5,        // connected | fire << 1, x and y in 1/32767
  away = 6,         // the page was hidden or the window left
  mousePlace = 7,   // x, y: the pixel of the picture touched or pointed at (direct pointer)
  pageAsks = 8,     // what (1: a state dump): the page's own, never the game's
};

struct Video {
  uint32_t rgb[kWidth * kHeight];
  // As the canvas holds it: R, G, B, A bytes, one little-endian word a pixel.
  // The page draws straight from here; it starts transparent, so the first
  // frame differs in every row.
  uint32_t rgba[kWidth * kHeight] = {};
  uint64_t lastLook = 0;
  bool lookedOnce = false;
};

struct Audio {
  int rate = 0;  // 0: sound not on yet (the page waits for a gesture)
  SpeakerRenderer renderer;
  std::vector<float> scratch;
};

struct Mouse {
  bool held = false;
};

Video video;
Audio audio;
Mouse mouse;
// The clock the game sees (wake_clock.h).
WakeClock wake;
uint64_t gameNow() { return wake.clock; }
bool inputNotSeenYet = false;
// The page's script runs only while the game waits (kestrel_web_wait): its
// input and its sound's start can only have come since then, so one look per
// wait sees all of it, and the pumps between look at nothing.
bool pageRanSinceLook = true;
// The same for the page's sound, which starts with a key or a click.
bool audioMayHaveStarted = true;

void presentIfDue(uint64_t now) {
  if (video.lookedOnce && now - video.lastLook < kFrameClocks) return;
  video.lastLook = now;
  video.lookedOnce = true;
  wake.screenStill = !takeScreenChanged();
  if (wake.screenStill) return;
  renderRgb(video.rgb);
  // Only the rows that changed are drawn: most frames move a few sprites.
  int firstRow = kHeight, lastRow = -1;
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t* from = video.rgb + y * kWidth;
    uint32_t* to = video.rgba + y * kWidth;
    uint32_t differs = 0;
    for (int x = 0; x < kWidth; ++x) {
      uint32_t c = from[x];
      uint32_t pixel = 0xff000000u | (c & 0xffu) << 16 | (c & 0xff00u) | (c >> 16 & 0xffu);
      differs |= pixel ^ to[x];
      to[x] = pixel;
    }
    if (!differs) continue;
    firstRow = std::min(firstRow, y);
    lastRow = y;
  }
  if (lastRow >= 0) kestrel_web_present(video.rgba, firstRow, lastRow - firstRow + 1);
}

// Renders the speaker up to machine time now into the page's buffer. Until
// the page has sound the renderer only follows the writes, drawing nothing.
// The samples go over in chunks (kAudioChunk): rendering in steps or all at
// once gives the same samples, the events being timed.
void renderAudio(uint64_t now) {
  if (!audio.rate) {
    int rate = audioMayHaveStarted ? kestrel_web_audio_rate() : 0;
    audioMayHaveStarted = false;
    if (!rate) {
      speakerRendererRetime(audio.renderer, double(now), double(kPitHz) / kDefaultRate);
      return;
    }
    if (rate != kDefaultRate) speakerRendererReset(audio.renderer, rate);
    speakerRendererRetime(audio.renderer, double(now), double(kPitHz) / rate);
    audio.rate = rate;
  }
  double behind = double(now) - speakerRendererClock(audio.renderer);
  if (behind < kAudioChunk * audio.renderer.clocksPerSample) return;
  audio.scratch.clear();
  speakerRendererRun(audio.renderer, now, audio.scratch);
  if (!audio.scratch.empty()) kestrel_web_audio_push(audio.scratch.data(), int(audio.scratch.size()));
}

void speakerEvent(const SpeakerEvent& event) { speakerRendererPush(audio.renderer, event); }

// ---- What the page asks of the host (continue.js): read-only of the game.
void (*stateDumpCommand)(const std::string&) = nullptr;
void answerPage(int32_t what) {
  if (what == 1 && stateDumpCommand) stateDumpCommand("");
}

void postMouseButton(bool down) {
  mouse.held = down;
  InputEvent event;
  event.kind = InputEvent::mouseButton;
  event.down = down;
  postInput(event);
}

void takeRecord(const int32_t* r) {
  switch (r[0]) {
    case keyDown: {
      uint8_t typingScan = 0;
      KeyPress press = pressPcKey(r[1], r[2] & 1, r[2] & 2, r[2] & 4, r[2] & 8, &typingScan);
      // The page gives a key's character with the key itself.
      if (press == KeyPress::typing && r[3] > 0 && r[3] < 128) {
        char text[2] = {char(r[3]), 0};
        typePcText(text, typingScan);
      }
      break;
    }
    case mouseMotion: {
      InputEvent motion;
      motion.kind = InputEvent::mouseMotion;
      motion.dx = int16_t(std::clamp(r[1], int32_t(INT16_MIN), int32_t(INT16_MAX)));
      motion.dy = int16_t(std::clamp(r[2], int32_t(INT16_MIN), int32_t(INT16_MAX)));
      postInput(motion);
      break;
    }
    case mousePlace: {
      InputEvent place;
      place.kind = InputEvent::mousePlace;
      place.x = float(std::clamp(r[1], int32_t(0), int32_t(kWidth - 1)));
      place.y = float(std::clamp(r[2], int32_t(0), int32_t(kHeight - 1)));
      postInput(place);
      break;
    }
    case mouseButton: postMouseButton(r[1] != 0); break;
    case focus:
      // A release outside the page never comes.
      if (!r[1] && mouse.held) postMouseButton(false);
      break;
    case away: playerAway(); break;
    case stick: {
      InputEvent event;
      event.kind = InputEvent::stick;
      event.connected = r[1] & 1;
      wake.padConnected = event.connected;
      event.down = r[1] & 2;
      event.x = std::clamp(float(r[2]) / 32767.0f, -1.0f, 1.0f);
      event.y = std::clamp(float(r[3]) / 32767.0f, -1.0f, 1.0f);
      postInput(event);
      break;
    }
    case pageAsks: answerPage(r[1]); break;
    default: break;
  }
}

// True when the page had input.
bool takePageInput() {
  if (!pageRanSinceLook) return false;
  pageRanSinceLook = false;
  int32_t records[kMaxRecords * kRecordInts];
  bool any = false;
  for (;;) {
    int n = kestrel_web_take_input(records, kMaxRecords);
    for (int i = 0; i < n; ++i) takeRecord(records + i * kRecordInts);
    any = any || n > 0;
    if (n < kMaxRecords) return any;
  }
}

// Gives the browser the main thread until wakeAt, or until input comes. The
// browser's timers are coarse (a few milliseconds): a loop paced to the clock
// makes the time up after it, as its due times are absolute. Less than the
// page's clock can tell apart (a tenth of a millisecond) is no sleep, unless
// the browser has waited a frame already: a longer spin would burn the time
// the browser's timer sleeps anyway, as the next wait overshoots by more.
void yieldUntil(uint64_t now, uint64_t wakeAt) {
  uint64_t clocks = wakeAt > now ? wakeAt - now : 0;
  if (clocks < kPitHz / 10000 && now - wake.lastYield < kYieldClocks) return;
  uint64_t ms = (clocks * 1000 + kPitHz / 2) / kPitHz;
  // Never longer than a frame, or two while the screen stands still: the
  // sound buffer and the screen are fed here.
  uint64_t longest = wakeClockLongestSleep(wake) * 1000 / kPitHz;
  kestrel_web_wait(int(std::min(ms, longest)));
  pageRanSinceLook = true;
  wakeClockSlept(wake, realtimeNow());
}

// The screen and the sound as the game's clock has them.
void handOver() {
  presentIfDue(wake.clock);
  renderAudio(wake.clock);
}

void pumpEvents(uint64_t nextDue, bool, bool mayWait) {
  if (wakeClockLooks(wake, nextDue, mayWait)) wake.lastReal = realtimeNow();
  uint64_t real = wake.lastReal;
  bool mustNotSleep = inputNotSeenYet;
  inputNotSeenYet = false;
  if (pageRanSinceLook) audioMayHaveStarted = true;
  if (takePageInput()) inputNotSeenYet = mustNotSleep = true;
  if (!wakeClockPump(wake, nextDue, mayWait)) {
    // Behind real time: the screen and the sound wait until caught up, but for
    // a game that cannot keep up, which still lets the browser breathe.
    if (real - wake.lastYield >= kYieldClocks) {
      handOver();
      yieldUntil(real, real);
    }
    return;
  }
  handOver();
  if (!mayWait || mustNotSleep) {
    // A spin loop of reads still lets the browser breathe.
    if (real - wake.lastYield >= kYieldClocks) yieldUntil(real, real);
    return;
  }
  yieldUntil(real, wakeClockWakeAt(wake, nextDue));
}

// The paused loop: the page's input (keys and clicks go to the pause), the
// pause's picture, and the browser given the main thread for up to a frame.
void pausedEvents() {
  uint64_t now = realtimeNow();
  takePageInput();
  presentIfDue(now);
  if (gamePaused()) {
    kestrel_web_wait(1000 / 60);
    pageRanSinceLook = true;
  }
  wake.lastYield = realtimeNow();
}

// The sound stops with the game, and the time it stood still is no time for
// it: the renderer goes on from where it stopped, nothing made up.
uint64_t pausedSince = 0;
void pauseChanged(bool paused) {
  kestrel_web_pause(paused ? 1 : 0);
  if (paused) {
    // What was rendered but not handed over is dropped with the page's buffer.
    if (audio.rate) {
      audio.scratch.clear();
      speakerRendererRun(audio.renderer, wake.clock, audio.scratch);
    }
    pausedSince = realtimeNow();
    return;
  }
  realtimeSkip(realtimeNow() - pausedSince);
  // The paused loop's marks of real time are of the time now left out.
  wakeClockSlept(wake, realtimeNow());
}

// Words for the page's screen reader regions; the page never answers.
void narrateToPage(NarrationKind kind, const char* text) { kestrel_web_narrate(int(kind), text); }

bool mousePresent() { return true; }
void mouseInUse(bool inUse) { kestrel_web_mouse_in_use(inUse); }
bool shutdown() {
  kestrel_web_file_written();
  return true;
}

}  // namespace

bool start() {
  realtimeNow();  // machine time 0 is now
  wake = WakeClock{};
  speakerRendererReset(audio.renderer, kDefaultRate);
  Backend b{};
  b.now = gameNow;
  b.clock = &wake.clock;
  b.clockNow = gameNow;
  b.pumpEvents = pumpEvents;
  b.speaker = speakerEvent;
  b.mousePresent = mousePresent;
  b.mouseInUse = mouseInUse;
  b.shutdown = shutdown;
  b.fileWritten = kestrel_web_file_written;
  b.pausedEvents = pausedEvents;
  b.pauseChanged = pauseChanged;
  setBackend(b);
  resetMachine();
  setNarrationSink(narrateToPage);
  return true;
}

void keepFilesInPageStorage() {
  Backend b = backend();
  b.fileWritten = kestrel_web_file_written;
  setBackend(b);
  // A script played in the page is told to its screen reader regions too.
  setNarrationSink(narrateToPage);
}

void holdAtReplayEnd() {
  kestrel_web_replay_ended();
  playerAway();
}

void setStateDumpCommand(void (*dump)(const std::string& arguments)) { stateDumpCommand = dump; }

}  // namespace platform::web
