// The direct pointer: with the mouse chosen, the arrow follows the host mouse's
// place on the picture, on byte columns and even lines, inside the clip; off,
// the classic relative steps stay.
#include <gtest/gtest.h>

#include "machine/input_stream.h"
#include "tests/support/dialog_fixture.h"

namespace {

// Runs pollPointer with the direct mouse switched on: placeMouse posts a position event, the next
// poll turns it into a byte column and an even line, and the test reads pointer.pointerX and
// pointerY. The switch belongs to the platform rather than to the fixture's pointer, so TearDown
// turns it off again before the base fixture goes, or later tests would inherit it.
class DirectPointerTest : public dialogtest::Fixture {
 protected:
  void SetUp() override {
    dialogtest::Fixture::SetUp();
    platform::setDirectMouse(true);
  }
  void TearDown() override {
    platform::setDirectMouse(false);
    dialogtest::Fixture::TearDown();
  }
  static void placeMouse(float x, float y) {
    platform::InputEvent place;
    place.kind = platform::InputEvent::mousePlace;
    place.x = x;
    place.y = y;
    platform::postInput(place);
  }
};

// The column is x / 4 cut to a whole number and the line is y cut to an even one: 161,99 gives
// 40,98. The far corner stops at 77,188, because the arrow is 3 bytes wide and 12 lines high on a
// screen of 80 by 200.
TEST_F(DirectPointerTest, ArrowGoesWhereTheMouseIsOnByteColumnsAndEvenLines) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  struct Case {
    float x, y;
    int16_t column, line;
  } cases[] = {
      {0, 0, 0, 0},        {3.9f, 1.9f, 0, 0}, {4, 2, 1, 2},        {161, 99, 40, 98}, {200.5f, 150.2f, 50, 150},
      {319, 199, 77, 188}, {-20, -5, 0, 0},    {999, 999, 77, 188},
  };
  for (const Case& c : cases) {
    placeMouse(c.x, c.y);
    pollPointer(1, 0);
    EXPECT_EQ(pointer.pointerX, c.column) << c.x << "," << c.y;
    EXPECT_EQ(pointer.pointerY, c.line) << c.x << "," << c.y;
  }
}

TEST_F(DirectPointerTest, ArrowStaysInsideTheClip) {
  useDevice(&pointer.useMouse);
  // The region reads top, left, bottom, right. The odd edges round inwards here, so the lines run
  // from 52 to 120.
  setPointerClip(Region{51, 10, 121, 60});  // an odd top and bottom
  showPointer(30, 80);
  struct Case {
    float x, y;
    int16_t column, line;
  } cases[] = {{0, 0, 10, 52}, {319, 199, 60, 120}, {100, 90, 25, 90}, {100, 0, 25, 52}, {0, 199, 10, 120}};
  for (const Case& c : cases) {
    placeMouse(c.x, c.y);
    pollPointer(1, 0);
    EXPECT_EQ(pointer.pointerX, c.column) << c.x << "," << c.y;
    EXPECT_EQ(pointer.pointerY, c.line) << c.x << "," << c.y;
  }
}

TEST_F(DirectPointerTest, CountsDoNotMoveIt) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  platform::headless::moveMouse(200, 200);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 40);  // no place known yet: the arrow waits for one
  EXPECT_EQ(pointer.pointerY, 100);
  placeMouse(80, 60);
  platform::headless::moveMouse(200, 200);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 20);
  EXPECT_EQ(pointer.pointerY, 60);
}

TEST_F(DirectPointerTest, TheButtonStillPresses) {
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  placeMouse(80, 60);
  EXPECT_EQ(pollPointer(1, 0), 0);
  platform::headless::setMouseButton(true);
  EXPECT_EQ(pollPointer(1, 0), 1);
}

TEST_F(DirectPointerTest, OffByDefaultThePlaceIsIgnoredAndTheClassicStepsStay) {
  // Undoes what SetUp switched on, so 20 counts make one relative step of 3 columns again.
  platform::setDirectMouse(false);
  useDevice(&pointer.useMouse);
  showPointer(40, 100);
  placeMouse(0, 0);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 40);
  EXPECT_EQ(pointer.pointerY, 100);
  platform::headless::moveMouse(20, 0);
  pollPointer(1, 0);
  EXPECT_EQ(pointer.pointerX, 43);
}

}  // namespace
