// Recorded games: every input event the machine takes, the machine clock at
// every pump, the devices present, the score table the game found and the data
// files it read, kept in a file, and played back so that the game takes
// exactly the same course. For the hosts and the entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/input_stream.h"

namespace platform::recording {

// The version this build writes; versions 1 and 2 are read too.
constexpr uint8_t kVersion = 3;
// Larger than any game records (about 115 bytes a second of play in the
// window: some 27 days); a file beyond it is refused unread.
constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;
// A clock that stands still for longer than this many pumps in a row (no game
// loop pumps that fast), or more pumps than PIT clocks since the start beyond
// this many, is no recording of a game.
constexpr uint64_t kMaxFrozenPumps = 65536;
// The score table's bytes (the game's "pak\\scores.dat").
constexpr size_t kScoreTableBytes = 220;

// A data file as the recorded game found it.
struct DataFile {
  std::string name;      // as the data overlay names it ("pak/title.pak")
  bool present = false;  // false: it could not be opened
  uint64_t size = 0;
  uint64_t hash = 0;  // 64-bit FNV-1a of its bytes
};

// What a recording holds, as read from a file.
struct Recording {
  uint8_t version = kVersion;  // the file's; serialize writes this version
  bool mousePresent = true;
  bool directPointer = false;  // the arrow followed the host mouse directly
  // The score table at the start (version 3 on): hasTable false is none (no
  // file, or a short one).
  bool hasTable = false;
  std::vector<uint8_t> table;       // kScoreTableBytes when hasTable
  std::vector<DataFile> dataFiles;  // the data files the game read (version 3 on)
  // In order: time runs (each pump's clock advances by delta, count times) and
  // the events taken at the pump after the run before them.
  struct Item {
    bool isEvent = false;
    uint64_t delta = 0;
    uint64_t count = 0;
    InputEvent event;
  };
  std::vector<Item> items;
};

// Parses the bytes of a recording file: false with a short reason when they are
// not a whole recording of a version this build reads.
bool parse(const std::vector<uint8_t>& bytes, Recording* out, std::string* error);
// The bytes of a file holding this recording, in its version (the writer's own
// format for kVersion; earlier versions leave out what they cannot hold).
std::vector<uint8_t> serialize(const Recording& recording);

// Reads and checks the whole file, and the data files it names, before the
// game starts: false after one line on the standard error stream.
bool loadPlayback(const std::string& path);
// After the back end has started. Recording writes as it goes and ends the
// file when the program ends; false after one line when it cannot be written.
bool startRecording(const std::string& path);
// The window's own recording of its run, made without being asked, so that a
// run ended by a closed window, a signal, a lost display or a kill can be
// continued: directory/last.kestrec, the runs before it kept as last-1 to
// last-3 (older ones dropped). The whole recording so far replaces the file
// every kCheckpointSeconds of real time and at the end, so a killed game loses
// at most that much; a file made by a checkpoint has no end record. A pause
// (help, the player away) checkpoints too: the game stands still there, and a
// run closed meanwhile loses nothing. False after one line when the directory
// cannot be used (the game then plays unrecorded).
constexpr int kCheckpointSeconds = 2;
constexpr int kKeptRuns = 4;
std::string lastRunPath(const std::string& directory, int back = 0);
bool startLastRunRecording(const std::string& directory);
// kestrel --continue: the last run (lastRunPath of the directory) read and
// checked as loadPlayback does, a file without its end mark taken as whole,
// everything from its first quit request on left out. False after one line
// naming it (the game then starts as usual; the file stays).
bool loadContinue(const std::string& directory);
// After the back end has started: the last run played as fast as the machine
// runs (the window shown now and then, its input but a quit dropped, the sound
// held back), then the game goes on live from exactly there, the clock carried
// on, the speaker's state handed to the back end. Live, the run records itself
// as the last run again, the old input then the new, unless record is false.
// A game that ends during the replay ended by its own rules: one line says so.
void startContinue(bool window, bool record);
// The window during that replay: show is given the part of it done (0 to 1)
// some 25 times a second once it has taken more than 150 ms, and -1 before
// (then it only takes the window's events), in place of the game's screens.
void showReplayProgress(void (*show)(double done));
// Called in the pump where a continued run's replay has reached its end,
// before the game goes live: a host may hold the game there (a pause), so
// that it stands exactly where the run ended until the player is back.
void whenReplayEnds(void (*hook)());
// Plays back what loadPlayback read: paced to the recorded clock (the window),
// or as fast as the machine runs (headless). From here on the game reads the
// recorded score table and writes none of the player's files.
void startPlayback(bool paced);
// Watched in the window (a paced playback): the watcher's keys, each named by
// a character (Space or 'p' pause and resume, '1' '2' '4' '8' the speed, '+'
// and '-' faster and slower, '.' one timer tick while paused, Escape the end).
// They set only when each recorded pump is played, never what it gives the
// game: the sound is muted while faster than recorded or paused. showTitle
// gets the state to show ("Kestrel - playback 2x") now and after each key.
void watchKey(char name);
void showWatchState(void (*showTitle)(const char* title));
// The real time a watched playback keeps pace with (PIT clocks): the window's
// clock and a sleep unless tests give a virtual one (sleepUntil moves it on).
struct WatchTime {
  uint64_t (*now)();
  void (*sleepUntil)(uint64_t real);  // nullptr: a real sleep
};
void setWatchTimeForTests(WatchTime time);

}  // namespace platform::recording
