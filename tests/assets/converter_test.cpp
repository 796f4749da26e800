// The converter end to end: small sources in a scratch directory become data
// files that the game's own loaders read back as drawn.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/assets_fixture.h"
#include "tests/support/paths.h"

namespace assets_test {
namespace {

// A printf format: svg() fills in the width and height. With crispEdges, rectangle edges are not
// blended, so a drawn colour stays an exact palette colour.
const char* kSvgHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" shape-rendering=\"crispEdges\">";

// A test writes its sources into src, runs the converter over a description there, then reads the
// result back from the output directory, through the game's loaders or as raw bytes.
class AssetsConverter : public AssetsTest {
 protected:
  // The process id keeps test processes running at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("kestrel_pakconv_" + std::to_string(getpid()));
  void SetUp() override {
    AssetsTest::SetUp();
    // Tests in one process share this path, so each starts by clearing it; a path that does not
    // exist is no error here.
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    // The loaders look where convert() writes by default, so a test can load its output by its pak
    // name.
    platform::setDataDirectory((dir / "out").c_str());
  }
  void TearDown() override {
    AssetsTest::TearDown();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // converter starts.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / "src" / name) << text; }
  std::string svg(int width, int height, const std::string& body) {
    char head[200];
    std::snprintf(head, sizeof head, kSvgHead, width, height);
    return head + body + "</svg>\n";
  }
  // Runs the converter; returns its exit status, its messages in *messages.
  int convert(const std::string& command, const std::string& description, const std::string& outDir = "out",
              std::string* messages = nullptr) {
    fs::path pakconv = testpaths::buildDirectory() / "tools" / "pakconv";
    std::string log = (dir / "log.txt").string();
    // Standard output goes to the log first and standard error then follows it, so the log holds
    // both. Each run overwrites the log of the one before.
    std::string line = pakconv.string() + " " + command + " " + (dir / "src" / description).string() + " --out " +
                       (dir / outDir).string() + " --font " + testpaths::pakFile("fastfont.fnt").string() + " >" + log +
                       " 2>&1";
    int status = std::system(line.c_str());
    if (messages) {
      std::ifstream in(log);
      messages->assign(std::istreambuf_iterator<char>(in), {});
    }
    // An end other than a normal exit gives -1, which matches neither the 0 nor the 1 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(AssetsConverter, AWidePictureInAPartOfTheScreenShowsAsDrawnThroughTheGame) {
  // Stored pixels in columns of colours 1, 2, 3, 0 repeating; every stored pixel
  // shows as two on the screen. Lines 20-79, byte columns 8-47.
  std::string body = "<rect width=\"160\" height=\"200\" fill=\"#000000\"/>";
  for (int x = 0; x < 160; ++x) {
    static const char* colours[4] = {"#00AA00", "#AA0000", "#AA5500", "#000000"};
    body += "<rect x=\"" + std::to_string(x) + "\" width=\"1\" height=\"200\" fill=\"" + colours[x % 4] + "\"/>";
  }
  write("stripes.svg", svg(160, 200, body));
  write("stripes.pic",
        "output pak/stripes.pak\nsource stripes.svg\npalette 0\nbackground 0\nwide 1\narea 20 8 40 60\n");
  // Stops the test here on failure, as the lines below need the converted file.
  ASSERT_EQ(convert("picture", "stripes.pic"), 0);

  // 0x1B holds the pixels 0, 1, 2, 3, so a byte outside the area that the picture overwrites would
  // show.
  std::memset(platform::screen, 0x1B, sizeof platform::screen);
  loadPicture(picdraw.pictureBuffer, "pak\\stripes.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  EXPECT_EQ(platform::palette(), 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Four pixels to a byte: byte column 8 starts at x = 32, and 40 bytes on the area ends
      // before x = 192.
      bool inside = y >= 20 && y < 80 && x >= 32 && x < 192;
      // Inside, x = 32 is stored pixel 16, 16 % 4 = 0, so colour 1; x = 38 is stored pixel 19, so
      // colour 0. Outside, x & 3 = 2 shifts 0x1B right by 2 and leaves 2.
      int expected = inside ? (x / 2 % 4 + 1) % 4 : (0x1B >> (6 - 2 * (x & 3))) & 3;
      ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(AssetsConverter, StampedTextIsTheFastFontInItsColour) {
  write("plain.svg", svg(320, 200, "<rect width=\"320\" height=\"200\" fill=\"#0000AA\"/>"));
  write("label.pic", "output pak/label.pak\nsource plain.svg\npalette 1\nbackground 1\ntext 40 10 2 \"K#\"\n");
  ASSERT_EQ(convert("picture", "label.pic"), 0);
  loadPicture(picdraw.pictureBuffer, "pak\\label.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  // Keeps a copy of the stamped pixels, because the reference text is drawn on the same screen.
  // Byte column 10 is x = 40, and two characters take 16 pixels.
  uint8_t letters[16 * 8];
  for (int y = 40; y < 48; ++y) {
    for (int x = 40; x < 56; ++x) letters[(y - 40) * 16 + x - 40] = uint8_t(pixel(x, y));
  }
  // The same two characters drawn by the game's fast font, in its ink colour.
  platform::setDataDirectory(testpaths::buildDirectory().c_str());
  clearScreen(0);
  setTextCursor(0, 0);
  drawText("K#");
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Compares shape and colour together: ink of any colour in the reference must be 2 in the
      // picture, and paper must show the picture's background, 0.
      ASSERT_EQ(letters[y * 16 + x], pixel(x, y) ? 2 : 0) << x << "," << y;
    }
  }
}

TEST_F(AssetsConverter, SameSourcesGiveTheSameBytesAndEvenAreasPackSmall) {
  write("calm.svg", svg(320, 200,
                        "<rect width=\"320\" height=\"200\" fill=\"#AAAAAA\"/>"
                        "<rect y=\"100\" width=\"320\" height=\"100\" fill=\"#00AAAA\"/>"));
  write("calm.pic", "output pak/calm.pak\nsource calm.svg\npalette 1\nbackground 0\nregion r 10 10 20 20\n");
  // Separate output directories keep the second run from overwriting the first.
  ASSERT_EQ(convert("picture", "calm.pic", "a"), 0);
  ASSERT_EQ(convert("picture", "calm.pic", "b"), 0);
  EXPECT_EQ(readBytes(dir / "a" / "pak" / "calm.pak"), readBytes(dir / "b" / "pak" / "calm.pak"));
  EXPECT_EQ(readBytes(dir / "a" / "preview" / "calm.png"), readBytes(dir / "b" / "preview" / "calm.png"));
  // Stored as four stretches of 4,000 equal bytes (grey and cyan lines of each
  // bank): 32 repeat runs each, two bytes a run, after the 23 bytes of prefix
  // and header.
  EXPECT_EQ(fs::file_size(dir / "a" / "pak" / "calm.pak"), 23u + 4 * 32 * 2);
}

// Three colours against four pixels a byte give 0x6D, 0xB6, 0xDB in turn. A line ends on 0xB6 and
// the next starts on 0x6D, so line ends make no run either.
TEST_F(AssetsConverter, APictureTooBusyForTheGamesBufferIsRefusedAndNotWritten) {
  // Pixels 1, 2, 3 repeating: no two neighbouring bytes alike, so nothing packs.
  write("busy.svg", svg(320, 200,
                        "<defs><pattern id=\"p\" width=\"3\" height=\"1\" patternUnits=\"userSpaceOnUse\">"
                        "<rect width=\"1\" height=\"1\" fill=\"#00AAAA\"/><rect x=\"1\" width=\"1\" height=\"1\" "
                        "fill=\"#AA00AA\"/><rect x=\"2\" width=\"1\" height=\"1\" fill=\"#AAAAAA\"/></pattern></defs>"
                        "<rect width=\"320\" height=\"200\" fill=\"url(#p)\"/>"));
  write("busy.pic", "output pak/busy.pak\nsource busy.svg\npalette 1\n");
  std::string messages;
  EXPECT_EQ(convert("picture", "busy.pic", "out", &messages), 1);
  EXPECT_NE(messages.find("the game loads at most 16005"), std::string::npos) << messages;
  EXPECT_FALSE(fs::exists(dir / "out" / "pak" / "busy.pak"));
}

TEST_F(AssetsConverter, ASpriteMaskComesFromTransparencyAndTheGameLoadsIt) {
  // 8 x 4 pixels: the left half drawn in colour 3, the right half transparent.
  write("half.svg", svg(8, 4, "<rect width=\"4\" height=\"4\" fill=\"#AAAAAA\"/>"));
  write("half.spr.txt",
        "output pak/half.spr\nsource half.svg\npalette 1\nwidth 2\nheight 4\nkind masked\nsaveunder 1\n");
  ASSERT_EQ(convert("sprite", "half.spr.txt"), 0);
  Sprite* s = loadSprite("pak\\half.spr");
  // Stops before the mask is read if the sprite did not load as masked, which is kind 0.
  ASSERT_EQ(s->kind, 0);
  EXPECT_EQ(s->saveUnder, 1);
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 4);
  // Two bytes make a row: the even one is the drawn left half, the odd one the transparent right
  // half. Rows are all alike, so their stored order does not matter here.
  for (int i = 0; i < s->size; i += 2) {
    EXPECT_EQ(s->image[i], 0xFF);
    EXPECT_EQ(s->mask[i], 0x00);
    EXPECT_EQ(s->image[i + 1], 0x00);
    EXPECT_EQ(s->mask[i + 1], 0xFF);
  }
  releaseSprite(s);
}

TEST_F(AssetsConverter, BadDescriptionsEndTheConverterWithTheLineAtFault) {
  write("plain.svg", svg(320, 200, "<rect width=\"320\" height=\"200\" fill=\"#000000\"/>"));
  struct Case {
    const char* description;
    const char* message;
  };
  // Three cases have their fault on the third line of the description, hence ":3:". The missing
  // source is matched by its failure text alone.
  for (Case c : {Case{"output pak/x.pak\nsource plain.svg\narea 1 0 80 100\n", ":3: a picture starts on an even line"},
                 Case{"output pak/x.pak\nsource plain.svg\npalette 2\n", ":3: 'palette': 2 is outside 0..1"},
                 Case{"output pak/x.pak\nsource missing.svg\n", "failed on"},
                 Case{"output pak/x.pak\nsource plain.svg\ntext 8 0 3 \"open\n", ":3: unterminated quote"}}) {
    write("bad.pic", c.description);
    std::string messages;
    EXPECT_EQ(convert("picture", "bad.pic", "out", &messages), 1) << c.description;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    // The cases share one output name, so a file left by any of them would fail this check.
    EXPECT_FALSE(fs::exists(dir / "out" / "pak" / "x.pak"));
  }
}

}  // namespace
}  // namespace assets_test
