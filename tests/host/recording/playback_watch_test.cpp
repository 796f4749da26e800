// A recording watched in the window: the watcher's pause, steps and speeds
// set only when each recorded pump is played, in real time, never what the
// game is given. The pace on its own, then whole playbacks in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless.h"
#include "host/recording/playback_pace.h"
#include "host/recording/recording.h"
#include "machine/data_overlay.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/narration.h"
#include "machine/realtime.h"
#include "tests/support/headless_fixture.h"

namespace {

using platform::InputEvent;
using platform::recording::PlaybackPace;
using Key = PlaybackPace::Key;
using Decision = PlaybackPace::Decision;
constexpr uint64_t kSecond = platform::kPitHz;
constexpr uint64_t kTick = 65536;

TEST(PlaybackPaceTest, EachSpeedRunsTheRecordedClockThatManyTimesAsFastFromTheMomentItIsChosen) {
  struct Case {
    Key key;
    int speed;
  } cases[] = {{Key::speed1, 1}, {Key::speed2, 2}, {Key::speed4, 4}, {Key::speed8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    PlaybackPace pace;
    // At the start the recorded clock is real time.
    EXPECT_EQ(pace.at(3 * kSecond, 0, 2 * kSecond).kind, Decision::waitUntil);
    EXPECT_EQ(pace.at(3 * kSecond, 0, 2 * kSecond).until, 3 * kSecond);
    // Chosen at real 5 s with the recording at 3 s: its 3 s + 8 s come 8 s / speed later.
    pace.key(c.key, 3 * kSecond, 5 * kSecond);
    EXPECT_EQ(pace.speed(), c.speed);
    Decision d = pace.at(11 * kSecond, 0, 5 * kSecond);
    EXPECT_EQ(d.kind, Decision::waitUntil);
    EXPECT_EQ(d.until, 5 * kSecond + 8 * kSecond / uint64_t(c.speed));
    EXPECT_EQ(pace.at(11 * kSecond, 0, d.until).kind, Decision::go);
    EXPECT_EQ(pace.audible(), c.speed == 1);
    EXPECT_EQ(pace.title(), "Kestrel - playback " + std::to_string(c.speed) + "x");
  }
}

TEST(PlaybackPaceTest, FasterAndSlowerGoThroughTheSpeedsAndStopAtTheirEnds) {
  PlaybackPace pace;
  std::vector<int> seen;
  for (Key k :
       {Key::faster, Key::faster, Key::faster, Key::faster, Key::slower, Key::slower, Key::slower, Key::slower}) {
    pace.key(k, 0, 0);
    seen.push_back(pace.speed());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 8, 8, 4, 2, 1, 1}));
}

TEST(PlaybackPaceTest, PausedItHoldsEveryPumpAndGoesOnWithoutMakingUpTheTimeItStood) {
  PlaybackPace pace;
  pace.key(Key::speed2, 0, 0);
  pace.key(Key::pauseOrResume, 4 * kSecond, 2 * kSecond);
  EXPECT_TRUE(pace.paused());
  EXPECT_FALSE(pace.audible());
  EXPECT_EQ(pace.title(), "Kestrel - playback paused");
  for (uint64_t real : {2 * kSecond, 30 * kSecond, 600 * kSecond}) {
    EXPECT_EQ(pace.at(4 * kSecond, 5 * kSecond, real).kind, Decision::hold);
  }
  pace.key(Key::pauseOrResume, 4 * kSecond, 600 * kSecond);
  EXPECT_FALSE(pace.paused());
  Decision d = pace.at(6 * kSecond, 0, 600 * kSecond);
  EXPECT_EQ(d.kind, Decision::waitUntil);
  EXPECT_EQ(d.until, 601 * kSecond);  // 2 s of the recording at 2x
}

TEST(PlaybackPaceTest, AStepLetsThePumpsGoOnUntilTheNextTimerTickAndHoldsAgain) {
  PlaybackPace pace;
  pace.key(Key::step, 1000, 10);  // playing, a step pauses first
  EXPECT_TRUE(pace.paused());
  EXPECT_EQ(pace.at(1000, kTick, 20).kind, Decision::hold);
  pace.key(Key::step, 1000, 30);
  // The pump held goes on, and the ones after it up to the next tick.
  EXPECT_EQ(pace.at(1000, kTick, 40).kind, Decision::go);
  EXPECT_EQ(pace.at(2000, kTick, 40).kind, Decision::go);
  EXPECT_EQ(pace.at(kTick - 1, kTick, 40).kind, Decision::go);
  EXPECT_EQ(pace.at(kTick + 500, kTick, 40).kind, Decision::hold);
  EXPECT_EQ(pace.at(kTick + 500, 2 * kTick, 9000).kind, Decision::hold);
  // Held at a clock already past the next tick: the step is that tick.
  pace.key(Key::step, kTick + 500, 9000);
  EXPECT_EQ(pace.at(kTick + 500, kTick, 9000).kind, Decision::go);
  EXPECT_EQ(pace.at(kTick + 600, 2 * kTick, 9000).kind, Decision::hold);
  EXPECT_TRUE(pace.paused());
}

TEST(PlaybackPaceTest, TheEndLetsEveryPumpGoAtOnceAndNoKeyAfterItCounts) {
  PlaybackPace pace;
  pace.key(Key::pauseOrResume, 0, 0);
  pace.key(Key::end, 0, 0);
  EXPECT_TRUE(pace.ended());
  EXPECT_EQ(pace.at(100 * kSecond, 0, 0).kind, Decision::go);
  pace.key(Key::pauseOrResume, 0, 0);
  EXPECT_EQ(pace.at(200 * kSecond, 0, 0).kind, Decision::go);
  EXPECT_FALSE(pace.audible());
}

TEST(PlaybackPaceTest, TheWatchersKeysAreNamedByTheirCharacters) {
  const std::pair<char, Key> named[] = {
      {' ', Key::pauseOrResume}, {'p', Key::pauseOrResume}, {'1', Key::speed1}, {'2', Key::speed2}, {'4', Key::speed4},
      {'8', Key::speed8},        {'+', Key::faster},        {'-', Key::slower}, {'.', Key::step},   {'\x1b', Key::end}};
  for (const auto& [name, key] : named) {
    Key got;
    ASSERT_TRUE(PlaybackPace::keyFor(name, &got)) << name;
    EXPECT_EQ(got, key) << name;
  }
  Key got;
  for (char other : {'3', 'a', 'P', '\r', '\0'}) EXPECT_FALSE(PlaybackPace::keyFor(other, &got)) << int(other);
}

// ---------------------------------------------------------------------------
// Whole playbacks, watched in virtual real time with keys at chosen moments.

struct Taken {
  InputEvent::Kind kind;
  uint64_t wait, time;
  bool operator==(const Taken& o) const { return kind == o.kind && wait == o.wait && time == o.time; }
};
std::vector<Taken> taken;
void observe(const InputEvent& event) { taken.push_back(Taken{event.kind, event.wait, event.time}); }

// The watcher: real time moves on only by the pace's waits, and each key is
// pressed once real time has reached its moment.
struct Watcher {
  uint64_t real = 0;
  std::vector<std::pair<uint64_t, char>> keys;
  size_t next = 0;
};
Watcher watcher;
size_t sleeps = 0;  // the watcher's waits since the last play
uint64_t watcherNow() { return watcher.real; }
void watcherSleep(uint64_t until) {
  ++sleeps;
  if (until > watcher.real) watcher.real = until;
  while (watcher.next < watcher.keys.size() && watcher.keys[watcher.next].first <= watcher.real) {
    platform::recording::watchKey(watcher.keys[watcher.next++].second);
  }
}

std::vector<std::string> titles;
void keepTitle(const char* title) { titles.push_back(title); }

class WatchedPlaybackTest : public headlesstest::Fixture {
 protected:
  WatchedPlaybackTest() : headlesstest::Fixture("kestrel_watch_") {}
  void SetUp() override {
    headlesstest::Fixture::SetUp();
    platform::recording::setWatchTimeForTests({watcherNow, watcherSleep});
    path = (dir / "echo.rec").string();
    EXPECT_TRUE(platform::recording::startRecording(path));
    // Some six seconds of typing, waiting and breaks.
    platform::headless::loadScriptText("type ab\nwait 20\nbreak\nkey enter\nwait 40\ntype cd\nwait 30\ntype ef\n");
    recorded = run();
  }
  void TearDown() override {
    platform::recording::setWatchTimeForTests({platform::realtimeNow, nullptr});
    platform::recording::showWatchState(nullptr);
    platform::setInputObserver(nullptr);
    platform::overlay::clear();
    headlesstest::Fixture::TearDown();
  }
  std::vector<uint8_t> run() { return headlesstest::runEchoProgramToItsEnd(); }
  // The recording played back, watched with these keys, or not watched.
  std::vector<uint8_t> play(bool watched, std::vector<std::pair<uint64_t, char>> keys = {}) {
    platform::headless::startForTests();
    EXPECT_TRUE(platform::recording::loadPlayback(path));
    watcher = Watcher{};
    watcher.keys = std::move(keys);
    titles.clear();
    sleeps = 0;
    platform::recording::startPlayback(watched);
    platform::recording::showWatchState(keepTitle);
    taken.clear();
    platform::setInputObserver(observe);
    return run();
  }
  std::string path;
  std::vector<uint8_t> recorded;
};

TEST_F(WatchedPlaybackTest, PausesStepsAndSpeedsChangeNothingThatIsPlayedOnlyHowLongItTakes) {
  std::vector<uint8_t> fast = play(false);
  std::vector<Taken> fastTaken = taken;
  EXPECT_TRUE(fast == recorded);
  ASSERT_GE(fastTaken.size(), 8u);

  std::vector<uint8_t> atOne = play(true);
  EXPECT_TRUE(atOne == recorded);
  EXPECT_EQ(taken, fastTaken);
  const uint64_t oneTakes = watcher.real;
  EXPECT_GT(oneTakes, 4 * kSecond);
  EXPECT_EQ(titles, std::vector<std::string>{"Kestrel - playback 1x"});

  const uint64_t ms = kSecond / 1000;
  std::vector<uint8_t> watched = play(true, {{200 * ms, '8'},
                                             {400 * ms, ' '},
                                             {1000 * ms, '.'},
                                             {1100 * ms, '.'},
                                             {1200 * ms, '.'},
                                             {1500 * ms, '4'},
                                             {2000 * ms, 'p'},
                                             {2100 * ms, '-'},
                                             {2200 * ms, '3'},
                                             {2300 * ms, '+'},
                                             {2400 * ms, '+'},
                                             {2500 * ms, '.'},
                                             {2600 * ms, ' '},
                                             {2700 * ms, '1'},
                                             {2800 * ms, '8'}});
  EXPECT_TRUE(watched == recorded);
  EXPECT_EQ(taken, fastTaken);
  EXPECT_EQ(watcher.next, watcher.keys.size());  // every key came before the end
  EXPECT_LT(watcher.real, oneTakes);
  EXPECT_EQ(titles.back(), "Kestrel - playback 8x");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Kestrel - playback paused"), titles.end());
}

// A recording made headless has a pump every millisecond: the window, woken
// for one, lets those due within a frame go on with it, and so wakes some fifty
// times a second rather than a thousand, and plays the same, keys and all.
TEST_F(WatchedPlaybackTest, PumpsDueTogetherGoOnWithOneWakeUp) {
  play(false);
  std::vector<Taken> fastTaken = taken;
  play(true);
  const uint64_t oneTakes = watcher.real;
  const size_t eachPump = sleeps;
  EXPECT_GT(eachPump, 500 * oneTakes / kSecond);

  platform::recording::setWatchTimeForTests({watcherNow, watcherSleep, true});
  EXPECT_TRUE(play(true) == recorded);
  EXPECT_EQ(taken, fastTaken);
  EXPECT_LE(watcher.real, oneTakes);
  EXPECT_GT(watcher.real, oneTakes - kSecond / 50);
  EXPECT_LT(sleeps, 60 * oneTakes / kSecond);

  // Paused for a second on the way: it stands still a second longer, woken
  // for a look now and then (a signal wakes no wait).
  const uint64_t ms = kSecond / 1000;
  EXPECT_TRUE(play(true, {{1000 * ms, ' '}, {2000 * ms, ' '}}) == recorded);
  EXPECT_EQ(taken, fastTaken);
  EXPECT_EQ(watcher.next, 2u);
  EXPECT_GT(watcher.real, oneTakes + kSecond - kSecond / 20);
  EXPECT_LT(watcher.real, oneTakes + kSecond + kSecond / 20);
  EXPECT_LT(sleeps, 60 * oneTakes / kSecond + 30);
}

TEST_F(WatchedPlaybackTest, EscapeEndsThePlaybackAsAClosedWindowDoes) {
  play(true, {{500 * (kSecond / 1000), '\x1b'}});
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().kind, InputEvent::quit);
  EXPECT_LT(watcher.real, kSecond);
}

// A program that sounds a tone at each key 'a' and stops it at any other.
void beepProgram() {
  platform::setVideoMode(4);
  while (!platform::quitRequested()) {
    if (platform::biosKeyWaiting()) {
      bool on = (platform::biosReadKey() & 0xFF) == 'a';
      platform::writePitMode(0xB6);
      platform::writePitChannel2(0x34);
      platform::writePitChannel2(0x12);
      platform::writePort61(on ? 3 : 0);
      continue;
    }
    platform::waitingForInput();
    platform::pump();
  }
}

std::vector<platform::SpeakerEvent> heard;
void hear(const platform::SpeakerEvent& event) { heard.push_back(event); }

class WatchedSoundTest : public WatchedPlaybackTest {
 protected:
  void SetUp() override {
    headlesstest::Fixture::SetUp();
    platform::recording::setWatchTimeForTests({watcherNow, watcherSleep});
    path = (dir / "beep.rec").string();
    EXPECT_TRUE(platform::recording::startRecording(path));
    platform::headless::loadScriptText("wait 10\ntype a\nwait 20\ntype b\nwait 20\ntype a\nwait 20\n");
    runBeeps();
  }
  void runBeeps() {
    try {
      beepProgram();
      platform::exitProgram(0);
    } catch (const platform::ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
  }
  // What the device is told, watched with these keys.
  void listen(std::vector<std::pair<uint64_t, char>> keys) {
    platform::headless::startForTests();
    platform::Backend device = platform::backend();
    device.speaker = hear;
    platform::setBackend(device);
    EXPECT_TRUE(platform::recording::loadPlayback(path));
    watcher = Watcher{};
    watcher.keys = std::move(keys);
    heard.clear();
    platform::recording::startPlayback(true);
    runBeeps();
  }
  std::vector<platform::SpeakerEvent> port61s() {
    std::vector<platform::SpeakerEvent> out;
    for (const platform::SpeakerEvent& e : heard) {
      if (e.kind == platform::SpeakerEvent::port61) out.push_back(e);
    }
    return out;
  }
};

// Sped up or paused the device falls silent; back at the recorded pace it
// sounds what the game left the speaker doing, at the real time it is due.
TEST_F(WatchedSoundTest, TheSoundPlaysOnlyAtTheRecordedPaceAndTakesUpTheSpeakersStateThere) {
  listen({});
  std::vector<platform::SpeakerEvent> atOne = port61s();
  ASSERT_GE(atOne.size(), 3u);
  EXPECT_EQ(atOne[0].a & 3, 3);  // a, b, a
  EXPECT_EQ(atOne[1].a & 3, 0);
  EXPECT_EQ(atOne[2].a & 3, 3);
  const uint64_t firstTone = atOne[0].time, stop = atOne[1].time;
  ASSERT_GT(stop, firstTone + kSecond / 2);

  // Paused while the first tone sounds, on at 2x over the stop, back at 1x
  // before the second tone.
  const uint64_t pauseAt = firstTone + kSecond / 10, resumeAt = pauseAt + 3 * kSecond;
  listen({{pauseAt, ' '}, {resumeAt, '2'}, {resumeAt + 1, ' '}, {resumeAt + kSecond, '1'}});
  std::vector<platform::SpeakerEvent> watched = port61s();
  ASSERT_EQ(watched.size(), 4u);
  EXPECT_EQ(watched[0].a & 3, 3);
  EXPECT_EQ(watched[0].time, firstTone);
  EXPECT_EQ(watched[1].a & 3, 0);  // silence for the pause
  EXPECT_GE(watched[1].time, pauseAt);
  EXPECT_LT(watched[1].time, pauseAt + kSecond / 50);
  // The game's stop came at 2x, unheard; at 1x the speaker is taken up as it
  // stands (off), then the second tone at its time from there.
  EXPECT_EQ(watched[2].a & 3, 0);
  EXPECT_GE(watched[2].time, resumeAt + kSecond);
  EXPECT_LT(watched[2].time, resumeAt + kSecond + kSecond / 50);
  EXPECT_EQ(watched[3].a & 3, 3);
  // At the recorded pace from there: some 0.1 s of the recording later.
  EXPECT_GT(watched[3].time, watched[2].time + kSecond / 20);
  EXPECT_LT(watched[3].time, watched[2].time + kSecond / 5);
}

// ---------------------------------------------------------------------------
// The bar while a run is replayed to be continued in the window.

// Real time moves on by a millisecond each time it is read.
uint64_t readsTakeAMillisecond() { return watcher.real += kSecond / 1000; }
std::vector<double> shown;
void keepShown(double done) { shown.push_back(done); }

class ReplayProgressTest : public headlesstest::Fixture {
 protected:
  ReplayProgressTest() : headlesstest::Fixture("kestrel_progress_") {}
  void TearDown() override {
    platform::recording::setWatchTimeForTests({platform::realtimeNow, nullptr});
    platform::recording::showReplayProgress(nullptr);
    platform::overlay::clear();
    headlesstest::Fixture::TearDown();
  }
  void run() { headlesstest::runEchoProgramToItsEnd(); }
  // A run of the echo program this long recorded as the last run, then
  // continued in the "window".
  void continueRun(const std::string& script) {
    platform::headless::startForTests();
    ASSERT_TRUE(platform::recording::startRecording(platform::recording::lastRunPath(dir.string())));
    platform::headless::loadScriptText(script);
    run();
    platform::headless::startForTests();
    ASSERT_TRUE(platform::recording::loadContinue(dir.string()));
    watcher = Watcher{};
    shown.clear();
    platform::recording::setWatchTimeForTests({readsTakeAMillisecond, nullptr});
    platform::recording::showReplayProgress(keepShown);
    platform::recording::startContinue(true, false);
    run();
  }
};

TEST_F(ReplayProgressTest, AReplayLongerThanAGlanceShowsHowMuchOfItIsDoneAndAShortOneNoBar) {
  continueRun("type ab\nwait 360\ntype c\n");  // twenty seconds: replayed within the glance
  EXPECT_FALSE(shown.empty());                 // the window's events are taken all the same
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](double d) { return d < 0; }));

  continueRun("type ab\nwait 1000\ntype c\nwait 1000\n");  // two minutes
  auto firstBar = std::find_if(shown.begin(), shown.end(), [](double d) { return d >= 0; });
  ASSERT_NE(firstBar, shown.end());
  // Each look reads the clock once: 40 ms apart, a bar from 150 ms on.
  EXPECT_EQ(firstBar - shown.begin(), 3);
  EXPECT_TRUE(std::is_sorted(firstBar, shown.end()));
  EXPECT_GT(shown.size(), 8u);
  EXPECT_GT(shown.back(), 0.95);
  EXPECT_LE(shown.back(), 1.0);
}

// Nobody follows the arrow of a replay: what it is on is not asked for, each
// pump, until the run is live again, and then it is told.
bool replayOver = false;
int namesAskedInReplay = 0, namesAskedLive = 0;
std::vector<std::string> told;
const char* countedName() {
  ++(replayOver ? namesAskedLive : namesAskedInReplay);
  return "Tangier";
}
void keepTold(platform::NarrationKind kind, const char* text) {
  if (kind == platform::NarrationKind::pointedAt) told.push_back(text);
}

TEST_F(ReplayProgressTest, TheArrowIsNamedOnlyOnceTheReplayIsOver) {
  replayOver = false;
  namesAskedInReplay = namesAskedLive = 0;
  told.clear();
  platform::headless::startForTests();
  ASSERT_TRUE(platform::recording::startRecording(platform::recording::lastRunPath(dir.string())));
  platform::headless::loadScriptText("type ab\nwait 100\ntype c\n");
  run();
  platform::headless::startForTests();
  ASSERT_TRUE(platform::recording::loadContinue(dir.string()));
  platform::recording::whenReplayEnds([] { replayOver = true; });
  platform::recording::startContinue(true, false);
  platform::setNarrationSink(keepTold);
  platform::setArrowNamer(countedName);
  run();
  platform::recording::whenReplayEnds(nullptr);
  platform::setArrowNamer(nullptr);
  platform::setNarrationSink(nullptr);
  EXPECT_TRUE(replayOver);
  EXPECT_EQ(namesAskedInReplay, 0);
  EXPECT_GT(namesAskedLive, 0);
  EXPECT_EQ(told, std::vector<std::string>{"Tangier"});
}

}  // namespace
