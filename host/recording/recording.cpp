// The back end put in front of the real one while a game is recorded or played
// back (the file's bytes: recording_format.cpp).
//
// While recording or playing back, the machine sees the clock only as it stood
// at the end of the last pump, so that the game's course depends on nothing but
// those values, the events and the files it read. The recording notes the
// score table at its start and each data file the game opens; a playback
// checks the data files before the game starts, and gives the game the
// recorded table and keeps what it writes in memory (the data overlay).
#include "host/recording/recording.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "host/files/safe_file.h"
#include "host/files/user_files.h"
#include "host/recording/playback_pace.h"
#include "host/recording/recording_format.h"
#include "machine/data_overlay.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/narration.h"
#include "machine/realtime.h"

namespace platform::recording {

namespace {

using format::Record;

// The replay looks at the clock after this many pumps (some microseconds at
// the replay's pace: reading the clock costs more than a pump).
constexpr unsigned kPumpsBetweenLooks = 256;
// The window's bar of the replay moves on this often; without one (the page
// shows a note of its own) the window only lives and takes a close, and the
// browser, given the main thread each time, costs the replay less the fewer.
constexpr uint64_t kBarClocks = kPitHz / 25;
constexpr uint64_t kYieldClocks = kPitHz / 8;
// After the last recorded clock value, a pump moves the clock on by this much.
constexpr uint64_t kStepAfterEnd = 1193;
// A watched playback standing still wakes this often (about the game's own
// timer tick); keys and the window's events wake it at once.
constexpr uint64_t kWatchLookClocks = kPitHz / 18;
// Woken for a pump, a watched playback lets the pumps due within this much
// more go on at once: their screens come at most this early (about a frame),
// their sounds are timed by their own clock, and the window wakes at most this
// often rather than for each of them.
constexpr uint64_t kGatherClocks = kPitHz / 50;
// The one file the game writes: a playback reads the recorded one instead.
constexpr const char* kScoreTable = "pak\\scores.dat";

struct Session {
  Backend inner{};
  uint64_t clock = 0;  // what the machine sees as now
  bool mousePresent = true;
  // Recording.
  SafeFile file;
  bool writing = false;  // the file is open
  std::string path;
  bool writeFailed = false;
  uint64_t runDelta = 0, runCount = 0;
  uint64_t lastWritten = 0;
  format::StepBase written;
  std::set<std::string> filesSeen;        // the data files the game opened
  std::vector<std::string> filesToWrite;  // those not yet in the file
  // The last run's recording: kept whole in memory and put in its file at
  // each checkpoint (the file then always holds a whole recording).
  bool checkpointed = false;
  std::vector<uint8_t> kept;
  std::chrono::steady_clock::time_point lastCheckpoint;
  // Playback: the whole file, played from as it is decoded.
  std::vector<uint8_t> bytes;
  format::Header header;
  format::Decoder decoder;
  Record pending;          // the next record to play
  uint64_t playDelta = 0;  // the step of the current run
  uint64_t leftInRun = 0;  // clock values of the current run not yet used
  bool paced = false;
  bool quitPlayed = false;
  // Watched in the window: the watcher's pace, and whether the sound plays.
  PlaybackPace pace;
  bool soundOn = true;
  void (*showTitle)(const char* title) = nullptr;
  WatchTime watchTime{realtimeNow, nullptr, true};
  uint64_t gatherUntil = 0;  // watched: pumps due by this real time go on now
  // Continuing the last run: replayed, then live.
  bool continuing = false;
  bool live = false;
  bool liveDue = false;  // the replay is over
  bool window = false;
  bool recordLive = true;
  bool playerQuit = false;
  std::string directory;
  Recording prefix;         // what is replayed, re-recorded when going live
  uint64_t liveOffset = 0;  // machine time less the back end's, live
  // The window during the replay (PIT clocks of the watch time).
  uint64_t replayStarted = 0, lastShown = 0;
  uint64_t replayEnd = 0;  // the clock at the end of the replay
  unsigned pumpsUnshown = 0;
  void (*showProgress)(double done) = nullptr;
  // The speaker's state at the end of the replay, as the writes that make it.
  std::vector<SpeakerEvent> heldMode, heldChannel2, heldNoise;
  SpeakerEvent heldPort61{};
  bool anyPort61 = false;
  void (*replayEnded)() = nullptr;
};

Session session;

void writeBytes(const std::vector<uint8_t>& bytes) {
  if (!session.writing || session.writeFailed) return;
  if (session.checkpointed) {
    session.kept.insert(session.kept.end(), bytes.begin(), bytes.end());
    return;
  }
  if (!writeMore(session.file, bytes.data(), bytes.size())) session.writeFailed = true;
}

void flushRun() {
  if (session.runCount == 0) return;
  std::vector<uint8_t> out;
  format::putClock(out, session.runDelta, session.runCount, &session.written, true);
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
  format::putEvent(out, event);
  writeBytes(out);
}

// A data file the game is opening: noted now, its fingerprint written after
// the open (the fingerprint opens the file again).
void noteDataFile(const std::string& name) {
  if (name == overlay::canonicalName(kScoreTable) || !format::usableName(name)) return;
  if (session.filesSeen.size() >= format::kMaxDataFiles) return;
  if (session.filesSeen.insert(name).second) session.filesToWrite.push_back(name);
}

void writeDataFiles() {
  std::vector<std::string> names;
  names.swap(session.filesToWrite);
  for (const std::string& name : names) {
    std::vector<uint8_t> out;
    format::putDataFile(out, format::fingerprint(name));
    writeBytes(out);
  }
}

// The score table as the game will find it: false when there is none (no
// file, or a short one, which the game takes for an empty table).
bool readScoreTable(std::vector<uint8_t>* table) {
  table->assign(kScoreTableBytes, 0);
  FILE* file = openDataFile(kScoreTable, "rb");
  if (!file) return false;
  bool whole = std::fread(table->data(), kScoreTableBytes, 1, file) == 1;
  std::fclose(file);
  return whole;
}

// The recording so far, with the clock run still being counted, put whole in
// its file. A failure is told once; the game plays on.
void writeCheckpoint(bool ended) {
  std::vector<uint8_t> bytes = session.kept;
  if (ended) {
    format::putEnd(bytes);
  } else if (session.runCount > 0) {
    format::StepBase base = session.written;
    format::putClock(bytes, session.runDelta, session.runCount, &base, true);
  }
  std::string reason;
  if (!writeWholeFile(session.path, bytes.data(), bytes.size(), WriteKind::replace, &reason)) {
    session.writeFailed = true;
    std::fprintf(stderr, "kestrel: writing the recording %s failed (%s); the run goes on unrecorded\n",
                 session.path.c_str(), reason.c_str());
  }
}

void checkpointWhenDue() {
  auto now = std::chrono::steady_clock::now();
  if (now - session.lastCheckpoint < std::chrono::seconds(kCheckpointSeconds)) return;
  session.lastCheckpoint = now;
  writeCheckpoint(false);
}

// The game stands still in a pause: the run so far is kept now.
void pauseChangedKeeping(bool paused) {
  if (paused && session.writing && session.checkpointed && !session.writeFailed) writeCheckpoint(false);
  if (session.inner.pauseChanged) session.inner.pauseChanged(paused);
}

uint64_t sessionNow() { return session.clock; }
bool sessionMousePresent() { return session.mousePresent; }
void innerMouseInUse(bool inUse) { session.inner.mouseInUse(inUse); }
void innerSpeaker(const SpeakerEvent& event) {
  SpeakerEvent shifted = event;
  shifted.time -= std::min(shifted.time, session.liveOffset);
  session.inner.speaker(shifted);
}

// During the replay the sound is not played; what it leaves the speaker
// doing is kept as the few writes that set it up again.
void holdSpeaker(const SpeakerEvent& event) {
  switch (event.kind) {
    case SpeakerEvent::port61:
      session.heldPort61 = event;
      session.anyPort61 = true;
      break;
    case SpeakerEvent::pitMode:
      session.heldMode = {event};
      session.heldChannel2.clear();
      break;
    case SpeakerEvent::channel2:
      session.heldChannel2.push_back(event);
      // Low and high bytes alternate: the last whole pair, and a low byte after it.
      if (session.heldChannel2.size() > 3) {
        size_t keep = session.heldChannel2.size() % 2 == 0 ? 2 : 3;
        session.heldChannel2.erase(session.heldChannel2.begin(), session.heldChannel2.end() - long(keep));
      }
      break;
    case SpeakerEvent::noiseStart: session.heldNoise = {event}; break;
    case SpeakerEvent::noiseBand:
      if (!session.heldNoise.empty()) session.heldNoise.resize(1);
      session.heldNoise.push_back(event);
      break;
    case SpeakerEvent::noiseStop: session.heldNoise.clear(); break;
  }
}

void replayHeldSpeaker(uint64_t at) {
  std::vector<SpeakerEvent> events = session.heldMode;
  events.insert(events.end(), session.heldChannel2.begin(), session.heldChannel2.end());
  if (session.anyPort61) events.push_back(session.heldPort61);
  events.insert(events.end(), session.heldNoise.begin(), session.heldNoise.end());
  for (SpeakerEvent event : events) {
    event.time = at;
    session.inner.speaker(event);
  }
}

// Watched: the speaker's state is always kept, and its writes are played at
// the real time the pace gives them, only at the recorded pace.
void watchedSpeaker(const SpeakerEvent& event) {
  holdSpeaker(event);
  if (!session.soundOn) return;
  SpeakerEvent paced = event;
  paced.time = session.pace.realFor(event.time);
  session.inner.speaker(paced);
}

// Sped up or held, the speaker falls silent; back at the recorded pace it
// takes up what the game left it doing.
void followAudibility(uint64_t real) {
  if (session.pace.audible() == session.soundOn) return;
  session.soundOn = session.pace.audible();
  if (session.soundOn) {
    replayHeldSpeaker(real);
    return;
  }
  SpeakerEvent quiet{real, SpeakerEvent::port61, uint16_t(session.heldPort61.a & ~3u), 0};
  session.inner.speaker(quiet);
  SpeakerEvent noNoise{real, SpeakerEvent::noiseStop, 0, 0};
  session.inner.speaker(noNoise);
}

void recordingPump(uint64_t nextDue, bool waiting, bool mayWait) {
  // Continued, the back end's clock runs behind the machine's by the replay.
  session.inner.pumpEvents(nextDue - std::min(nextDue, session.liveOffset), waiting, mayWait);
  uint64_t now = session.inner.now() + session.liveOffset;
  if (now > session.clock) session.clock = now;
  recordClock(session.clock);
  if (!session.filesToWrite.empty()) writeDataFiles();
  if (session.checkpointed && !session.writeFailed) checkpointWhenDue();
}

bool recordingShutdown() {
  overlay::observeReads(nullptr);
  bool ok = session.inner.shutdown();
  if (!session.writing) return ok;
  writeDataFiles();
  flushRun();
  if (session.checkpointed) {
    if (!session.writeFailed) writeCheckpoint(true);
    session.writing = false;
    return ok;  // the run's own recording costs the game nothing when lost
  }
  std::vector<uint8_t> end;
  format::putEnd(end);
  writeBytes(end);
  session.writing = false;
  // A recording cut short cannot be played: none is left rather than that.
  if (session.writeFailed || !commitWrite(session.file)) {
    abandonWrite(session.file);
    std::fprintf(stderr, "kestrel: writing the recording %s failed (%s); no recording is left\n", session.path.c_str(),
                 session.file.reason.c_str());
    return false;
  }
  return ok;
}

// The next record to play; a data file was checked before the game started.
void fetchRecord() {
  std::string error;
  do {
    // The bytes were checked whole before: no record fails here.
    if (!session.decoder.next(&session.pending, &error)) session.pending = Record{};
  } while (session.pending.kind == Record::dataFile);
}

void goLive();

// The events up to the next clock value go to the stream, for the next pump.
void postRecordedEvents() {
  if (session.leftInRun > 0) return;  // more pumps of the run come first
  while (session.pending.kind == Record::input) {
    postRecordedInput(session.pending.event);
    if (session.pending.event.kind == InputEvent::quit) session.quitPlayed = true;
    fetchRecord();
  }
  if (session.pending.kind == Record::endMark && session.continuing) {
    // Live from the next pump: a game that ends before it asks for one ended
    // where the recorded game ended.
    if (!session.liveDue && session.replayEnded) session.replayEnded();
    session.liveDue = true;
    return;
  }
  if (session.pending.kind == Record::endMark && !session.quitPlayed) {
    // The recording ends here: so does the game.
    session.quitPlayed = true;
    requestQuit();
  }
}

void nextClock() {
  if (session.leftInRun == 0 && session.pending.kind == Record::clockRun) {
    session.playDelta = session.pending.delta;
    session.leftInRun = session.pending.count;
    fetchRecord();
  }
  if (session.leftInRun > 0) {
    session.clock += session.playDelta;
    --session.leftInRun;
  } else {
    session.clock += kStepAfterEnd;
  }
}

void recordingPump(uint64_t nextDue, bool waiting, bool mayWait);

// The window now and then during the replay, so that it lives and the player
// may close it: the bar of the replay done once it has taken long enough to be
// seen, else only its events. The clock is read only every so many pumps: an
// hour's replay has millions.
void showReplay(uint64_t nextDue) {
  if (++session.pumpsUnshown < kPumpsBetweenLooks) return;
  session.pumpsUnshown = 0;
  uint64_t now = session.watchTime.now();
  if (now - session.lastShown < (session.showProgress ? kBarClocks : kYieldClocks)) return;
  session.lastShown = now;
  bool barDue = now - session.replayStarted >= kPitHz * 3 / 20;
  if (session.showProgress) {
    double done = session.replayEnd == 0 ? 1 : double(session.clock) / double(session.replayEnd);
    session.showProgress(barDue ? std::min(done, 1.0) : -1);
  } else {
    session.inner.pumpEvents(nextDue, false, false);
  }
  if (dropPostedInput(true)) session.playerQuit = true;
}

void playbackPump(uint64_t nextDue, bool waiting, bool mayWait) {
  // Most pumps of a replay only move the clock on within a run (no event is
  // posted after them): the short way, which in the page also skips the
  // bookkeeping of the calls that may give the browser the main thread.
  if (!session.paced && !session.liveDue && session.leftInRun > 1) {
    session.clock += session.playDelta;
    --session.leftInRun;
    if (session.continuing && session.window) showReplay(nextDue);
    return;
  }
  if (session.liveDue) {
    goLive();
    backend().pumpEvents(nextDue, waiting, mayWait);
    return;
  }
  nextClock();
  if (session.continuing) {
    if (session.window) showReplay(nextDue);
  } else if (session.paced) {
    // The window shows the screens and takes a quit and the watcher's keys;
    // the rest of its input is not part of this game. Between pumps due later
    // the back end's own wait gives the time away (an event or a screen to
    // show ends it early), so a watched playback costs what the game does.
    bool pumped = false;
    for (;;) {
      if (!pumped) session.inner.pumpEvents(nextDue, false, false);
      pumped = false;
      if (dropPostedInput(true) || terminatingSignalWaiting()) {
        session.pace.key(PlaybackPace::Key::end, session.clock, session.watchTime.now());
      }
      uint64_t real = session.watchTime.now();
      followAudibility(real);
      PlaybackPace::Decision decision = session.pace.at(session.clock, nextDue, real);
      if (decision.kind == PlaybackPace::Decision::go) {
        if (session.watchTime.gather) session.gatherUntil = real + kGatherClocks;
        break;
      }
      if (decision.kind == PlaybackPace::Decision::waitUntil && decision.until <= session.gatherUntil) break;
      // A signal wakes no wait: looked for at least as often as the live game does.
      uint64_t until = real + kWatchLookClocks;
      if (decision.kind == PlaybackPace::Decision::waitUntil) until = std::min(until, decision.until);
      if (session.watchTime.sleepUntil) {
        session.watchTime.sleepUntil(until);
      } else {
        session.inner.pumpEvents(until, false, true);  // the watch time is the back end's
        pumped = true;
      }
    }
  }
  postRecordedEvents();
}

bool playbackShutdown() {
  quietArrowNames(false);
  if (session.continuing && !session.live && !session.playerQuit) {
    std::fprintf(stderr, "kestrel: the last run (%s) ended by the game's own rules: there is nothing to continue\n",
                 lastRunPath(session.directory).c_str());
  }
  return session.inner.shutdown();
}

void install(Backend front) {
  session.inner = backend();
  front.now = sessionNow;
  // Read by the machine without a call: it asks for the time many times a pump.
  front.clock = &session.clock;
  front.clockNow = sessionNow;
  front.mousePresent = sessionMousePresent;
  front.mouseInUse = innerMouseInUse;
  front.speaker = innerSpeaker;
  front.fileWritten = session.inner.fileWritten;
  // A pause is the host's: the session keeps none of it (but the run so far).
  front.pausedEvents = session.inner.pausedEvents;
  front.pauseChanged = pauseChangedKeeping;
  setBackend(front);
  rebaseMachineClock();
}

bool sameDataFiles(const std::string& path, const std::vector<DataFile>& files) {
  // With other data the game would take another course without a word.
  for (const DataFile& recorded : files) {
    DataFile now = format::fingerprint(recorded.name);
    if (now.present == recorded.present && now.size == recorded.size && now.hash == recorded.hash) continue;
    const char* how = !recorded.present ? "was missing when it was made" : !now.present ? "is missing" : "differs";
    std::fprintf(stderr, "kestrel: the recording %s was made with other data files: %s %s\n", path.c_str(),
                 recorded.name.c_str(), how);
    return false;
  }
  return true;
}

}  // namespace

bool loadPlayback(const std::string& path) {
  std::string error;
  if (!format::readFile(path, &session.bytes, &error)) {
    std::fprintf(stderr, "kestrel: cannot read the recording %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::vector<DataFile> files;
  if (!format::readAll(session.bytes, &session.header, &files, nullptr, &error)) {
    session.bytes = {};
    std::fprintf(stderr, "kestrel: %s is no usable recording: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (!sameDataFiles(path, files)) {
    session.bytes = {};
    return false;
  }
  return true;
}

namespace {
bool isRegularFile(const std::string& path);
void beginRecording(const std::string& path) {
  session.writing = true;
  session.path = path;
  session.writeFailed = false;
  session.runCount = 0;
  session.lastWritten = 0;
  session.written = format::StepBase{};
  session.mousePresent = backend().mousePresent();
  session.filesSeen.clear();
  session.filesToWrite.clear();
  overlay::clear();
  std::vector<uint8_t> table;
  const bool hasTable = readScoreTable(&table);
  std::vector<uint8_t> header;
  // The direct pointer decides where the arrow goes: the playback follows the
  // recording's choice, whatever its own command line says.
  format::putHeader(header, kVersion, session.mousePresent, directMouse(), hasTable ? &table : nullptr);
  writeBytes(header);
  overlay::observeReads(noteDataFile);
  Backend front{};
  front.pumpEvents = recordingPump;
  front.shutdown = recordingShutdown;
  session.clock = backend().now();
  install(front);
  recordClock(session.clock);
  setInputObserver(recordEvent);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

bool startRecording(const std::string& path) {
  if (!beginWrite(session.file, path)) {
    std::fprintf(stderr, "kestrel: cannot write the recording %s: %s\n", path.c_str(), session.file.reason.c_str());
    return false;
  }
  session.checkpointed = false;
  beginRecording(path);
  return true;
}

std::string lastRunPath(const std::string& directory, int back) {
  return directory + (back == 0 ? "/last.kestrec" : "/last-" + std::to_string(back) + ".kestrec");
}

bool startLastRunRecording(const std::string& directory) {
  const std::string path = lastRunPath(directory);
  std::string reason;
  if (!makeDirectories(directory) || !mayReplace(path, &reason)) {
    std::fprintf(stderr, "kestrel: cannot keep the run's recording in %s%s%s; the run goes on unrecorded\n",
                 directory.c_str(), reason.empty() ? "" : ": ", reason.c_str());
    return false;
  }
  // The earlier runs move back one place; the oldest kept is replaced. Only
  // regular files move: a link or anything else there is left alone.
  for (int back = kKeptRuns - 1; back >= 1; --back) {
    std::string from = lastRunPath(directory, back - 1), to = lastRunPath(directory, back);
    if (isRegularFile(from) && (!std::filesystem::exists(std::filesystem::symlink_status(to)) || isRegularFile(to))) {
      std::rename(from.c_str(), to.c_str());
    }
  }
  session.checkpointed = true;
  session.kept.clear();
  session.lastCheckpoint = std::chrono::steady_clock::now();
  beginRecording(path);
  writeCheckpoint(false);
  return !session.writeFailed;
}

namespace {
// The recorder, as if it had recorded the replayed part itself.
void recordPrefix() {
  session.checkpointed = true;
  session.kept.clear();
  session.writing = true;
  session.writeFailed = false;
  session.runCount = 0;
  session.lastWritten = 0;
  session.written = format::StepBase{};
  session.filesSeen.clear();
  session.filesToWrite.clear();
  const Recording& run = session.prefix;
  format::putHeader(session.kept, kVersion, run.mousePresent, run.directPointer, run.hasTable ? &run.table : nullptr);
  for (const DataFile& file : run.dataFiles) {
    session.filesSeen.insert(file.name);
    format::putDataFile(session.kept, file);
  }
  for (const Recording::Item& item : run.items) {
    if (item.isEvent) {
      recordEvent(item.event);
    } else {
      flushRun();
      session.runDelta = item.delta;
      session.runCount = item.count;
      session.lastWritten += item.delta * item.count;
    }
  }
}

void goLive() {
  session.live = true;
  quietArrowNames(false);
  overlay::clear();  // live, the game's files are the player's again
  session.liveOffset = session.clock - std::min(session.clock, session.inner.now());
  replayHeldSpeaker(session.inner.now());
  Backend front{};
  front.now = sessionNow;
  // Read by the machine without a call: it asks for the time many times a pump.
  front.clock = &session.clock;
  front.clockNow = sessionNow;
  front.mousePresent = sessionMousePresent;
  front.mouseInUse = innerMouseInUse;
  front.speaker = innerSpeaker;
  front.fileWritten = session.inner.fileWritten;
  front.pausedEvents = session.inner.pausedEvents;
  front.pauseChanged = pauseChangedKeeping;
  front.pumpEvents = recordingPump;
  front.shutdown = recordingShutdown;
  if (session.recordLive) {
    const std::string path = lastRunPath(session.directory);
    std::string reason;
    if (mayReplace(path, &reason)) {
      for (int back = kKeptRuns - 1; back >= 1; --back) {
        std::string from = lastRunPath(session.directory, back - 1), to = lastRunPath(session.directory, back);
        if (isRegularFile(from) &&
            (!std::filesystem::exists(std::filesystem::symlink_status(to)) || isRegularFile(to))) {
          std::rename(from.c_str(), to.c_str());
        }
      }
      session.path = path;
      recordPrefix();
      session.lastCheckpoint = std::chrono::steady_clock::now();
      writeCheckpoint(false);
      overlay::observeReads(noteDataFile);
      setInputObserver(recordEvent);
    }
  } else {
    session.writing = false;
  }
  // Not installed anew: the machine's tick count goes on from where it is.
  setBackend(front);
}
}  // namespace

bool loadContinue(const std::string& directory) {
  const std::string path = lastRunPath(directory);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!format::readFile(path, &bytes, &error)) {
    std::fprintf(stderr, "kestrel: there is no last run to continue (%s: %s)\n", path.c_str(), error.c_str());
    return false;
  }
  Recording run;
  format::Header header;
  bool ended = false;
  if (!format::readAll(bytes, &header, &run.dataFiles, &run.items, &error, &ended)) {
    std::fprintf(stderr, "kestrel: the last run %s cannot be continued: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (header.version < 3) {
    std::fprintf(stderr, "kestrel: the last run %s cannot be continued: it holds no score table\n", path.c_str());
    return false;
  }
  if (!sameDataFiles(path, run.dataFiles)) return false;
  // The run's end (a closed window, a signal) is not part of the voyage.
  auto quit = std::find_if(run.items.begin(), run.items.end(), [](const Recording::Item& item) {
    return item.isEvent && item.event.kind == InputEvent::quit;
  });
  run.items.erase(quit, run.items.end());
  session.replayEnd = 0;
  for (const Recording::Item& item : run.items) session.replayEnd += item.isEvent ? 0 : item.delta * item.count;
  run.version = kVersion;
  run.mousePresent = header.mousePresent;
  run.directPointer = header.directPointer;
  run.hasTable = header.hasTable;
  if (header.hasTable) run.table.assign(header.table, header.table + kScoreTableBytes);
  session.bytes = serialize(run);
  std::vector<DataFile> files;
  if (!format::readAll(session.bytes, &session.header, &files, nullptr, &error)) {
    std::fprintf(stderr, "kestrel: the last run %s cannot be continued: %s\n", path.c_str(), error.c_str());
    session.bytes = {};
    return false;
  }
  session.prefix = std::move(run);
  session.directory = directory;
  return true;
}

void startContinue(bool window, bool record) {
  session.continuing = true;
  session.live = false;
  session.liveDue = false;
  session.window = window;
  session.recordLive = record;
  session.playerQuit = false;
  session.replayStarted = session.lastShown = session.watchTime.now();
  session.pumpsUnshown = 0;
  startPlayback(false);
  // Nobody follows the arrow of a replay: naming what it is on, each pump,
  // would cost the page's replay more than the rest of the pump.
  if (window) quietArrowNames(true);

  // Held back until the game goes live.
  Backend front = backend();
  front.speaker = holdSpeaker;
  setBackend(front);
}

void watchKey(char name) {
  PlaybackPace::Key key;
  if (!session.paced || !PlaybackPace::keyFor(name, &key)) return;
  // Escape ends the playback as a closed window does.
  if (key == PlaybackPace::Key::end) requestQuit();
  session.pace.key(key, session.clock, session.watchTime.now());
  if (session.showTitle) session.showTitle(session.pace.title().c_str());
}

void showWatchState(void (*showTitle)(const char* title)) {
  session.showTitle = showTitle;
  if (showTitle && session.paced) showTitle(session.pace.title().c_str());
}

void setWatchTimeForTests(WatchTime time) { session.watchTime = time; }

void showReplayProgress(void (*show)(double done)) { session.showProgress = show; }

void whenReplayEnds(void (*hook)()) { session.replayEnded = hook; }

void startPlayback(bool paced) {
  session.paced = paced;
  session.pace = PlaybackPace{};
  session.gatherUntil = 0;
  session.soundOn = true;
  session.heldMode.clear();
  session.heldChannel2.clear();
  session.heldNoise.clear();
  session.heldPort61 = SpeakerEvent{};
  session.anyPort61 = false;
  const format::Header& header = session.header;
  session.mousePresent = header.mousePresent;
  setDirectMouse(header.directPointer);
  // The game finds the score table the recorded game found (an older
  // recording: the player's), and what it writes stays in memory.
  overlay::keepWritesInMemory();
  if (header.version >= 3 && header.hasTable) {
    overlay::setFile(kScoreTable, std::vector<uint8_t>(header.table, header.table + kScoreTableBytes));
  } else if (header.version >= 3) {
    overlay::setMissing(kScoreTable);
  }
  std::string error;
  format::Header again;
  session.decoder.begin(session.bytes.data(), session.bytes.size(), &again, &error);  // checked by loadPlayback
  fetchRecord();
  session.leftInRun = 0;
  session.playDelta = 0;
  session.quitPlayed = false;
  session.clock = 0;
  nextClock();  // the clock before the first pump
  Backend front{};
  front.pumpEvents = playbackPump;
  front.shutdown = playbackShutdown;
  install(front);
  if (paced) {
    Backend watched = backend();
    watched.speaker = watchedSpeaker;
    setBackend(watched);
  }
  dropPostedInput(false);
  postRecordedEvents();
}

}  // namespace platform::recording
