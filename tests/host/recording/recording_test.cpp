// Recorded games: the file's format and its checks, a recording played back in
// the same machine, and the program recording and replaying whole sessions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "host/recording/recording.h"
#include "machine/data_overlay.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::recording::Recording;

// Stands for count pumps, each coming delta clocks after the one before: clockRun(1193, 300) is
// 300 pumps over 357900 clocks. A delta of 0 means the clock stands still while the pumps go on.
Recording::Item clockRun(uint64_t delta, uint64_t count) {
  Recording::Item item;
  item.delta = delta;
  item.count = count;
  return item;
}

// An event item carries no pump or clock of its own. Its place among the clock runs says when it
// was taken, so the order of the items matters.
Recording::Item eventItem(const InputEvent& event) {
  Recording::Item item;
  item.isEvent = true;
  item.event = event;
  return item;
}

// One event of every kind, between clock runs.
Recording everyKind() {
  // Four tests build on this sample: the round trip, the cuts, the damaged files and the older
  // versions. One device flag is off and the other on, so that two swapped flags would show.
  Recording r;
  r.mousePresent = false;
  r.directPointer = true;
  r.items.push_back(clockRun(0, 1));
  InputEvent e;
  e.kind = InputEvent::key, e.scanCode = 0x1C, e.character = 13;
  r.items.push_back(eventItem(e));
  r.items.push_back(clockRun(1193, 300));
  // Starting again from a fresh InputEvent keeps the scan code and character of the last event out
  // of this one. sameEvent compares fields a kind does not use too, so a leftover value would have
  // to come back from the file as well.
  e = InputEvent{}, e.kind = InputEvent::keypadKey, e.digit = 9;
  r.items.push_back(eventItem(e));
  e = InputEvent{}, e.kind = InputEvent::numLockKey;
  r.items.push_back(eventItem(e));
  r.items.push_back(clockRun(7, 1));
  // The two ends of a signed 16-bit movement, so that a lost sign or a narrower number shows.
  e = InputEvent{}, e.kind = InputEvent::mouseMotion, e.dx = -32768, e.dy = 32767;
  r.items.push_back(eventItem(e));
  e = InputEvent{}, e.kind = InputEvent::mouseButton, e.down = true;
  r.items.push_back(eventItem(e));
  // Needs 41 bits, which is six bytes of seven bits each, and so does not fit a 32-bit number.
  r.items.push_back(clockRun(uint64_t(1) << 40, 2));
  r.items.push_back(clockRun(5, 1));  // far below the one two back
  // 0.3f has no exact binary form, so the comparison with == holds only if the float's own bits
  // are stored, not a rounded text or a scaled integer.
  e = InputEvent{}, e.kind = InputEvent::stick, e.connected = true, e.down = true, e.x = -1, e.y = 0.3f;
  r.items.push_back(eventItem(e));
  e = InputEvent{}, e.kind = InputEvent::mousePlace, e.x = 319.5f, e.y = 0.25f;
  r.items.push_back(eventItem(e));
  e = InputEvent{}, e.kind = InputEvent::ctrlBreak;
  r.items.push_back(eventItem(e));
  e = InputEvent{}, e.kind = InputEvent::quit;
  r.items.push_back(eventItem(e));
  r.hasTable = true;
  // Gives 3, 10, 17 and so on, wrapping past 255 (i = 37 gives 262, stored as 6). Neighbouring
  // bytes differ, so a table shifted by one byte would not compare equal.
  for (size_t i = 0; i < platform::recording::kScoreTableBytes; ++i) r.table.push_back(uint8_t(i * 7 + 3));
  platform::recording::DataFile title;
  // The eight bytes of the hash all differ, so bytes written in one order and read in another
  // cannot go unnoticed.
  title.name = "pak/title.pak", title.present = true, title.size = 4321, title.hash = 0x8877665544332211u;
  platform::recording::DataFile missing;
  // Presence, size and hash stay at their defaults: a file the game asked for and did not find is
  // recorded too.
  missing.name = "pak/ship_0-1.spr";
  r.dataFiles = {title, missing};
  return r;
}

// An unsigned LEB128 number, as the file writes them.
std::vector<uint8_t> varint(uint64_t value) {
  std::vector<uint8_t> out;
  // Seven bits go out at a time, the lowest first, with the top bit set while more follow. 1193 is
  // 0x4A9: its low seven bits are 0x29, written as 0xA9, and the 9 left over ends the number.
  for (; value >= 0x80; value >>= 7) out.push_back(uint8_t(value | 0x80));
  out.push_back(uint8_t(value));
  return out;
}
// Lays the parts end to end, so a case can mix plain record bytes with numbers from varint, whose
// length depends on their value.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

bool sameEvent(const InputEvent& a, const InputEvent& b) {
  // Leaves out wait and time. Those tell when the machine took the event, and in a recording the
  // clock runs around it say that.
  return a.kind == b.kind && a.scanCode == b.scanCode && a.character == b.character && a.digit == b.digit &&
         a.dx == b.dx && a.dy == b.dy && a.down == b.down && a.connected == b.connected && a.x == b.x && a.y == b.y;
}

TEST(RecordingFileTest, EveryKindOfEventAndClockRunComesBackAsItWasWritten) {
  Recording written = everyKind();
  Recording read;
  std::string error;
  // An assertion rather than an expectation: if parse failed, the checks below would look at a
  // recording that was not filled.
  ASSERT_TRUE(platform::recording::parse(platform::recording::serialize(written), &read, &error)) << error;
  EXPECT_EQ(read.version, platform::recording::kVersion);
  EXPECT_EQ(read.mousePresent, false);
  EXPECT_EQ(read.directPointer, true);
  EXPECT_TRUE(read.hasTable);
  EXPECT_EQ(read.table, written.table);
  ASSERT_EQ(read.dataFiles.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.dataFiles[i].name, written.dataFiles[i].name);
    EXPECT_EQ(read.dataFiles[i].present, written.dataFiles[i].present);
    EXPECT_EQ(read.dataFiles[i].size, written.dataFiles[i].size);
    EXPECT_EQ(read.dataFiles[i].hash, written.dataFiles[i].hash);
  }
  // Must hold before the loop, which indexes both lists by the length of one.
  ASSERT_EQ(read.items.size(), written.items.size());
  for (size_t i = 0; i < read.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.items[i].isEvent, written.items[i].isEvent);
    if (read.items[i].isEvent) {
      EXPECT_TRUE(sameEvent(read.items[i].event, written.items[i].event));
    } else {
      EXPECT_EQ(read.items[i].delta, written.items[i].delta);
      EXPECT_EQ(read.items[i].count, written.items[i].count);
    }
  }
}

TEST(RecordingFileTest, EveryCutOfAWholeFileIsRefused) {
  std::vector<uint8_t> bytes = platform::recording::serialize(everyKind());
  // Runs from nothing at all up to the whole file less its last byte, the end mark. That last cut
  // loses no game data and must still be refused.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Recording read;
    std::string error;
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
    EXPECT_FALSE(platform::recording::parse(cut, &read, &error)) << length;
    EXPECT_FALSE(error.empty());
  }
}

TEST(RecordingFileTest, DamagedAndForeignFilesAreRefusedWithTheirReason) {
  // Kept as it is; the helpers below copy it, so damage done for one case does not reach the next.
  const std::vector<uint8_t> good = platform::recording::serialize(everyKind());
  // The first record after the header and its table (a clock run 0 x 1).
  Recording headerOnly = everyKind();
  // With items and data files gone, only the header, the table and the one-byte end mark are
  // written. Taking one off the size leaves the offset at which the first record starts.
  headerOnly.items.clear();
  headerOnly.dataFiles.clear();
  const size_t body = platform::recording::serialize(headerOnly).size() - 1;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // A piece of the expected message rather than all of it. It shows that parse refused the bytes
    // for the fault under test and not for some other one.
    const char* reason;
  };
  // Overwrites bytes in place and keeps the length, so the rest of the file stays well formed.
  // Byte 8 is the version, byte 9 the flags and, in the newest version, byte 10 the mark that
  // tells whether a table follows.
  auto changed = [&](size_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = good;
    for (size_t i = 0; i < with.size(); ++i) b[at + i] = with[i];
    return b;
  };
  // The header of an older version, with no table.
  auto older = [&](uint8_t version) {
    // Ten bytes are the eight of the signature, the version and the flags. Older versions have no
    // table mark, so their records start right after these.
    std::vector<uint8_t> b(good.begin(), good.begin() + 10);
    b[8] = version;
    b[9] = 1;
    return b;
  };
  // Keeps the valid header and table and puts the given records in place of all the others. The
  // case must bring its own end mark if it is to fail for anything but a missing end.
  auto header = [&](std::vector<uint8_t> records) {
    std::vector<uint8_t> b = good;
    b.resize(body);
    for (uint8_t r : records) b.push_back(r);
    return b;
  };
  auto withStick = [&](float x) {
    // A clock run of 0 x 1 comes first because an event before the first clock is refused on its
    // own. Then come the event mark, its kind and one byte of button state, with the two positions
    // still to follow.
    std::vector<uint8_t> records{1, 0, 1, 2, InputEvent::stick, 1};
    uint32_t bits;
    // Copying the bits lets a NaN through unchanged. They are then pushed lowest byte first, and y
    // is left at zero so that only x can be at fault.
    std::memcpy(&bits, &x, 4);
    for (int i = 0; i < 4; ++i) records.push_back(uint8_t(bits >> (8 * i)));
    for (int i = 0; i < 4; ++i) records.push_back(0);
    records.push_back(3);
    return header(records);
  };
  // How to read the records: 1 is a clock run (delta, count), 2 an event (kind, then its values),
  // 3 the end and 5 a data file (name length, name, then 0 if it was missing). Mark 4 and marks
  // from 16 on hold one clock value as a signed step from the value two back. Step 0 is 16 and
  // step -1 is 17, so after a value of 0 a 17 would go below zero. In the long form 0xFF 0x01 is
  // 255, a step of -128.
  std::vector<Case> cases = {
      {"empty", {}, "not a recording"},
      {"a picture", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, "not a recording"},
      {"a script", std::vector<uint8_t>({'k', 'e', 'y', ' ', 'a', '\n', 'w', 'a', 'i', 't', ' ', '1'}), "not a recording"},
      {"a later version", changed(8, {4}), "version 4"},
      {"version 0", changed(8, {0}), "version 0"},
      {"unknown flags", changed(9, {0x80}), "flags"},
      {"a direct pointer in version 1", changed(8, {1, 2}), "flags"},
      {"one clock value in version 1", joined({older(1), {1, 0, 1, 17, 3}}), "unknown record"},
      {"a data file in version 2", joined({older(2), {1, 0, 1, 5, 1, 'a', 0, 3}}), "unknown record"},
      {"a table mark of 2", changed(10, {2}), "score table mark"},
      {"a table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), "cut short"},
      {"a data file of no name", header({5, 0, 0, 1, 0, 1, 3}), "data file record"},
      {"a data file above the data directory", header({5, 6, '.', '.', '/', 'e', 't', 'c', 0, 1, 0, 1, 3}),
       "data file record"},
      {"a data file from the root", header({5, 4, '/', 'e', 't', 'c', 0, 1, 0, 1, 3}), "data file record"},
      {"a data file with a space", header({5, 3, 'a', ' ', 'b', 0, 1, 0, 1, 3}), "data file record"},
      {"a data file cut in its hash", header({5, 1, 'a', 9, 1, 2, 3}), "cut short"},
      {"more data files than a game reads",
       [&] {
         std::vector<uint8_t> b = header({});
         // Each record is a missing file called "a". The same name serves 1025 times because it is
         // the number of records that must be refused, and a valid clock run and end mark follow
         // so that nothing else is wrong.
         for (int i = 0; i < 1025; ++i) b.insert(b.end(), {5, 1, 'a', 0});
         b.insert(b.end(), {1, 0, 1, 3});
         return b;
       }(),
       "more data files"},
      // Once thought playable for ever: 2^62 pumps at a clock that never moves.
      {"a frozen clock of 2^62 pumps", joined({older(2), {1, 0}, varint(uint64_t(1) << 62), {3}}), "stands still"},
      {"a frozen clock a pump too long",
       header(joined({{1, 0}, varint(platform::recording::kMaxFrozenPumps + 1), {3}})), "stands still"},
      // Told in pieces, with an event between them: the clock still stands.
      {"a frozen clock in pieces",
       header(joined({{1, 0}, varint(platform::recording::kMaxFrozenPumps), {2, InputEvent::ctrlBreak, 1, 0, 1, 3}})),
       "stands still"},
      {"more pumps than clocks",
       header(joined({{1, 0}, varint(platform::recording::kMaxFrozenPumps), {1, 1, 1, 1, 0},
                      varint(platform::recording::kMaxFrozenPumps), {3}})),
       "more pumps"},
      {"one clock value before zero", header({1, 0, 1, 17, 3}), "clock record"},
      {"one clock value long before zero", header({1, 0, 1, 4, 0xFF, 0x01, 3}), "clock record"},
      // After two values 2^61 clocks apart, a third as far takes the clock past any session.
      {"one clock value past any session", header({1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x20, 2, 16, 3}),
       "clock record"},
      {"an unknown record", header({1, 0, 1, 9}), "unknown record"},
      {"an event first", header({2, InputEvent::quit, 1, 0, 1, 3}), "before the first clock"},
      {"no clock at all", header({3}), "no clock"},
      {"a run of no pumps", header({1, 5, 0, 3}), "clock record"},
      {"a run past any session", header({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 2, 3}), "clock record"},
      {"an endless number", header({1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 1, 3}),
       "clock record"},
      {"an unknown event", header({1, 0, 1, 2, 42, 3}), "unknown kind"},
      {"a keypad key 10", header({1, 0, 1, 2, InputEvent::keypadKey, 10, 3}), "no digit"},
      {"a button at 2", header({1, 0, 1, 2, InputEvent::mouseButton, 2, 3}), "neither up nor down"},
      {"a stick at 2", withStick(2.0f), "out of range"},
      {"a stick at NaN", withStick(std::nanf("")), "out of range"},
      {"bytes after the end", [&] {
         std::vector<uint8_t> b = good;
         // Even a single zero byte after the end mark counts as damage.
         b.push_back(0);
         return b;
       }(), "after its end"},
  };
  for (const Case& c : cases) {
    // Puts the case's name in each failure, since they all come from the same lines.
    SCOPED_TRACE(c.name);
    Recording read;
    std::string error;
    EXPECT_FALSE(platform::recording::parse(c.bytes, &read, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(RecordingFileTest, AVersionOneFileIsReadAsItWasMeant) {
  // Written out by hand rather than by serialize, so a change made to the writer and the reader
  // together cannot hide that old files are no longer understood.
  const std::vector<uint8_t> bytes = {'K',  'E',
                                      'S',  'T',
                                      'R',  'E',
                                      'C',  0x1A,
                                      1,    1,
                                      1,    0xA9,
                                      0x09, 3,  // 1193 clocks, three times
                                      2,    InputEvent::quit,
                                      1,    7,
                                      1,    3};
  Recording read;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(bytes, &read, &error)) << error;
  EXPECT_TRUE(read.mousePresent);
  EXPECT_FALSE(read.directPointer);
  // The end mark is no item: the run of three, the quit and the last run are all there is.
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].delta, 1193u);
  EXPECT_EQ(read.items[0].count, 3u);
  EXPECT_EQ(read.items[1].event.kind, InputEvent::quit);
  EXPECT_EQ(read.items[2].delta, 7u);
  EXPECT_EQ(read.items[2].count, 1u);
}

TEST(RecordingFileTest, OlderVersionsAreWrittenWithWhatTheyCanHoldAndReadBackSo) {
  const Recording written = everyKind();
  for (uint8_t version : {1, 2}) {
    SCOPED_TRACE(int(version));
    // Only the version number changes. The table and the data files are still in the recording
    // handed over, and serialize has to leave out what the older format has no place for.
    Recording older = written;
    older.version = version;
    Recording read;
    std::string error;
    std::vector<uint8_t> bytes = platform::recording::serialize(older);
    EXPECT_EQ(bytes[8], version);
    ASSERT_TRUE(platform::recording::parse(bytes, &read, &error)) << error;
    EXPECT_EQ(read.version, version);
    EXPECT_FALSE(read.hasTable);
    EXPECT_TRUE(read.dataFiles.empty());
    // Version 1 has no flag for the direct pointer, so it comes back off; version 2 keeps it.
    EXPECT_EQ(read.directPointer, version > 1);
    // The number of items must not change although older versions tell single clock values in a
    // longer form. Data files are not items, so their absence does not alter it.
    ASSERT_EQ(read.items.size(), written.items.size());
    for (size_t i = 0; i < read.items.size(); ++i) {
      EXPECT_EQ(read.items[i].delta, written.items[i].delta) << i;
      EXPECT_EQ(read.items[i].count, written.items[i].count) << i;
    }
  }
}

// The longest stand of the clock taken is far beyond what a game's pumps make
// (a window's pumps come thousands of PIT clocks apart, headless ones 1,193).
TEST(RecordingFileTest, AClockThatStandsAsLongAsTheLimitAndThenMovesIsTaken) {
  // The largest stand still taken. One pump more is refused, as the damaged files above show.
  const uint64_t most = platform::recording::kMaxFrozenPumps;
  // The first stand is told as two runs, and taking most / 2 away from most keeps their sum exact
  // when most is odd. The division by 1193 rounds down, so the added one makes the clock pass most
  // before it stands again.
  Recording r;
  // A second stand as long once the clock has moved on as far as it has pumps.
  r.items = {clockRun(0, most / 2), clockRun(0, most - most / 2), clockRun(1193, most / 1193 + 1), clockRun(0, most),
             clockRun(most, 1)};
  Recording read;
  std::string error;
  EXPECT_TRUE(platform::recording::parse(platform::recording::serialize(r), &read, &error)) << error;
}

// A window's pumps: about one a tick, each with another soon after it, both
// a little uneven. Each such value takes one byte, where a run of one took five.
TEST(RecordingFileTest, UnevenPumpsOfAWindowTakeAByteEach) {
  Recording r;
  const int values = 2000;
  // Even and odd values form two series, each close to its own value two back. The even ones move
  // by +14 or -3 (offsets 0, 14, 11), the odd ones by +10 or -3 (5, 2, 12). Compared with its
  // direct neighbour, a value would jump by more than 32000.
  for (int i = 0; i < values; ++i)
    r.items.push_back(clockRun(i % 2 == 0 ? 32760 + uint64_t(i * 7 % 17) : 40 + uint64_t(i * 5 % 13), 1));
  std::vector<uint8_t> bytes = platform::recording::serialize(r);
  // The bound comes to 2019 bytes for 2000 values, so it is broken as soon as even a few values in
  // a hundred need a second byte.
  EXPECT_LE(bytes.size(), size_t(10 + values + 8 + 1));  // the header, the first two values take more, the end
  Recording read;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(bytes, &read, &error)) << error;
  ASSERT_EQ(read.items.size(), r.items.size());
  for (size_t i = 0; i < read.items.size(); ++i) {
    ASSERT_EQ(read.items[i].delta, r.items[i].delta) << i;
    // Each value comes back as an item of its own; they are not folded into runs.
    ASSERT_EQ(read.items[i].count, 1u) << i;
  }
}

// ---------------------------------------------------------------------------
// In the machine: what was taken at which pump, and again in the playback.

struct Taken {
  InputEvent::Kind kind;
  // wait is the number of pumps made by the time the event was taken, which is what the tests
  // compare with the pumps counted in the file.
  uint64_t wait, time;
};
// Kept outside the fixture because observe and countBreak are free functions with no object to
// store into. They outlive a test, so they must be cleared before each run that is measured.
std::vector<Taken> taken;
int breaks = 0;
void observe(const InputEvent& event) { taken.push_back(Taken{event.kind, event.wait, event.time}); }
void countBreak() { ++breaks; }

// Records and plays back inside the test process. The machine's state is therefore shared by all
// these tests, and a playback has to begin with startForTests, then loadPlayback, then
// startPlayback, before the program runs.
class RecordingMachineTest : public headlesstest::Fixture {
 protected:
  RecordingMachineTest() : headlesstest::Fixture("kestrel_recording_") {}
  void TearDown() override {
    // The observer, the overlay and the data directory belong to the process rather than to this
    // object. Left in place, they would carry over into the next test, the last one pointing into
    // this test's directory.
    platform::setInputObserver(nullptr);
    platform::overlay::clear();
    platform::setDataDirectory(".");
    headlesstest::Fixture::TearDown();
  }
  // A data directory of the test's own, with these files in pak/.
  void dataFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    // Does nothing if the directory is there already, so this can be called again in the same
    // test. Files named are overwritten and the others stay, so a test that needs one gone has to
    // remove it.
    fs::create_directories(dir / "pak");
    for (const auto& [name, bytes] : files) std::ofstream(dir / "pak" / name, std::ios::binary) << bytes;
    platform::setDataDirectory(dir.c_str());
  }
  // The echo program until the run ends, with Ctrl-Break counted; the screen then.
  std::vector<uint8_t> run() {
    // Reset here so that breaks tells of the last run only. A test that compares two runs has to
    // copy the count before it starts the second.
    breaks = 0;
    platform::setBreakHandler(countBreak);
    return headlesstest::runEchoProgramToItsEnd();
  }
};

TEST_F(RecordingMachineTest, APlaybackTakesEveryEventAtItsPumpAndClockAndBreaksAsTheRecordingDid) {
  std::string path = (dir / "echo.rec").string();
  // Recording has to be on before the script is loaded and run, so that the script's events and
  // the pumps between them are caught from the first one.
  ASSERT_TRUE(platform::recording::startRecording(path));
  platform::headless::loadScriptText("type ab\nwait 3\nbreak\nkey enter\nwait 40\ntype cd\nbreak\nmouse 3 -4\n");
  std::vector<uint8_t> recordedScreen = run();
  // Saved now because the next run sets the counter back to zero.
  int recordedBreaks = breaks;
  EXPECT_GE(recordedBreaks, 2);  // and the quit at the end, which the handler sees too

  platform::headless::startForTests();
  ASSERT_TRUE(platform::recording::loadPlayback(path));
  platform::recording::startPlayback(false);
  // The observer is set only after the recorded run, so the list holds what the playback took and
  // nothing of the original session.
  taken.clear();
  platform::setInputObserver(observe);
  std::vector<uint8_t> playedScreen = run();
  EXPECT_EQ(breaks, recordedBreaks);
  EXPECT_TRUE(playedScreen == recordedScreen);

  // The file says the same: each event at the pump and clock it was taken at.
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Recording recording;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(bytes, &recording, &error)) << error;
  std::vector<Taken> fromFile;
  // Goes through the file as a playback would: a run of 1193 x 3 adds 3 pumps and 3579 clocks, and
  // an event adds neither.
  uint64_t pumps = 0, clock = 0;
  for (const Recording::Item& item : recording.items) {
    if (item.isEvent) {
      // An event belongs to the pump count reached so far, so several events in a row share the
      // same number.
      fromFile.push_back(Taken{item.event.kind, pumps, clock - item.delta});
    } else {
      pumps += item.count;
      clock += item.delta * item.count;
    }
  }
  // Stops the test here if an event was lost or added; the loop below indexes both lists.
  ASSERT_EQ(taken.size(), fromFile.size());
  int breaksInFile = 0;
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(taken[i].kind, fromFile[i].kind);
    EXPECT_EQ(taken[i].wait, fromFile[i].wait);
    // The comparison counts as 0 or 1. The total is the two breaks of the script, while the
    // handler's own count also includes the quit.
    breaksInFile += fromFile[i].kind == InputEvent::ctrlBreak;
  }
  EXPECT_EQ(breaksInFile, 2);
}

TEST_F(RecordingMachineTest, TheDevicesOfThePlayerDoNotReachAPlayback) {
  std::string path = (dir / "quiet.rec").string();
  ASSERT_TRUE(platform::recording::startRecording(path));
  platform::headless::loadScriptText("type x\n");
  std::vector<uint8_t> recordedScreen = run();
  int recordedBreaks = breaks;

  platform::headless::startForTests();
  ASSERT_TRUE(platform::recording::loadPlayback(path));
  // What the back end has posted at its start, and a script it would run.
  platform::headless::pressKey("z");
  platform::headless::loadScriptText("type yy\nbreak\n");
  platform::recording::startPlayback(false);
  EXPECT_TRUE(run() == recordedScreen);
  EXPECT_EQ(breaks, recordedBreaks);
}

// The game's score table as it opens it now: its bytes, or "none".
std::string tableAsTheGameReadsIt() {
  // Goes through the machine's own file call, with the game's spelling of the name, so it sees
  // whatever the playback puts in the way of the real file. Reading the disk directly would miss
  // that.
  FILE* file = platform::openDataFile("pak\\scores.dat", "rb");
  if (!file) return "none";
  std::string bytes;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

TEST_F(RecordingMachineTest, APlaybackReadsTheRecordedTableAndWritesNoneOfThePlayersFiles) {
  // Three tables of equal length and different letters, so the text read back tells which one it
  // is.
  const std::string recordedTable(220, 'P'), playersTable(220, 'Q'), saved(220, 'R');
  struct Case {
    const char* name;
    bool tableWhenRecorded;
    uint8_t version;
    std::string readsFirst;  // what the played game finds
  };
  const Case cases[] = {
      {"a table", true, platform::recording::kVersion, recordedTable},
      {"no table", false, platform::recording::kVersion, "none"},
      // An older recording holds no table: the player's is read, as it always was.
      {"version 2", true, 2, playersTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::headless::startForTests();
    // Each case begins without the files the last playback held in memory and without those on
    // disk. The empty call to dataFiles then makes pak again, so the case without a table finds a
    // directory with nothing in it.
    platform::overlay::clear();
    fs::remove_all(dir / "pak");
    dataFiles({});
    if (c.tableWhenRecorded) dataFiles({{"scores.dat", recordedTable}});
    std::string path = (dir / "table.rec").string();
    ASSERT_TRUE(platform::recording::startRecording(path));
    platform::headless::loadScriptText("type x\n");
    run();
    // The session is recorded in the newest version and rewritten over the same path as an older
    // one, which drops the table it held.
    if (c.version != platform::recording::kVersion) {
      Recording recording;
      std::string error, bytes = headlesstest::readFile(path);
      ASSERT_TRUE(platform::recording::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), &recording, &error));
      recording.version = c.version;
      std::vector<uint8_t> older = platform::recording::serialize(recording);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(older.data()), long(older.size()));
    }

    // The player's table has changed since.
    dataFiles({{"scores.dat", playersTable}});
    platform::headless::startForTests();
    ASSERT_TRUE(platform::recording::loadPlayback(path));
    platform::recording::startPlayback(false);
    EXPECT_EQ(tableAsTheGameReadsIt(), c.readsFirst);
    // Saved as the game saves it: it succeeds, and the game reads back what it wrote.
    EXPECT_TRUE(platform::replaceDataFile("pak\\scores.dat", saved.data(), saved.size()));
    // What is read back now is the save, while the file on disk still has to hold the player's
    // table after the run; that is checked further down.
    EXPECT_EQ(tableAsTheGameReadsIt(), saved);
    // Opening a file for writing has to succeed too, or the played game would take another path
    // than the recorded one. Its contents must leave no trace in pak.
    FILE* other = platform::openDataFile("pak\\other.dat", "wb");
    ASSERT_NE(other, nullptr);
    std::fputs("written nowhere", other);
    std::fclose(other);
    // The playback runs to its end before the disk is looked at, so that anything written on the
    // way out would be found as well.
    run();
    // The player's files as they were, and no others beside them.
    EXPECT_EQ(headlesstest::readFile(dir / "pak" / "scores.dat"), playersTable);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "pak"))
      names.push_back(entry.path().filename());
    // The list would show other.dat or a temporary file left by the save, which a look at the
    // table alone would not.
    EXPECT_EQ(names, std::vector<std::string>{"scores.dat"});
  }
}

TEST_F(RecordingMachineTest, APlaybackWithADataFileChangedMissingOrAddedIsRefusedInOneLineNamingIt) {
  dataFiles({{"title.pak", "a picture"}, {"ball0.spr", "a sprite"}, {"scores.dat", std::string(220, 'S')}});
  std::string path = (dir / "data.rec").string();
  ASSERT_TRUE(platform::recording::startRecording(path));
  // What the game opens, named as the game names them, some twice.
  for (const char* name :
       {"pak\\title.pak", ".\\pak\\ball0.spr", "pak\\title.pak", "pak\\none.pak", "pak\\scores.dat"}) {
    // The file is only closed if it opened. For none.pak the failed attempt is the point: the
    // recording has to remember that the file was asked for and not there.
    if (FILE* file = platform::openDataFile(name, "rb")) std::fclose(file);
  }
  platform::headless::loadScriptText("type x\n");
  run();
  std::string bytes = headlesstest::readFile(path);
  Recording recording;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), &recording, &error))
      << error;
  std::vector<std::string> names;
  for (const platform::recording::DataFile& file : recording.dataFiles) names.push_back(file.name);
  // Each once; the score table is the recording's own.
  EXPECT_EQ(names, (std::vector<std::string>{"pak/title.pak", "pak/ball0.spr", "pak/none.pak"}));

  struct Case {
    const char* name;
    std::function<void()> change;
    const char* says;  // "" when it plays
  };
  // "a pictur!" is as long as "a picture", nine characters, so the size gives nothing away and
  // only the hash can tell them apart. The case of none.pak is the reverse of a missing file: one
  // that has appeared would change the game just as much.
  const std::vector<Case> cases = {
      {"the same", [] {}, ""},
      {"the score table changed", [&] { std::ofstream(dir / "pak" / "scores.dat") << std::string(220, 'T'); }, ""},
      {"a picture of the same size", [&] { std::ofstream(dir / "pak" / "title.pak") << "a pictur!"; },
       "pak/title.pak differs"},
      {"a sprite missing", [&] { fs::remove(dir / "pak" / "ball0.spr"); }, "pak/ball0.spr is missing"},
      {"a file that was missing", [&] { std::ofstream(dir / "pak" / "none.pak") << "x"; },
       "pak/none.pak was missing when it was made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, so the change made by the last one is undone first: altered
    // or removed files are written again and none.pak goes. The score table may stay changed,
    // because the playback does not depend on it.
    dataFiles({{"title.pak", "a picture"}, {"ball0.spr", "a sprite"}});
    fs::remove(dir / "pak" / "none.pak");
    c.change();
    platform::headless::startForTests();
    ::testing::internal::CaptureStderr();
    // The data files are compared on loading, before startPlayback, so a refused recording never
    // gets as far as the game.
    bool loaded = platform::recording::loadPlayback(path);
    std::string errors = ::testing::internal::GetCapturedStderr();
    // An empty says means the recording must load, and then without a word on the error stream.
    EXPECT_EQ(loaded, *c.says == 0);
    if (*c.says == 0) {
      EXPECT_EQ(errors, "");
      continue;
    }
    EXPECT_NE(errors.find("was made with other data files: " + std::string(c.says)), std::string::npos) << errors;
    EXPECT_NE(errors.find(path), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// Where the host mouse stands on the picture, as the game last saw it through
// the direct pointer (-1: never), until the run ends.
int16_t directPlaceSeen() {
  int16_t seenX = -1;
  try {
    while (!platform::quitRequested()) {
      int16_t x = 0, y = 0;
      // The place is only kept when mousePlace returns true. Without the direct pointer it does
      // not, and seenX stays at -1, a value that the place posted by the test cannot give.
      if (platform::mousePlace(&x, &y)) seenX = x;
      platform::waitingForInput();
      platform::pump();
    }
    // The end of the program arrives as a ProgramExit, whether from here or from a call inside the
    // loop. It is caught so that the test goes on, and its status must be 0.
    platform::exitProgram(0);
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  return seenX;
}

TEST_F(RecordingMachineTest, ARecordingWithTheDirectPointerPlaysBackWithItUnasked) {
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct);
    std::string path = (dir / "place.rec").string();
    platform::headless::startForTests();
    // Set before the recording starts, since the choice goes into the recording's header.
    platform::setDirectMouse(direct);
    ASSERT_TRUE(platform::recording::startRecording(path));
    InputEvent place;
    place.kind = InputEvent::mousePlace, place.x = 100, place.y = 50;
    // Posted as if by the window, at x = 100: the game sees 100 with the direct pointer and
    // nothing without it.
    platform::postInput(place);
    platform::headless::loadScriptText("wait 3\n");
    EXPECT_EQ(directPlaceSeen(), direct ? 100 : -1);

    // Played back with the other choice on the command line.
    platform::headless::startForTests();
    // The opposite of what was recorded, so the result can only be right if startPlayback puts the
    // recorded choice in its place.
    platform::setDirectMouse(!direct);
    ASSERT_TRUE(platform::recording::loadPlayback(path));
    platform::recording::startPlayback(false);
    EXPECT_EQ(platform::directMouse(), direct);
    EXPECT_EQ(directPlaceSeen(), direct ? 100 : -1);
  }
  // The choice is process-wide and TearDown does not reset it, so it is switched off again here.
  platform::setDirectMouse(false);
}

// ---------------------------------------------------------------------------
// The program.

class RecordingProgramTest : public headlesstest::Fixture {
 protected:
  // Runs the built program as a separate process and judges it by its exit status, its error
  // output and the files it leaves. In these tests 1 means a recording that cannot be used and 2 a
  // wrong command line.
  RecordingProgramTest() : headlesstest::Fixture("kestrel_recprog_") {}
  // Already quoted for the shell, like the result of quoted. Both go straight into a command and
  // must not be quoted again.
  std::string data() { return programtest::shellQuoted(flowtest::writeGameData().string()); }
  std::string quoted(const std::string& name) { return programtest::shellQuoted((dir / name).string()); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
};

// Keypad, Aye to the booklet, the chart, Tangier and its day of sail, with a
// Ctrl-Break on the way.
std::string voyageScript() {
  std::string s = "type 1\nkey enter\nkey space\nwait 20\nsettle\nbreak\nkey kp5\nwait 20\nsettle\n";
  // The keys are sent a fixed number of times, so the script reaches its goal only while the
  // things it steps over stay where they are. If a screen changes, these counts have to change
  // with it.
  for (int i = 0; i < 12; ++i) s += "key kp6\n";
  s += "key kp5\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\n";
  for (int i = 0; i < 5; ++i) s += "key kp3\n";
  for (int i = 0; i < 6; ++i) s += "key kp6\n";
  s += "key kp5\nwait 20\nsettle\n";
  for (int i = 0; i < 12; ++i) s += "key kp4\n";
  s += "key kp5\nwait 20\nsettle\n";
  return s;
}

TEST_F(RecordingProgramTest, AScriptedVoyageRecordedAndPlayedBackEndsInTheSameStateDumps) {
  write("voyage.script", voyageScript());
  programtest::ProgramRun recorded =
      programtest::runKestrel("--headless --data " + data() + " --script " + quoted("voyage.script") + " --record " +
                              quoted("voyage.rec") + " --dump-state " + quoted("a.json"));
  ASSERT_TRUE(recorded.exited);
  ASSERT_EQ(recorded.status, 0) << recorded.errors;
  programtest::ProgramRun played = programtest::runKestrel("--headless --data " + data() + " --playback " +
                                                           quoted("voyage.rec") + " --dump-state " + quoted("b.json"));
  ASSERT_TRUE(played.exited);
  ASSERT_EQ(played.status, 0) << played.errors;
  std::string first = headlesstest::readFile(dir / "a.json");
  // Without this check two sessions that both got stuck at the start would have equal dumps and
  // pass.
  EXPECT_NE(first.find("\"port\": 5"), std::string::npos) << first;  // it reached Tangier
  // The dumps are compared as text, byte for byte, so every value the program writes into them has
  // to repeat.
  EXPECT_EQ(first, headlesstest::readFile(dir / "b.json"));
}

TEST_F(RecordingProgramTest, AFileThatCannotBePlayedEndsTheProgramWithOneLineBeforeTheGame) {
  write("voyage.script", "type 1\nkey enter\n");
  ASSERT_EQ(programtest::runKestrel("--headless --data " + data() + " --script " + quoted("voyage.script") +
                                    " --record " + quoted("good.rec"))
                .status,
            0);
  std::string good = headlesstest::readFile(dir / "good.rec");
  // Makes sure there is something to cut and to damage; with fewer bytes the substr and the two
  // indices below could fall outside the text.
  ASSERT_GT(good.size(), 12u);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string damaged = good;
  damaged[good.size() / 2] = char(0xEE);
  damaged[good.size() / 2 + 1] = char(0xEE);
  std::vector<Case> cases = {{"cut short", good.substr(0, good.size() - 3)},
                             {"damaged", damaged},
                             {"foreign", "GIF89a" + std::string(40, 'x')},
                             {"empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("bad.rec", c.bytes);
    // A dump left by an earlier case would look as if this one had started the game.
    fs::remove(dir / "bad.json");
    // Without --headless: the window is never opened for it (there is no display).
    programtest::ProgramRun run = programtest::runKestrel(
        "--data " + data() + " --playback " + quoted("bad.rec") + " --dump-state " + quoted("bad.json"),
        "DISPLAY= WAYLAND_DISPLAY=");
    ASSERT_TRUE(run.exited);
    // The status and the message together show that the recording was the reason. With both
    // display variables empty, an attempt to open a window would fail with words of its own.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("no usable recording"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "bad.json"));  // the game never ran
  }
  // A file that does not exist is a failure to read, with a message different from that of a file
  // that was read and found unusable.
  programtest::ProgramRun missing =
      programtest::runKestrel("--headless --data " + data() + " --playback " + quoted("none.rec"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("cannot read the recording"), std::string::npos) << missing.errors;
}

// Once read whole, however large, or waited on for ever.
TEST_F(RecordingProgramTest, AFileThatIsNoRegularFileOrLargerThanAnyRecordingIsRefusedUnreadInOneLine) {
  // Nobody ever writes to this pipe, so a program that simply opened it for reading would wait
  // without end.
  ASSERT_EQ(mkfifo((dir / "fifo.rec").c_str(), 0600), 0);
  { std::ofstream(dir / "huge.rec", std::ios::binary) << "KESTREC\x1a"; }
  // The file begins with the right signature, so its size is the only thing that speaks against
  // it, and at one byte over the limit it is the smallest that must be refused.
  fs::resize_file(dir / "huge.rec", platform::recording::kMaxFileBytes + 1);  // sparse: no disk taken
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{"/dev/zero", "not a regular file"},
                        {(dir / "fifo.rec").string(), "not a regular file"},
                        {dir.string(), "Is a directory"},
                        {(dir / "huge.rec").string(), "more than any game records"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The last argument is the limit in seconds. Without it, a program that went on reading
    // /dev/zero would hang the whole test run.
    programtest::ProgramRun run = programtest::runKestrel(
        "--headless --data " + data() + " --playback " + programtest::shellQuoted(c.path), "", 20);
    ASSERT_TRUE(run.exited) << "still reading after 20 s";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot read the recording " + c.path + ": " + c.reason), std::string::npos)
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

// Once played for ever at full speed: a few bytes holding 2^62 pumps at a
// clock that never moves, and pumps far closer together than a machine runs.
TEST_F(RecordingProgramTest, AClockNoGameCouldMakeIsRefusedInOneLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> records;
    const char* reason;
  };
  // A version 2 header: signature, version and flags, with no table mark, so the records follow at
  // the eleventh byte.
  const std::vector<uint8_t> header = {'K', 'E', 'S', 'T', 'R', 'E', 'C', 0x1A, 2, 1};
  const Case cases[] = {
      {"2^62 pumps of a frozen clock", joined({header, {1, 0}, varint(uint64_t(1) << 62), {3}}), "stands still"},
      {"pumps a clock apart, with frozen runs between",
       [&] {
         std::vector<uint8_t> b = header;
         // Each stand is just within the limit and the clock moves by one after it, so no single
         // stand can be refused. It is the total that gives it away: four times kMaxFrozenPumps +
         // 1 pumps in four clocks.
         for (int i = 0; i < 4; ++i) b = joined({b, {1, 0}, varint(platform::recording::kMaxFrozenPumps), {1, 1, 1}});
         return joined({b, {3}});
       }(),
       "more pumps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "clock.rec", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.records.data()), long(c.records.size()));
    programtest::ProgramRun run =
        programtest::runKestrel("--headless --data " + data() + " --playback " + quoted("clock.rec"), "", 20);
    ASSERT_TRUE(run.exited) << "still playing after 20 s";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("clock.rec is no usable recording: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ itself, while Clang is asked through __has_feature. That
// question stands in an #if of its own because a preprocessor without __has_feature could not read
// it on the line that tests for it.
#define KESTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_ADDRESS_SANITIZER 1
#endif
#endif

// A recording was once expanded about a hundred times as it was read: 16 MB of
// one-byte clock values, cut short at the end, took 1.5 GB before it was
// refused. Within a tenth of that it is checked whole and refused as cut short.
TEST_F(RecordingProgramTest, ALargeRecordingIsCheckedWithinLittleMoreMemoryThanItsSize) {
#ifdef KESTREL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory is larger than any limit of the address space";
#else
  {
    // The inner block closes the stream, and so writes out the last bytes, before the program
    // reads the file.
    std::ofstream out(dir / "large.rec", std::ios::binary);
    // The length 10 is given outright for the binary header. The records are one pump at 0 and two
    // at 1193 (0xA9 0x09), so the first byte of 16 that follows finds a 1193 two back and repeats
    // it, as do the rest.
    out << std::string("KESTREC\x1a\x02\x01", 10) << std::string({1, 0, 1, 1, char(0xA9), 0x09, 2});
    out << std::string(16 << 20, char(16));  // each the same step as the one two back
  }
  // The shell's limit is in units of 1024 bytes, so the program gets about 160 MB of address space
  // for a 16 MB file. Anything that kept even ten bytes for each value would run out.
  programtest::ProgramRun run = programtest::runKestrel(
      "--headless --data " + data() + " --playback " + quoted("large.rec"), "ulimit -v 160000;", 30);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("large.rec is no usable recording: it ends before its end mark"), std::string::npos)
      << run.errors;
#endif
}

TEST_F(RecordingProgramTest, RecordingAndPlayingAtOnceOrToAnUnwritableFileIsACommandLineError) {
  write("voyage.script", "type 1\n");
  struct Case {
    const char* name;
    std::string arguments;
    const char* message;
  };
  // No b.rec is ever written here, so the conflicts must be found before the recording is read;
  // otherwise the program would complain of the file instead. An empty name makes quoted give the
  // test's directory itself, which cannot be opened for writing.
  std::vector<Case> cases = {
      {"both", "--record " + quoted("a.rec") + " --playback " + quoted("b.rec"), "cannot go together"},
      {"playback with a script", "--playback " + quoted("b.rec") + " --script " + quoted("voyage.script"),
       "takes no --script"},
      {"playback with a sound file", "--playback " + quoted("b.rec") + " --wav " + quoted("b.wav"), "writes no --wav"},
      {"into a directory", "--script " + quoted("voyage.script") + " --record " + quoted(""),
       "cannot write the recording"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    programtest::ProgramRun run = programtest::runKestrel("--headless --data " + data() + " " + c.arguments);
    ASSERT_TRUE(run.exited);
    // The status for a wrong command line, as distinct from the 1 given for a recording that
    // cannot be played.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
}

}  // namespace

namespace {

bool onPath(const char* program) {
  // The shell's command -v succeeds only if it finds the name. The name goes into the command
  // unquoted, so only plain program names may be passed.
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A session in a real window on a virtual X display, with keys typed by the
// window system's own test tool, played back in the window and headless.
TEST_F(RecordingProgramTest, AGameRecordedInTheWindowPlaysBackInTheWindowAndHeadlessToTheSameStateDump) {
  if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/install-deps.sh)";
  // Gives 200 to 899: process 12345 takes display 645. Test runs at the same time are thus
  // unlikely to choose the same one, and low numbers used by real screens are avoided.
  int display = 200 + getpid() % 700;
  std::string program = programtest::shellQuoted(testpaths::kestrelExecutable().string());
  // The script starts the X server and waits up to ten seconds for its socket, then records in the
  // window, finds and focuses that window, and types. SIGTERM must end the program in good order
  // with status 0, or the recording and dump are not to be trusted and the playback is skipped. S
  // carries the status of the last program run, and the server is stopped before the script ends
  // with it.
  std::string script = "Xvfb :" + std::to_string(display) +
                       " -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1 & X=$!\n"
                       "for i in $(seq 100); do [ -e /tmp/.X11-unix/X" +
                       std::to_string(display) +
                       " ] && break; sleep 0.1; done\n"
                       // The window system's libraries keep blocks to the end of the process: the
                       // sanitizers' leak check is for the headless runs.
                       "export DISPLAY=:" +
                       std::to_string(display) + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0\n" + program +
                       " --data " + data() + " --record " + quoted("window.rec") + " --dump-state " + quoted("a.json") +
                       " 2>" + quoted("window.err") +
                       " & K=$!\n"
                       "W=$(timeout 20 xdotool search --sync --onlyvisible --pid $K | head -1)\n"
                       "xdotool windowfocus --sync $W; sleep 1\n"
                       "for k in 1 Return space; do xdotool key $k; sleep 0.5; done; sleep 1\n"
                       "for k in KP_5 KP_6 KP_6 KP_6 KP_5; do xdotool key $k; sleep 0.3; done; sleep 1\n"
                       "kill -TERM $K; wait $K; S=$?\n"
                       // And played back in the window, at the recorded pace.
                       "[ $S = 0 ] && { " +
                       program + " --data " + data() + " --playback " + quoted("window.rec") + " --dump-state " +
                       quoted("c.json") + " 2>>" + quoted("window.err") +
                       "; S=$?; }\n"
                       "kill $X; wait $X\n"
                       "exit $S\n";
  write("window.sh", script);
  // The outer limit of 60 seconds ends the script if the server, the window or a playback hangs,
  // and the test then fails on the status.
  int status = std::system(("timeout -s KILL 60 sh " + quoted("window.sh")).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << headlesstest::readFile(dir / "window.err");

  std::string bytes = headlesstest::readFile(dir / "window.rec");
  Recording recording;
  std::string error;
  ASSERT_TRUE(platform::recording::parse(std::vector<uint8_t>(bytes.begin(), bytes.end()), &recording, &error))
      << error;
  // Eight keys are typed. Digits of the keypad may be recorded as a kind of their own, so both
  // kinds are counted.
  int keys = 0;
  for (const Recording::Item& item : recording.items)
    keys += item.isEvent && (item.event.kind == InputEvent::key || item.event.kind == InputEvent::keypadKey);
  EXPECT_GE(keys, 3);  // the player's keys reached the recorded game

  // The third run, without a window: the same recording must lead to the same state whatever shows
  // it and however fast it is played.
  programtest::ProgramRun played = programtest::runKestrel("--headless --data " + data() + " --playback " +
                                                           quoted("window.rec") + " --dump-state " + quoted("b.json"));
  ASSERT_TRUE(played.exited);
  ASSERT_EQ(played.status, 0) << played.errors;
  std::string first = headlesstest::readFile(dir / "a.json");
  // Three empty dumps would be equal as well, so the comparisons below mean something only after
  // this.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, headlesstest::readFile(dir / "b.json"));
  EXPECT_EQ(first, headlesstest::readFile(dir / "c.json"));
}

}  // namespace
