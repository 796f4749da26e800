// A button held down with the pointer between two dialog buttons, on each
// pointing device: the dialog answers nothing while it is held, and the game
// still moves on, taking the next press and a quit request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/support/dialog_fixture.h"

namespace {

// A frozen game never comes back to the test: the alarm then ends the process,
// which fails the test instead of hanging the suite.
struct FreezeGuard {
  FreezeGuard() { alarm(60); }
  ~FreezeGuard() { alarm(0); }
};

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

struct HeldButtonCase {
  const char* device;
  std::string hold;           // the button held (or a key repeating) in the gap, for about a second
  std::string releaseAndNay;  // let go, move onto "Nay" and press
};

void PrintTo(const HeldButtonCase& c, std::ostream* out) { *out << c.device; }

const HeldButtonCase kCases[] = {
    {"mouse", "button down\nwait 20\n", "button up\nmouse 60 0\nbutton down\n"},
    {"joystick", "fire down\nwait 20\n", "fire up\nstick 1 0\nwait 40\nstick 0 0\nfire down\n"},
    // A held key repeats: every repeat is a press in the gap.
    {"keypad", repeated("key kp5\n", 20), "key kp6\nkey kp6\nkey kp6\nkey kp5\n"},
};

class HeldButtonTest : public dialogtest::Fixture, public ::testing::WithParamInterface<HeldButtonCase> {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    std::string device = GetParam().device;
    if (device == "mouse") {
      useDevice(&pointer.useMouse);
    } else if (device == "joystick") {
      useDevice(&pointer.useJoystick);
      dialogtest::calibrateStickAtCentre();
    } else {
      useDevice(&pointer.useKeypad);
    }
    // Dialog 2: "Aye" on columns 14-23, "Nay" on 36-45; column 29 is between them.
    pointer.pointerX = 29;
    pointer.pointerY = 0;
  }
};

TEST_P(HeldButtonTest, HeldInTheGapTheDialogWaitsAndTakesTheNextPress) {
  FreezeGuard guard;
  platform::headless::loadScriptText(GetParam().hold + GetParam().releaseAndNay + "wait 500\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 1);
  EXPECT_EQ(quitFlag, 0);
}

TEST_P(HeldButtonTest, HeldInTheGapTheDialogTakesAQuitRequest) {
  FreezeGuard guard;
  platform::headless::loadScriptText(GetParam().hold + "quit\nwait 500\n");
  EXPECT_EQ(showDialog<Dialog::sailingTime>(5), 0);  // a quit answers the first button
  EXPECT_EQ(quitFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, HeldButtonTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldButtonCase>& info) { return info.param.device; });

}  // namespace
