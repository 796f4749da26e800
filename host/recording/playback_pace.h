// The pace of a recording watched in the window: paused, stepped one timer
// tick at a time while paused, or played 1, 2, 4 or 8 times as fast as it was
// recorded. It only decides when each pump of the recording may go on, in
// real time; what the pumps give the game is the recording's alone, so no key
// of the watcher changes what is played.
#pragma once

#include <cstdint>
#include <string>

namespace platform::recording {

class PlaybackPace {
 public:
  enum class Key : uint8_t { pauseOrResume, speed1, speed2, speed4, speed8, faster, slower, step, end };
  // The watcher's key (from the character that names it: ' ' and 'p' pause or
  // resume, '1' '2' '4' '8' a speed, '+' '-' the next speed up or down, '.' a
  // step, Escape the end); false for any other character.
  static bool keyFor(char name, Key* key);

  // A key taken at real time `real` (PIT clocks, as the machine counts them),
  // the recording standing at `clock`.
  void key(Key key, uint64_t clock, uint64_t real);

  struct Decision {
    enum Kind : uint8_t { go, waitUntil, hold } kind = go;
    uint64_t until = 0;  // waitUntil: the real time the pump may go on
  };
  // A pump of the recording whose clock has come to `clock`, the next timer
  // interrupt due at nextDue, at real time `real`. A step lets pumps go on
  // until the clock reaches the timer interrupt that was next when it was
  // asked for: one tick of the game.
  Decision at(uint64_t clock, uint64_t nextDue, uint64_t real);

  // The real time at which the recording's clock reaches `clock` at this pace.
  uint64_t realFor(uint64_t clock) const;
  int speed() const { return speed_; }
  bool paused() const { return paused_; }
  bool ended() const { return ended_; }
  // The sound plays only at the recorded pace: sped up it would come too fast
  // for the device, and held it would drone.
  bool audible() const { return !paused_ && speed_ == 1 && !ended_; }
  // For the window's title: "Kestrel - playback 4x", "Kestrel - playback
  // paused" (plain ASCII: a window system in the C locale shows no other).
  std::string title() const;

 private:
  void anchor(uint64_t clock, uint64_t real);
  int speed_ = 1;
  bool paused_ = false;
  bool ended_ = false;
  bool stepAsked_ = false;  // a step waits for its first pump
  bool stepping_ = false;   // pumps go on until the clock reaches stepTo_
  uint64_t stepTo_ = 0;
  // The clock at anchorClock_ was due at real time anchorReal_; from there it
  // runs speed_ times as fast as real time.
  uint64_t anchorClock_ = 0, anchorReal_ = 0;
};

}  // namespace platform::recording
