// The recording file and the back end put in front of the real one while a game
// is recorded or played back.
//
// The file: the eight bytes "KESTREC\x1a", a version byte, a flags byte (bit 0:
// a mouse is present; bit 1: the direct pointer), then records, each a tag byte:
//   1 time run: varint delta, varint count (count >= 1): the next count pumps
//     each see the clock delta PIT clocks later than the one before (the first
//     run starts from 0; its first value is the clock before the first pump);
//   2 event: a kind byte and its fields (little-endian), taken at the pump that
//     follows the clock values before it;
//   3 end: the program ended; nothing follows;
//   4 one clock value: a varint z, the zigzag of its delta less the delta of
//     the clock value two before it (0 before the first two);
//   16-255 one clock value as record 4 with z = tag - 16, for z below 240.
// A window's pumps come at uneven steps, about one a tick with another just
// after it: each value against the one two back mostly takes one byte.
// Version 1 files (no records 4 and up, no direct pointer) are read as well.
// While recording or playing back, the machine sees the clock only as it stood
// at the end of the last pump, so that the game's course depends on nothing but
// those values and the events.
#include "platform/recording.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/realtime.h"

namespace platform::recording {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'R', 'E', 'C', '\x1a'};
constexpr uint8_t kVersion = 2, kFirstVersion = 1;
constexpr uint8_t kTagTime = 1, kTagEvent = 2, kTagEnd = 3, kTagStep = 4, kTagShortStep = 16;
constexpr uint8_t kFlagMouse = 1, kFlagDirectPointer = 2;
// Far beyond any session (about 122,000 years of PIT clocks), far from overflow.
constexpr uint64_t kMaxClock = uint64_t(1) << 62;
// After the last recorded clock value, a pump moves the clock on by this much.
constexpr uint64_t kStepAfterEnd = 1193;

void putVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(uint8_t(value));
}

// The deltas of the last two clock values, which a single value is told
// against.
struct StepBase {
  uint64_t before = 0, last = 0;
  void add(uint64_t delta, uint64_t count) {
    before = count >= 2 ? delta : last;
    last = delta;
  }
};

uint64_t zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
int64_t unzigzag(uint64_t value) { return int64_t(value >> 1) ^ -int64_t(value & 1); }

// A run of clock values, as one value against the base when it is one.
void putClock(std::vector<uint8_t>& out, uint64_t delta, uint64_t count, StepBase* base) {
  if (count == 1) {
    uint64_t z = zigzag(int64_t(delta - base->before));
    if (z < 256 - kTagShortStep) {
      out.push_back(uint8_t(kTagShortStep + z));
    } else {
      out.push_back(kTagStep);
      putVarint(out, z);
    }
  } else {
    out.push_back(kTagTime);
    putVarint(out, delta);
    putVarint(out, count);
  }
  base->add(delta, count);
}

void put16(std::vector<uint8_t>& out, int16_t value) {
  out.push_back(uint8_t(uint16_t(value)));
  out.push_back(uint8_t(uint16_t(value) >> 8));
}

void putFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

void putEvent(std::vector<uint8_t>& out, const InputEvent& event) {
  out.push_back(kTagEvent);
  out.push_back(uint8_t(event.kind));
  switch (event.kind) {
    case InputEvent::key:
      out.push_back(event.scanCode);
      out.push_back(event.character);
      break;
    case InputEvent::keypadKey:
      out.push_back(uint8_t(event.digit));
      break;
    case InputEvent::mouseMotion:
      put16(out, event.dx);
      put16(out, event.dy);
      break;
    case InputEvent::mouseButton:
      out.push_back(event.down ? 1 : 0);
      break;
    case InputEvent::stick:
      out.push_back(uint8_t((event.connected ? 1 : 0) | (event.down ? 2 : 0)));
      putFloat(out, event.x);
      putFloat(out, event.y);
      break;
    case InputEvent::mousePlace:
      putFloat(out, event.x);
      putFloat(out, event.y);
      break;
    case InputEvent::numLockKey:
    case InputEvent::ctrlBreak:
    case InputEvent::quit:
      break;
  }
}

struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool byte(uint8_t* value) {
    if (at >= bytes.size()) return false;
    *value = bytes[at++];
    return true;
  }
  bool varint(uint64_t* value) {
    uint64_t result = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      uint8_t b;
      if (!byte(&b)) return false;
      result |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        *value = result;
        return true;
      }
    }
    return false;  // longer than any value the writer makes
  }
  bool int16(int16_t* value) {
    uint8_t lo, hi;
    if (!byte(&lo) || !byte(&hi)) return false;
    *value = int16_t(uint16_t(lo | hi << 8));
    return true;
  }
  bool real(float* value) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(&b)) return false;
      bits |= uint32_t(b) << (8 * i);
    }
    std::memcpy(value, &bits, 4);
    return true;
  }
};

bool readEvent(Reader& in, InputEvent* event, std::string* error) {
  uint8_t kind;
  if (!in.byte(&kind)) return false;
  *event = InputEvent{};
  event->kind = InputEvent::Kind(kind);
  uint8_t b = 0;
  switch (kind) {
    case InputEvent::key:
      return in.byte(&event->scanCode) && in.byte(&event->character);
    case InputEvent::keypadKey:
      if (!in.byte(&b)) return false;
      if (b > 9) {
        *error = "a keypad key that is no digit";
        return false;
      }
      event->digit = int8_t(b);
      return true;
    case InputEvent::mouseMotion:
      return in.int16(&event->dx) && in.int16(&event->dy);
    case InputEvent::mouseButton:
      if (!in.byte(&b)) return false;
      if (b > 1) {
        *error = "a mouse button neither up nor down";
        return false;
      }
      event->down = b == 1;
      return true;
    case InputEvent::stick:
      if (!in.byte(&b) || !in.real(&event->x) || !in.real(&event->y)) return false;
      if (b > 3 || !std::isfinite(event->x) || !std::isfinite(event->y) || std::fabs(event->x) > 1 ||
          std::fabs(event->y) > 1) {
        *error = "a joystick state out of range";
        return false;
      }
      event->connected = b & 1;
      event->down = b & 2;
      return true;
    case InputEvent::mousePlace:
      if (!in.real(&event->x) || !in.real(&event->y)) return false;
      if (!std::isfinite(event->x) || !std::isfinite(event->y) || event->x < 0 || event->x > 320 || event->y < 0 ||
          event->y > 200) {
        *error = "a mouse place off the picture";
        return false;
      }
      return true;
    case InputEvent::numLockKey:
    case InputEvent::ctrlBreak:
    case InputEvent::quit:
      return true;
    default:
      *error = "an unknown kind of event";
      return false;
  }
}

// ---------------------------------------------------------------------------
// The back end in front of the real one.

struct Session {
  Backend inner{};
  uint64_t clock = 0;  // what the machine sees as now
  bool mousePresent = true;
  // Recording.
  FILE* file = nullptr;
  std::string path;
  bool writeFailed = false;
  uint64_t runDelta = 0, runCount = 0;
  uint64_t lastWritten = 0;
  StepBase written;
  // Playback.
  Recording recording;
  size_t next = 0;             // the next item to play
  uint64_t leftInRun = 0;      // clock values of the current run not yet used
  bool paced = false;
  bool quitPlayed = false;
};

Session session;

void writeBytes(const std::vector<uint8_t>& bytes) {
  if (!session.file || session.writeFailed) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), session.file) != bytes.size()) session.writeFailed = true;
}

void flushRun() {
  if (session.runCount == 0) return;
  std::vector<uint8_t> out;
  putClock(out, session.runDelta, session.runCount, &session.written);
  writeBytes(out);
  session.runCount = 0;
}

void recordClock(uint64_t clock) {
  uint64_t delta = clock - session.lastWritten;
  session.lastWritten = clock;
  if (session.runCount > 0 && delta == session.runDelta) {
    ++session.runCount;
    return;
  }
  flushRun();
  session.runDelta = delta;
  session.runCount = 1;
}

void recordEvent(const InputEvent& event) {
  flushRun();
  std::vector<uint8_t> out;
  putEvent(out, event);
  writeBytes(out);
}

uint8_t flagsOf(bool mousePresent, bool directPointer) {
  return uint8_t((mousePresent ? kFlagMouse : 0) | (directPointer ? kFlagDirectPointer : 0));
}

uint64_t sessionNow() { return session.clock; }
bool sessionMousePresent() { return session.mousePresent; }
void innerMouseInUse(bool inUse) { session.inner.mouseInUse(inUse); }
void innerSpeaker(const SpeakerEvent& event) { session.inner.speaker(event); }

void recordingPump(uint64_t nextDue, bool waiting, bool mayWait) {
  session.inner.pumpEvents(nextDue, waiting, mayWait);
  uint64_t now = session.inner.now();
  if (now > session.clock) session.clock = now;
  recordClock(session.clock);
}

bool recordingShutdown() {
  bool ok = session.inner.shutdown();
  if (!session.file) return ok;
  flushRun();
  writeBytes({kTagEnd});
  if (std::fclose(session.file) != 0) session.writeFailed = true;
  session.file = nullptr;
  if (session.writeFailed) {
    std::fprintf(stderr, "kestrel: writing the recording %s failed; it is not complete\n", session.path.c_str());
    return false;
  }
  return ok;
}

// The events up to the next clock value go to the stream, for the next pump.
void postRecordedEvents() {
  const std::vector<Recording::Item>& items = session.recording.items;
  if (session.leftInRun > 0) return;  // more pumps of the run come first
  while (session.next < items.size() && items[session.next].isEvent) {
    postRecordedInput(items[session.next].event);
    if (items[session.next].event.kind == InputEvent::quit) session.quitPlayed = true;
    ++session.next;
  }
  if (session.next >= items.size() && session.leftInRun == 0 && !session.quitPlayed) {
    // The recording ends here: so does the game.
    session.quitPlayed = true;
    requestQuit();
  }
}

void nextClock() {
  const std::vector<Recording::Item>& items = session.recording.items;
  if (session.leftInRun == 0 && session.next < items.size() && !items[session.next].isEvent) {
    session.leftInRun = items[session.next].count;
    ++session.next;
  }
  if (session.leftInRun > 0) {
    session.clock += items[session.next - 1].delta;
    --session.leftInRun;
  } else {
    session.clock += kStepAfterEnd;
  }
}

void playbackPump(uint64_t nextDue, bool, bool) {
  nextClock();
  if (session.paced) {
    // The window shows the screens and takes a quit; the rest of its input is
    // not part of this game.
    for (;;) {
      session.inner.pumpEvents(nextDue, false, false);
      bool quitWaits = dropPostedInput(true);
      uint64_t real = realtimeNow();
      if (real >= session.clock || quitWaits) break;
      uint64_t clocks = std::min<uint64_t>(session.clock - real, kPitHz / 200);
      std::this_thread::sleep_for(std::chrono::nanoseconds(clocks * 1000000000u / kPitHz + 1));
    }
  }
  postRecordedEvents();
}

bool playbackShutdown() { return session.inner.shutdown(); }

void install(Backend front) {
  session.inner = backend();
  front.now = sessionNow;
  front.mousePresent = sessionMousePresent;
  front.mouseInUse = innerMouseInUse;
  front.speaker = innerSpeaker;
  front.fileWritten = session.inner.fileWritten;
  // A pause is the host's: the session neither sees nor keeps it.
  front.pausedEvents = session.inner.pausedEvents;
  front.pauseChanged = session.inner.pauseChanged;
  setBackend(front);
  rebaseMachineClock();
}

}  // namespace

bool parse(const std::vector<uint8_t>& bytes, Recording* out, std::string* error) {
  *out = Recording{};
  if (bytes.size() < 10 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
    *error = "not a recording";
    return false;
  }
  const uint8_t version = bytes[8];
  if (version < kFirstVersion || version > kVersion) {
    *error = "a recording of version " + std::to_string(version) + ", not " + std::to_string(kFirstVersion) +
             " to " + std::to_string(kVersion);
    return false;
  }
  const uint8_t knownFlags = version == 1 ? kFlagMouse : kFlagMouse | kFlagDirectPointer;
  if (bytes[9] & ~knownFlags) {
    *error = "unknown flags in the header";
    return false;
  }
  out->mousePresent = bytes[9] & kFlagMouse;
  out->directPointer = bytes[9] & kFlagDirectPointer;
  Reader in{bytes, 10};
  uint64_t clock = 0;
  StepBase base;
  for (;;) {
    uint8_t tag;
    if (!in.byte(&tag)) {
      *error = "it ends before its end mark (cut short)";
      return false;
    }
    if (tag == kTagEnd) break;
    Recording::Item item;
    const bool step = version > 1 && (tag == kTagStep || tag >= kTagShortStep);
    if (tag == kTagTime || step) {
      uint64_t z = tag >= kTagShortStep ? uint64_t(tag - kTagShortStep) : 0;
      bool read = tag == kTagTime ? in.varint(&item.delta) && in.varint(&item.count)
                                  : tag >= kTagShortStep || in.varint(&z);
      if (!read) {
        *error = in.at >= bytes.size() ? "it ends inside a record (cut short)" : "a damaged clock record";
        return false;
      }
      if (step) {
        // Told against the value two back. One that comes out before it wraps
        // round to far beyond any session and is refused with those below.
        item.delta = base.before + uint64_t(unzigzag(z));
        item.count = 1;
      }
      if (item.count == 0 || (item.delta > 0 && item.count > kMaxClock / item.delta) ||
          clock + item.delta * item.count > kMaxClock) {
        *error = "a damaged clock record";
        return false;
      }
      clock += item.delta * item.count;
      base.add(item.delta, item.count);
    } else if (tag == kTagEvent) {
      if (out->items.empty()) {
        *error = "an event before the first clock value";
        return false;
      }
      item.isEvent = true;
      std::string reason;
      if (!readEvent(in, &item.event, &reason)) {
        *error = reason.empty() ? "it ends inside a record (cut short)" : reason;
        return false;
      }
    } else {
      *error = "an unknown record (damaged)";
      return false;
    }
    out->items.push_back(item);
  }
  if (in.at != bytes.size()) {
    *error = "bytes after its end mark";
    return false;
  }
  if (out->items.empty()) {
    *error = "no clock values";
    return false;
  }
  return true;
}

std::vector<uint8_t> serialize(const Recording& recording) {
  std::vector<uint8_t> out(kMagic, kMagic + 8);
  out.push_back(kVersion);
  out.push_back(flagsOf(recording.mousePresent, recording.directPointer));
  StepBase base;
  for (const Recording::Item& item : recording.items) {
    if (item.isEvent) {
      putEvent(out, item.event);
    } else {
      putClock(out, item.delta, item.count, &base);
    }
  }
  out.push_back(kTagEnd);
  return out;
}

bool loadPlayback(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "kestrel: cannot read the recording %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  bool failed = std::ferror(file);
  int readError = errno;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "kestrel: cannot read the recording %s: %s\n", path.c_str(), std::strerror(readError));
    return false;
  }
  std::string error;
  if (!parse(bytes, &session.recording, &error)) {
    std::fprintf(stderr, "kestrel: %s is no usable recording: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool startRecording(const std::string& path) {
  session.file = std::fopen(path.c_str(), "wb");
  if (!session.file) {
    std::fprintf(stderr, "kestrel: cannot write the recording %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  session.path = path;
  session.writeFailed = false;
  session.runCount = 0;
  session.lastWritten = 0;
  session.written = StepBase{};
  session.mousePresent = backend().mousePresent();
  std::vector<uint8_t> header(kMagic, kMagic + 8);
  header.push_back(kVersion);
  // The direct pointer decides where the arrow goes: the playback follows the
  // recording's choice, whatever its own command line says.
  header.push_back(flagsOf(session.mousePresent, directMouse()));
  writeBytes(header);
  Backend front{};
  front.pumpEvents = recordingPump;
  front.shutdown = recordingShutdown;
  session.clock = backend().now();
  install(front);
  recordClock(session.clock);
  setInputObserver(recordEvent);
  return true;
}

void startPlayback(bool paced) {
  session.paced = paced;
  session.mousePresent = session.recording.mousePresent;
  setDirectMouse(session.recording.directPointer);
  session.next = 0;
  session.leftInRun = 0;
  session.clock = 0;
  nextClock();  // the clock before the first pump
  Backend front{};
  front.pumpEvents = playbackPump;
  front.shutdown = playbackShutdown;
  install(front);
  dropPostedInput(false);
  postRecordedEvents();
}

}  // namespace platform::recording
