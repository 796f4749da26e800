// The fast font and text drawing at the text cursor.
#include "graphics/fastfont.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/reset.h"
#include "graphics/screen.h"
#include "platform/fatal.h"
#include "platform/platform.h"

static constexpr const char* kSourceName = "fastfont";

FastfontState fastfont;

namespace {

constexpr const char* kFastFontFile = "pak\\fastfont.fnt";
constexpr int kGlyphBytes = 16;
constexpr int kRows = 25;
constexpr int kColumns = 40;

[[maybe_unused]] const bool registered = registerReset([] { fastfont = FastfontState{}; });

void loadFastFont() {
  FILE* file = platform::openDataFile(kFastFontFile, "rb");
  if (!file) {
    platform::dataFileNotOpened(kFastFontFile);
    GAME_BUGOUT();
  }
  // A refused file ends the program; where that end unwinds (inside the tests)
  // the file is closed with it.
  struct Closer {
    FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{file};
  errno = 0;
  if (std::fread(fastfont.fastFont, kFastFontBytes, 1, file) != 1) {
    platform::dataFileCutShort(file, kFastFontFile, "the fast font's 4096 bytes");
    GAME_BUGOUT();
  }
  fastfont.fastFontLoaded = true;
}

}  // namespace

void setTextCursor(int16_t row, int16_t column) { platform::setCursor(row, column); }

void getTextCursor(int16_t* row, int16_t* column) {
  *row = int16_t(platform::cursorRow());
  *column = int16_t(platform::cursorColumn());
}

void drawFastGlyph(uint8_t code, int16_t row, int16_t column) {
  if (!fastfont.fastFontLoaded) loadFastFont();
  // Callers keep text on the 40 x 25 grid; a cell off it is not drawn.
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
  const uint8_t* glyph = fastfont.fastFont + code * kGlyphBytes;
  for (int r = 0; r < 8; ++r) {
    uint8_t* target = platform::screen + screenOffset(8 * row + r, 2 * column);
    target[0] = glyph[2 * r];
    target[1] = glyph[2 * r + 1];
  }
}

void drawText(const char* text) {
  int16_t row, column;
  getTextCursor(&row, &column);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      column = 0;
      ++row;
      setTextCursor(row, column);
    } else {
      drawFastGlyph(uint8_t(*p), row, column);
      ++column;
    }
  }
  setTextCursor(row >= 24 ? row : int16_t(row + 1), 0);
}
