/*
 * Exercises the emulated PC through the calls a game would make, then checks the result in screen
 * memory, rendered colours, cursor position or returned values. Most tests restart the headless
 * back end, post keys or requests, and let the next read or pump carry them into the machine. The
 * tests of data file names and the game port need no such start. The pacing test swaps in a back
 * end with a hand-moved clock and must put the headless one back, because the back end is shared
 * by the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/headless/headless.h"
#include "machine/gameport.h"
#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"

namespace {

// Even lines fill the first 8192 bytes and odd lines the next, at 80 bytes a line and four pixels
// a byte, leftmost in the top bits. Pixel (306, 24) is therefore in byte 12 * 80 + 76 = 1036,
// shifted down by 2.
uint8_t pixelAt(int x, int y) {
  uint8_t b = platform::screen[(y & 1) * 8192 + (y >> 1) * 80 + (x >> 2)];
  return (b >> (6 - 2 * (x & 3))) & 3;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::headless::startForTests(); }
};

TEST_F(MachineTest, ConsoleDrawsInColourThreeAndWrapsAtFortyColumns) {
  platform::setVideoMode(4);
  platform::setCursor(3, 38);
  platform::consoleWrite("AB");
  // The wrap happens as column 39 is filled, not when the next character arrives.
  EXPECT_EQ(platform::cursorRow(), 4);
  EXPECT_EQ(platform::cursorColumn(), 0);
  // 'A' in the BIOS font has its top row 0x30: pixels 2 and 3 of the cell lit.
  int x = 38 * 8, y = 3 * 8;
  EXPECT_EQ(pixelAt(x + 2, y), 3);
  EXPECT_EQ(pixelAt(x + 0, y), 0);
  platform::consoleWrite("x\n");
  EXPECT_EQ(platform::cursorRow(), 5);
  EXPECT_EQ(platform::cursorColumn(), 0);
}

TEST_F(MachineTest, ConsoleScrollsAtTheBottomAndUsesTheGlyphTableAbove127) {
  platform::setVideoMode(4);
  uint8_t table[1024] = {};
  // The table starts at code 128 with eight bytes a glyph, so code 219 begins at byte 728.
  std::memset(table + (219 - 128) * 8, 0xFF, 8);  // a full block
  platform::setGlyphTable(table);
  platform::setCursor(24, 0);
  platform::consolePutChar(char(219));
  EXPECT_EQ(pixelAt(0, 199), 3);
  platform::consoleWrite("\n");
  EXPECT_EQ(platform::cursorRow(), 24);
  EXPECT_EQ(pixelAt(0, 191), 3);  // moved up one row
  EXPECT_EQ(pixelAt(0, 199), 0);
  platform::setGlyphTable(nullptr);
  platform::setCursor(0, 0);
  platform::consolePutChar(char(219));
  EXPECT_EQ(pixelAt(0, 0), 0);  // no table: blank
}

// Flag 0x20 is Num Lock. The scan code stays 72 in the high byte either way; only the low byte
// changes, to '8' or to 0 as for the arrow key.
TEST_F(MachineTest, KeypadFollowsTheEmulatedNumLock) {
  platform::setKeyboardFlags(0x20);
  platform::headless::pressKey("kp8");
  EXPECT_EQ(platform::biosReadKey(), (72 << 8) | '8');
  platform::setKeyboardFlags(0);
  platform::headless::pressKey("kp8");
  EXPECT_EQ(platform::biosReadKey(), 72 << 8);
  platform::headless::pressKey("up");
  EXPECT_EQ(platform::biosReadKey(), 72 << 8);
  platform::headless::pressKey("Y");
  EXPECT_EQ(platform::biosReadKey() & 0xFF, 'Y');
}

// A BIOS key ring has 16 slots and keeps one empty to tell full from empty. The five presses
// beyond fifteen are lost, not delivered later.
TEST_F(MachineTest, KeyBufferHoldsFifteenKeys) {
  for (int i = 0; i < 20; ++i) platform::headless::pressKey("a");
  int n = 0;
  while (platform::biosKeyWaiting()) {
    platform::biosReadKey();
    ++n;
  }
  EXPECT_EQ(n, 15);
}

TEST_F(MachineTest, LineInputEchoesAndHandlesBackspace) {
  platform::setVideoMode(4);
  for (const char* k : {"4", "2", "x", "backspace", "7", "enter"}) platform::headless::pressKey(k);
  char line[16];
  platform::consoleReadLine(line, sizeof line);
  EXPECT_STREQ(line, "427");
  EXPECT_EQ(platform::cursorRow(), 1);
}

TEST_F(MachineTest, BreakRequestReachesTheHandlerAtTheNextDosCall) {
  static int calls;
  calls = 0;
  platform::setBreakHandler([] { ++calls; });
  platform::requestBreak();
  EXPECT_EQ(calls, 0);
  platform::dosKeyWaiting();
  EXPECT_EQ(calls, 1);
  platform::dosKeyWaiting();
  EXPECT_EQ(calls, 1);  // once per press
  platform::requestQuit();
  platform::pump();
  platform::pump();
  // Each of the two pumps calls the handler again, taking the count from 1 to 3, unlike the break,
  // which is used up by one call.
  EXPECT_EQ(calls, 3);  // a quit stays raised
}

TEST_F(MachineTest, CrtRegisterTwoShiftsThePicture) {
  platform::setVideoMode(4);
  platform::setPalette(1);
  platform::setBackground(0);
  platform::screen[0] = 0xC0;  // pixel (0,0) colour 3
  std::vector<uint32_t> rgb(320 * 200);
  platform::renderRgb(rgb.data());
  EXPECT_EQ(rgb[0], 0xAAAAAAu);
  // One step of this register is eight pixels: at 44 the lit pixel moves from column 0 to 8, and
  // the uncovered left edge is black.
  platform::writeCrtRegister(2, 44);
  platform::renderRgb(rgb.data());
  EXPECT_EQ(rgb[0], 0u);
  EXPECT_EQ(rgb[8], 0xAAAAAAu);
}

// Background bit 0x10 brightens pixels 1 to 3 by 0x55 a channel, so 0xAA00AA becomes 0xFF55FF.
// Pixel 0 takes its colour from the low four bits: 0x19 gives colour 9, bright blue.
TEST_F(MachineTest, PaletteAndIntensityColours) {
  struct Case {
    uint8_t palette, background;
    int pixel;
    uint32_t rgb;
  } cases[] = {{1, 0, 1, 0x00AAAA},    {1, 0, 3, 0xAAAAAA}, {1, 0x10, 2, 0xFF55FF}, {0, 0, 3, 0xAA5500},
               {0, 0x10, 1, 0x55FF55}, {0, 1, 0, 0x0000AA}, {1, 0x19, 0, 0x5555FF}};
  for (auto c : cases) {
    platform::setPalette(c.palette);
    platform::setBackground(c.background);
    EXPECT_EQ(platform::pixelColour(c.pixel), c.rgb) << int(c.palette) << " " << int(c.background) << " " << c.pixel;
  }
}

TEST(DataFiles, NamesAreFoundWhateverTheirCase) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kestrel_data_" + std::to_string(getpid()));
  fs::create_directories(dir / "PAK");
  std::ofstream(dir / "PAK" / "Logo.PAK") << "x";
  platform::setDataDirectory(dir.c_str());
  // Both the directory and the file differ in case from what is on disk, and the separator is the
  // DOS one.
  FILE* f = platform::openDataFile("pak\\LOGO.pak", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(platform::openDataFile("pak\\missing.pak", "rb"), nullptr);
  platform::setDataDirectory(".");
  fs::remove_all(dir);
}

TEST(GamePort, CalibrationFindsADelayWithTheCentreBelow125) {
  platform::StickInput stick{true, 0, 0, false};
  int delay = 1;
  platform::GamePortReading r{};
  // Takes the shortest delay that brings both centred axes under 125; longer delays are not tried.
  for (; delay < 100; ++delay) {
    r = platform::sampleGamePort(stick, uint16_t(delay));
    if (r.axis[0] < 125 && r.axis[1] < 125) break;
  }
  ASSERT_LT(delay, 100);
  EXPECT_GE(r.axis[0] / 5, 1);         // a usable dead zone
  EXPECT_EQ(r.portByte & 0xF0, 0xF0);  // no button pressed
  // Full deflection reads beyond the dead zone on both sides.
  int centre = r.axis[0], dead = centre / 5;
  stick.x = 1;
  EXPECT_GT(platform::sampleGamePort(stick, uint16_t(delay)).axis[0], centre + dead);
  stick.x = -1;
  EXPECT_LT(platform::sampleGamePort(stick, uint16_t(delay)).axis[0], centre - dead);
  stick.fire = true;
  // Button bits are active low: pressing fire clears 0x10.
  EXPECT_EQ(platform::sampleGamePort(stick, uint16_t(delay)).portByte & 0x10, 0);
}

// Without a stick the count stays at its ceiling of 255 even at the longest delay here, so a
// search like the one above would run to its limit.
TEST(GamePort, NoJoystickNeverAnswers) {
  platform::StickInput none{false, 0, 0, false};
  for (uint16_t delay : {1, 50, 65534}) {
    auto r = platform::sampleGamePort(none, delay);
    EXPECT_EQ(r.axis[0], 255);
    EXPECT_EQ(r.axis[1], 255);
  }
}

}  // namespace

namespace {
TEST_F(MachineTest, ConsoleBelowTheLastRowScrollsInsteadOfWritingPastTheScreen) {
  platform::setVideoMode(4);
  platform::setCursor(25, 0);
  platform::consoleWrite("Z");
  EXPECT_EQ(platform::cursorRow(), 24);
  EXPECT_EQ(platform::cursorColumn(), 1);
  platform::setCursor(25, 3);
  platform::consoleWrite("\n");
  EXPECT_EQ(platform::cursorRow(), 24);
}
}  // namespace

namespace {

// Line input never writes past the buffer it is given, however small.
TEST_F(MachineTest, LineInputStaysInsideTinyBuffers) {
  platform::setVideoMode(4);
  for (const char* k : {"a", "b", "enter"}) platform::headless::pressKey(k);
  // The '#' guards the byte after a one-byte buffer, which has room for the terminator alone.
  char one[2] = {'x', '#'};
  platform::consoleReadLine(one, 1);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(one[1], '#');
  for (const char* k : {"a", "enter"}) platform::headless::pressKey(k);
  char none[1] = {'#'};
  // With size 0 not even a terminator may be stored.
  platform::consoleReadLine(none, 0);
  EXPECT_EQ(none[0], '#');
}

TEST(DataFiles, PathOfNoRoomWritesNothing) {
  char out[1] = {'#'};
  for (int capacity : {0, -1}) {
    platform::dataFilePath("pak\\scores.dat", out, capacity);
    EXPECT_EQ(out[0], '#') << capacity;
  }
  char small[4];
  platform::dataFilePath("pak\\scores.dat", small, sizeof small);
  EXPECT_EQ(std::strlen(small), 3u);  // cut, still terminated
}

// A back end whose clock moves only when told, recording the sleeps asked for.
struct PacedClock {
  uint64_t now = 0;
  std::vector<uint64_t> sleepsUntil;  // nextDue of each pump that may sleep
};
PacedClock pacedClock;

// The reset follows the change of back end so that the machine starts from the new clock's zero.
void usePacedClock() {
  pacedClock = PacedClock{};
  platform::Backend b = platform::nullBackend();
  b.now = [] { return pacedClock.now; };
  b.pumpEvents = [](uint64_t nextDue, bool, bool mayWait) {
    // Pumps that may not wait leave the clock alone and go unrecorded, so the list's length counts
    // sleeps.
    if (!mayWait) return;
    pacedClock.sleepsUntil.push_back(nextDue);
    pacedClock.now += 700;  // a sleep that overshoots a due time 500 clocks away
  };
  platform::setBackend(b);
  platform::resetMachine();
}

TEST_F(MachineTest, PumpUntilNeverSleepsPastItsDueTimeAndRunsNoPumpOnceItHasPassed) {
  usePacedClock();
  // A period of 0 stands for the full 65,536 clocks.
  platform::setTimerInterrupt(0, [] {});  // the next interrupt is far off
  platform::pumpUntil(500);
  ASSERT_EQ(pacedClock.sleepsUntil.size(), 1u);
  EXPECT_EQ(pacedClock.sleepsUntil[0], 500u);  // not the timer's 65,536
  EXPECT_EQ(pacedClock.now, 700u);
  // Late already: no pump, so the next due time makes the overshoot up.
  platform::pumpUntil(600);
  EXPECT_EQ(pacedClock.sleepsUntil.size(), 1u);
  platform::pumpUntil(1000);
  ASSERT_EQ(pacedClock.sleepsUntil.size(), 2u);
  EXPECT_EQ(pacedClock.sleepsUntil[1], 1000u);
  // An interrupt due first still bounds the sleep.
  platform::setTimerInterrupt(100, [] {});
  platform::pumpUntil(5000);
  // The clock stood at 1400 after the second sleep. Reaching 5000 takes several more sleeps of
  // 700, so only the first of them is checked.
  EXPECT_EQ(pacedClock.sleepsUntil[2], 1400u + 100u);
  platform::setTimerInterrupt(0, nullptr);
  platform::headless::startForTests();
}

}  // namespace
