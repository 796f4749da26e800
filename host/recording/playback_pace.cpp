#include "host/recording/playback_pace.h"

#include <algorithm>

namespace platform::recording {

bool PlaybackPace::keyFor(char name, Key* key) {
  switch (name) {
    case ' ':
    case 'p': *key = Key::pauseOrResume; return true;
    case '1': *key = Key::speed1; return true;
    case '2': *key = Key::speed2; return true;
    case '4': *key = Key::speed4; return true;
    case '8': *key = Key::speed8; return true;
    case '+': *key = Key::faster; return true;
    case '-': *key = Key::slower; return true;
    case '.': *key = Key::step; return true;
    case '\x1b': *key = Key::end; return true;
    default: return false;
  }
}

void PlaybackPace::anchor(uint64_t clock, uint64_t real) {
  anchorClock_ = clock;
  anchorReal_ = real;
}

uint64_t PlaybackPace::realFor(uint64_t clock) const {
  return anchorReal_ + (clock - std::min(clock, anchorClock_)) / uint64_t(speed_);
}

void PlaybackPace::key(Key key, uint64_t clock, uint64_t real) {
  if (ended_) return;
  int speed = speed_;
  switch (key) {
    case Key::pauseOrResume:
      paused_ = !paused_;
      stepAsked_ = stepping_ = false;
      break;
    case Key::speed1: speed = 1; break;
    case Key::speed2: speed = 2; break;
    case Key::speed4: speed = 4; break;
    case Key::speed8: speed = 8; break;
    case Key::faster: speed = std::min(speed_ * 2, 8); break;
    case Key::slower: speed = std::max(speed_ / 2, 1); break;
    case Key::step:
      // Playing, the first step stops the recording where it is.
      if (paused_) {
        stepAsked_ = !stepping_;
      } else {
        paused_ = true;
      }
      break;
    case Key::end: ended_ = true; break;
  }
  speed_ = speed;
  // From here the clock runs at the pace now chosen, without making up for
  // the time it stood still or ran faster.
  anchor(clock, real);
}

PlaybackPace::Decision PlaybackPace::at(uint64_t clock, uint64_t nextDue, uint64_t real) {
  Decision decision;
  if (ended_) return decision;  // the game ends as fast as it can
  if (paused_) {
    if (stepAsked_) {
      stepAsked_ = false;
      stepping_ = true;
      stepTo_ = nextDue;
      return decision;  // this pump goes on, whatever its clock
    }
    if (stepping_ && clock < stepTo_) return decision;
    stepping_ = false;
    anchor(clock, real);
    decision.kind = Decision::hold;
    return decision;
  }
  uint64_t due = realFor(clock);
  if (real >= due) return decision;
  decision.kind = Decision::waitUntil;
  decision.until = due;
  return decision;
}

std::string PlaybackPace::title() const {
  if (paused_) return "Kestrel - playback paused";
  return "Kestrel - playback " + std::to_string(speed_) + "x";
}

}  // namespace platform::recording
