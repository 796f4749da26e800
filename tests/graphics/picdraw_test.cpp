#include <unistd.h>

#include <cstring>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace graphics_test;

class PictureTest : public GraphicsTest {
 protected:
  // Writes pak/<name>, loads it into picdraw.pictureBuffer and shows it.
  void show(const PictureHeader& header, const Bytes& data, const std::string& name = "test.pak") {
    writeFile(name, pictureFile(header, data));
    loadPicture(picdraw.pictureBuffer, ("pak\\" + name).c_str(), kPictureBufferSize);
    showPicture(picdraw.pictureBuffer);
  }
};

// The stdout reports of the loader, seen by death tests that watch stderr.
void stdoutToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

TEST(ScreenAddress, OddLinesLieInTheSecondBank) {
  struct Case {
    int line, byteColumn, screen, pictureBuffer;
  } cases[] = {{0, 0, 0, 0},
               {1, 0, 8192, 8000},
               {2, 0, 80, 80},
               {3, 5, 8192 + 80 + 5, 8000 + 80 + 5},
               {198, 79, 99 * 80 + 79, 99 * 80 + 79},
               {199, 79, 8192 + 99 * 80 + 79, 8000 + 99 * 80 + 79}};
  for (auto c : cases) {
    EXPECT_EQ(screenOffset(c.line, c.byteColumn), c.screen) << c.line;
    EXPECT_EQ(bankedOffset(c.line, c.byteColumn, kPictureBufferSize / 2), c.pictureBuffer) << c.line;
  }
}

TEST_F(PictureTest, RunLengthBoundaryCounts) {
  // Area: two even and two odd lines of 80 bytes. A run of 128 crosses a line end.
  PictureHeader header;
  header.last = 160;
  Bytes literal128 = {0x7F};
  for (int i = 0; i < 128; ++i) literal128.push_back(uint8_t(i + 1));
  struct Case {
    const char* what;
    Bytes data;
    Bytes expected;  // the stream of bytes output, from offset 0
  } cases[] = {
      {"count 0x00: one literal byte", {0x00, 0x9C}, {0x9C}},
      {"count 0x7F: 128 literal bytes", literal128, Bytes(literal128.begin() + 1, literal128.end())},
      {"count 0x80: one repeated byte", {0x80, 0x3D}, {0x3D}},
      {"count 0xFF: 128 repeated bytes", {0xFF, 0x3D}, Bytes(128, 0x3D)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetForTests();
    clearScreen(0xEE);
    show(header, c.data);
    for (int i = 0; i < int(c.expected.size()); ++i) {
      int offset = i < 80 ? i : 80 + (i - 80);  // line 0, then line 2 (bank line 1)
      ASSERT_EQ(platform::screen[offset], c.expected[i]) << "byte " << i;
    }
    EXPECT_EQ(platform::screen[c.expected.size()], 0xEE) << "nothing past the run";
    EXPECT_EQ(platform::screen[8192], 0xEE);
  }
}

TEST_F(PictureTest, RunContinuesFromLastEvenLineIntoFirstOddLineThenTheFullAreaDropsTheRest) {
  // Four bytes wide, two lines per bank: even lines at 0 and 80, odd at 8192 and 8272.
  PictureHeader header;
  header.width = 4;
  header.last = 160;
  clearScreen(0xEE);
  show(header, {0x89, 0x11,                // 10 bytes: both even lines, then two odd bytes
                0x01, 0x21, 0x22,          // the rest of the first odd line
                0x83, 0x33,                // the second odd line: the area is now full
                0x85, 0x44, 0x00, 0x55});  // dropped
  Bytes expected = screenBytes();
  std::fill(expected.begin(), expected.end(), 0xEE);
  for (int i : {0, 1, 2, 3, 80, 81, 82, 83, 8192, 8193}) expected[i] = 0x11;
  expected[8194] = 0x21;
  expected[8195] = 0x22;
  for (int i : {8272, 8273, 8274, 8275}) expected[i] = 0x33;
  EXPECT_EQ(screenBytes(), expected);
}

TEST_F(PictureTest, PartialPictureChangesOnlyItsRectangle) {
  fillScreenPattern(7);
  Bytes before = screenBytes();
  // Screen lines 20-25, bytes 5-7.
  PictureHeader header;
  header.start = 10 * 80 + 5;
  header.width = 3;
  header.last = 13 * 80;
  header.background = 0x19;
  header.palette = 0;
  show(header, {0x91, 0xC3});
  Bytes expected = before;
  for (int line = 20; line <= 25; ++line)
    for (int column = 5; column <= 7; ++column) expected[screenOffset(line, column)] = 0xC3;
  EXPECT_EQ(screenBytes(), expected);
  EXPECT_EQ(platform::background(), 0x19);
  EXPECT_EQ(platform::palette(), 0);
}

TEST_F(PictureTest, FullScreenPictureEndingWithTheAreaDrawsEveryByteAndLeavesTheGaps) {
  fillScreenPattern(3);
  Bytes before = screenBytes();
  Bytes data;
  for (int run = 0; run < 125; ++run) data.insert(data.end(), {0xFF, uint8_t(run)});
  show(PictureHeader{}, data);
  for (int i = 0; i < 16000; ++i) {
    int offset = i < 8000 ? i : 8192 + i - 8000;
    ASSERT_EQ(platform::screen[offset], uint8_t(i / 128)) << i;
  }
  for (int gap = 8000; gap < 8192; ++gap) {
    ASSERT_EQ(platform::screen[gap], before[gap]);
    ASSERT_EQ(platform::screen[gap + 8192], before[gap + 8192]);
  }
}

TEST_F(PictureTest, WidePictureDoublesEveryPixel) {
  PictureHeader header;
  header.wide = 1;
  header.width = 4;
  header.last = 80;
  // Pixels 1,2,3,0 and 3,0,0,2 on line 0; 0,0,0,1 and 2,2,2,2 on line 1.
  show(header, {0x03, 0x6C, 0xC2, 0x01, 0xAA});
  EXPECT_EQ(platform::screen[0], 0x5A);  // 1 1 2 2
  EXPECT_EQ(platform::screen[1], 0xF0);  // 3 3 0 0
  EXPECT_EQ(platform::screen[2], 0xF0);  // 3 3 0 0
  EXPECT_EQ(platform::screen[3], 0x0A);  // 0 0 2 2
  EXPECT_EQ(platform::screen[8192], 0x00);
  EXPECT_EQ(platform::screen[8193], 0x05);
  EXPECT_EQ(platform::screen[8194], 0xAA);
  EXPECT_EQ(platform::screen[8195], 0xAA);
  EXPECT_EQ(platform::screen[4], 0x00);
}

TEST_F(PictureTest, WidePictureWithOddWidthRunsOneBytePastEachLine) {
  PictureHeader header;
  header.wide = 1;
  header.width = 3;
  header.last = 160;
  clearScreen(0xEE);
  show(header, {0x82, 0xFF});  // three stored bytes of colour 3
  Bytes expected(platform::kScreenBytes, 0xEE);
  for (int i : {0, 1, 2, 3, 81, 82}) expected[i] = 0xFF;
  EXPECT_EQ(screenBytes(), expected);
}

TEST_F(PictureTest, EndMarkStopsAtTheFirstCountByteAtOrPastIt) {
  // Count bytes at picture offsets 16 and 18; the file is 27 bytes long.
  const Bytes data = {0x80, 0x11, 0x80, 0x22};
  struct Case {
    int endMark;
    uint8_t second;
  } cases[] = {{26, 0xEE}, {27, 0x22}};
  for (auto c : cases) {
    SCOPED_TRACE(c.endMark);
    resetForTests();
    clearScreen(0xEE);
    PictureHeader header;
    header.endMark = c.endMark;
    show(header, data);
    EXPECT_EQ(platform::screen[0], 0x11);
    EXPECT_EQ(platform::screen[1], c.second);
  }
}

TEST_F(PictureTest, EndMarkBelowEightWrapsAndDecodesUntilTheAreaIsFull) {
  Bytes picture(kPictureBufferSize, 0);
  PictureHeader header;
  header.width = 2;
  header.last = 80;
  struct Case {
    int endMark;
    uint8_t expected;
  } cases[] = {{4, 0x00}, {24, 0xEE}};
  for (auto c : cases) {
    SCOPED_TRACE(c.endMark);
    header.endMark = c.endMark;
    Bytes file = pictureFile(header, {});
    std::copy(file.begin() + 7, file.end(), picture.begin());
    clearScreen(0xEE);
    showPicture(picture.data(), int(picture.size()));
    // Zero count bytes are one-byte literal runs of 0: the area fills with 0.
    EXPECT_EQ(platform::screen[0], c.expected);
    EXPECT_EQ(platform::screen[8193], c.expected);
    EXPECT_EQ(platform::screen[2], 0xEE);
    EXPECT_EQ(platform::screen[80], 0xEE);
  }
}

// Every byte of the screen is either what was there or one the picture holds.
bool screenHoldsOnly(uint8_t before, uint8_t drawn) {
  for (uint8_t b : platform::screen) {
    if (b != before && b != drawn) return false;
  }
  return true;
}

TEST_F(PictureTest, DecoderStaysInsideItsBuffersWhateverTheHeader) {
  // Headers that point the area past screen memory or make the stream run off
  // the end of the buffer. Screen memory has guard bytes on both sides; the
  // picture is followed by guard bytes that would draw 0x3C (0x0F 0xF0 wide)
  // if the decoder read them.
  // Repeat runs of 128 bytes (count 0xFF) fill the area fast; one-byte literals
  // (count 0x00) run to the end of the buffer before the area is full.
  struct Case {
    int start, last, width, wide;
    uint8_t count;
  } cases[] = {{16380, 65535, 80, 0, 0xFF},    {8190, 8000, 200, 1, 0xFF},  {0, 65535, 0, 0, 0xFF},
               {65535, 65535, 32767, 1, 0xFF}, {0, 60000, 0xFFF0, 0, 0xFF}, {0, 65535, 80, 0, 0x00},
               {0, 65535, 80, 1, 0x00}};
  constexpr uint8_t kGuard = 0x3C;  // as a count: a literal run of 61 bytes
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.width << " " << int(c.count));
    Bytes picture(kPictureBufferSize + 256, kGuard);
    for (int i = 0; i < kPictureBufferSize; i += 2) {
      picture[i] = c.count;  // runs of 0xFF to the very end
      picture[i + 1] = 0xFF;
    }
    PictureHeader header;
    header.start = c.start;
    header.last = c.last;
    header.width = c.width;
    header.wide = c.wide;
    header.endMark = 0;
    Bytes file = pictureFile(header, {});
    std::copy(file.begin() + 7, file.end(), picture.begin());
    clearScreen(0xEE);
    showPicture(picture.data(), kPictureBufferSize);
    EXPECT_TRUE(platform::screenGuardsIntact());
    EXPECT_TRUE(screenHoldsOnly(0xEE, 0xFF));
  }
  // Literal runs to the very end of the picture buffer itself.
  std::memset(picdraw.pictureBuffer, 0x7F, sizeof picdraw.pictureBuffer);
  picdraw.pictureBuffer[0] = 0;
  picdraw.pictureBuffer[1] = 0;
  PictureHeader whole;
  Bytes file = pictureFile(whole, {});
  std::copy(file.begin() + 7 + 2, file.end(), picdraw.pictureBuffer + 2);  // the area: the whole screen
  clearScreen(0xEE);
  showPicture(picdraw.pictureBuffer);
  EXPECT_TRUE(platform::screenGuardsIntact());
  EXPECT_TRUE(screenHoldsOnly(0xEE, 0x7F));
  EXPECT_EQ(platform::screen[0], 0x7F);
}

TEST_F(PictureTest, LoaderStoresTheEndOfFileByteAfterTheData) {
  std::memset(picdraw.pictureBuffer, 0x00, sizeof picdraw.pictureBuffer);
  Bytes file = pictureFile(PictureHeader{}, {0x80, 0x12});
  writeFile("x.pak", file);
  loadPicture(picdraw.pictureBuffer, "pak\\x.pak", kPictureBufferSize);
  EXPECT_TRUE(std::equal(file.begin() + 7, file.end(), picdraw.pictureBuffer));
  EXPECT_EQ(picdraw.pictureBuffer[file.size() - 7], 0xFF);
  EXPECT_EQ(picdraw.pictureBuffer[file.size() - 6], 0x00);
}

// One byte more is a damaged file (the read error's report), not a fault of
// the program (an assertion).
TEST_F(PictureTest, FileOfCapacityPlusFiveBytesLoadsAndOneMoreIsDamaged) {
  Bytes data(16005 - 23, 0x00);
  writeFile("fits.pak", pictureFile(PictureHeader{}, data));
  data.push_back(0);
  writeFile("over.pak", pictureFile(PictureHeader{}, data));
  loadPicture(picdraw.pictureBuffer, "pak\\fits.pak", kPictureBufferSize);
  EXPECT_EQ(picdraw.pictureBuffer[15998], 0xFF);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        loadPicture(picdraw.pictureBuffer, "pak\\over.pak", kPictureBufferSize);
      },
      ::testing::ExitedWithCode(1), "^error reading file: pak\\\\over\\.pak\n:$");
}

TEST_F(PictureTest, CacheReadsAFileOnceForNamesThatDifferOnlyInCase) {
  writeFile("Cased.pak", pictureFile(PictureHeader{}, {0x80, 0x12}));
  loadPicture(picdraw.pictureBuffer, "pak\\CASED.PAK", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(platform::screen[0], 0x12);
  // A changed file on disk is not read again: the cache answers.
  writeFile("Cased.pak", pictureFile(PictureHeader{}, {0x80, 0x34}));
  for (const char* name : {"pak\\cased.pak", ".\\PAK\\Cased.Pak", "pak\\CASED.PAK"}) {
    SCOPED_TRACE(name);
    std::memset(picdraw.pictureBuffer, 0, sizeof picdraw.pictureBuffer);
    loadPicture(picdraw.pictureBuffer, name, kPictureBufferSize);
    showPicture(picdraw.pictureBuffer);
    EXPECT_EQ(platform::screen[0], 0x12);
  }
  EXPECT_EQ(picdraw.cacheCount, 1);
}

TEST_F(PictureTest, LeadingDotNameIsOpenedAndReportedWithoutItsFirstTwoCharacters) {
  writeFile("sea.pak", pictureFile(PictureHeader{}, {0x80, 0x56}));
  loadPicture(picdraw.pictureBuffer, ".\\pak\\sea.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(platform::screen[0], 0x56);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        loadPicture(picdraw.pictureBuffer, ".\\pak\\BLDSUNK.pak", kPictureBufferSize);
      },
      ::testing::ExitedWithCode(1), "^unable to open file: pak\\\\BLDSUNK\\.pak\n$");
}

TEST_F(PictureTest, DamagedFilesEndWithTheReadErrorReport) {
  writeFile("short.pak", Bytes(20, 0x00));  // the header is cut off
  PictureHeader header;
  header.endMark = 40;  // says 40 bytes, the file has 27
  writeFile("cut.pak", pictureFile(header, {0x80, 0x11, 0x80, 0x22}));
  std::filesystem::create_directories(dataDir() / "pak" / "dir.pak");  // opens, but every read fails
  struct Case {
    const char* path;
    const char* report;
  } cases[] = {
      {"pak\\short.pak", "^error reading file: pak\\\\short\\.pak\n:$"},
      {"pak\\cut.pak", "^error reading file: pak\\\\cut\\.pak\n:$"},
      {"pak\\dir.pak", "^error reading file: pak\\\\dir\\.pak\n:$"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EXIT(
        {
          stdoutToStderr();
          loadPicture(picdraw.pictureBuffer, c.path, kPictureBufferSize);
        },
        ::testing::ExitedWithCode(1), c.report);
  }
}

TEST_F(PictureTest, NameOfThirtyCharactersCannotBeCached) {
  std::string name(26, 'n');  // "pak\" + 26 = 30 characters
  writeFile(name, pictureFile(PictureHeader{}, {0x80, 0x11}));
  std::string shorter(25, 'n');
  writeFile(shorter, pictureFile(PictureHeader{}, {0x80, 0x11}));
  loadPicture(picdraw.pictureBuffer, ("pak\\" + shorter).c_str(), kPictureBufferSize);
  EXPECT_EQ(picdraw.cacheCount, 1);
  EXPECT_EXIT(loadPicture(picdraw.pictureBuffer, ("pak\\" + name).c_str(), kPictureBufferSize),
              ::testing::ExitedWithCode(1), "Assertion failed: file picdraw, line");
}

TEST_F(PictureTest, SwapScreenSavesAndRestoresEveryByte) {
  fillScreenPattern(11);
  Bytes before = screenBytes();
  swapScreen();
  clearScreen(0x55);
  swapScreen();
  EXPECT_EQ(screenBytes(), before);
  // Restoring keeps the copy: a later save/restore pair works the same way.
  clearScreen(0x00);
  swapScreen();
  swapScreen();
  EXPECT_EQ(screenBytes(), Bytes(platform::kScreenBytes, 0x00));
}

TEST_F(PictureTest, BandScrollMovesTwoBytesAWayAndBackLosingOnlyTheFirstTwo) {
  fillScreenPattern(5);
  Bytes before = screenBytes();
  scrollBandLeft();
  for (int bank : {0, 8192}) {
    EXPECT_EQ(platform::screen[bank + 4400], before[bank + 4402]);
    EXPECT_EQ(platform::screen[bank + 4478], before[bank + 4480]);  // from the next line's left edge
    EXPECT_EQ(platform::screen[bank + 6637], before[bank + 6639]);
    EXPECT_EQ(platform::screen[bank + 6638], before[bank + 6638]);
    EXPECT_EQ(platform::screen[bank + 6639], before[bank + 6639]);
  }
  scrollBandRight();
  Bytes expected = before;
  for (int bank : {0, 8192}) {
    expected[bank + 4400] = before[bank + 4402];
    expected[bank + 4401] = before[bank + 4403];
  }
  EXPECT_EQ(screenBytes(), expected);
}

}  // namespace
