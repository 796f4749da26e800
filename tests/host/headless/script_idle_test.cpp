// The pumps the script has nothing to do in (a `wait` running, a line held for
// the player in a pump that is no wait for the player) are passed over without
// running it: each case here gives its input, or its quit, at the very pump
// and machine time the script gives it when it looks at every pump.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"

namespace {

using platform::InputEvent;
using platform::headless::kPumpStep;

constexpr uint64_t kHour = uint64_t(platform::kPitHz) * 3600;

std::vector<InputEvent> taken;
void keep(const InputEvent& event) {
  if (event.kind != InputEvent::stick) taken.push_back(event);  // the stick is posted at power-on
}

struct Case {
  const char* name;
  int pumpsBefore;  // pumps of the game before the script is loaded
  const char* script;
  int firstWaitAt;  // the first pump (counted from the load) that waits for the player; 0: none
  int pauseAt;      // a pause begins before this pump (counted from the load); 0: none
  InputEvent::Kind kind;
  uint64_t time;  // the machine time that pump takes it at
};

// The machine time at the end of pump n of a run (n pumps, each a step).
constexpr uint64_t afterPump(uint64_t n) { return n * kPumpStep; }

// The first step count past an hour.
constexpr uint64_t kPastAnHour = kHour / kPumpStep + 1;

const Case kCases[] = {
    // The line waits through 100 pumps that are no wait; the 101st waits and
    // gives the key, which the next pump takes.
    {"held key goes at the first wait", 5, "key a\n", 101, 0, InputEvent::key, afterPump(5 + 101)},
    // A pause coming while the line is held lets the line go in it (the pause
    // takes the key, and the used-up script quits in that same pump).
    {"held key goes in a pause", 5, "key a\n", 0, 40, InputEvent::quit, afterPump(5 + 40)},
    // Held more than an hour from the first pump that found it held: the run
    // is given up with a quit.
    {"held an hour gives up", 5, "key a\n", 0, 0, InputEvent::quit, afterPump(5 + kPastAnHour + 1)},
    // A block found at time 0 counts from the next pump, which finds it again.
    {"held from time 0 gives up an hour after the second pump", 0, "key a\n", 0, 0, InputEvent::quit,
     afterPump(1 + kPastAnHour + 1)},
    // A wait of 3 ticks runs out at the first pump at or after its end, and the
    // key goes there (the game waits on every pump).
    {"key after a wait", 0, "wait 3\nkey a\n", 1, 0, InputEvent::key,
     afterPump((3 * 65536 + kPumpStep - 1) / kPumpStep + 1)},
    // The same wait while the game does not wait: the key is held after it
    // until the game does.
    {"key after a wait held for the player", 0, "wait 3\nkey a\n", 400, 0, InputEvent::key, afterPump(400)},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScriptIdleTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    platform::headless::startForTests();
    taken.clear();
    platform::setInputObserver(keep);
  }
  void TearDown() override {
    platform::setInputObserver(nullptr);
    platform::resetMachine();
  }
};

TEST_P(ScriptIdleTest, InputComesAtThePumpItWouldComeAtWithTheScriptLookedAtEveryPump) {
  const Case& c = GetParam();
  for (int i = 0; i < c.pumpsBefore; ++i) platform::pump();
  taken.clear();
  platform::headless::loadScriptText(c.script);
  const uint64_t limit = kPastAnHour + 100;
  for (uint64_t n = 1; n <= limit && taken.empty(); ++n) {
    if (c.pauseAt != 0 && n == uint64_t(c.pauseAt)) platform::requestHelp();
    if (c.firstWaitAt != 0 && n >= uint64_t(c.firstWaitAt)) platform::waitingForInput();
    platform::pump();
  }
  ASSERT_FALSE(taken.empty()) << c.name;
  EXPECT_EQ(taken[0].kind, c.kind) << c.name;
  EXPECT_EQ(taken[0].time, c.time) << c.name << ": " << taken[0].time / kPumpStep << " pumps, not "
                                   << c.time / kPumpStep;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptIdleTest, ::testing::ValuesIn(kCases));

}  // namespace
