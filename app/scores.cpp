// The score screen: a won voyage whose gold beats an entry of the top ten takes
// the captain's name, the table goes to disk, and the table is shown under the
// picture of the ending.
#include "app/scores.h"

#include <cstdio>
#include <cstring>

#include "core/reset.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"

namespace {

constexpr const char* kScoreFile = "pak\\scores.dat";
constexpr int kGoldOffset = kTopTenEntries * kNameField;
constexpr int16_t kTableRow = 11;
constexpr int16_t kNameRow = 12;
constexpr int16_t kPromptRow = 12;  // the empty row between the heading and the titles
constexpr int16_t kPromptColumn = 8;
constexpr int kLineCapacity = 64;

// The table and the prompts are drawn with no box: told here, as drawn.
void drawAndTell(const char* text) {
  drawText(text);
  platform::narrateText(text);
}

int32_t readGold(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void writeGold(int32_t gold, uint8_t* p) {
  uint32_t value = uint32_t(gold);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

void emptyTable(TopTen* table) {
  for (int i = 0; i < kTopTenEntries; ++i) {
    table->topGold[i] = 0;
    table->topName[i][0] = 0;
  }
}

// The first entry the gold beats (an equal one stays above), or -1.
int16_t placeFor(const TopTen& table, int32_t gold) {
  for (int16_t i = 0; i < kTopTenEntries; ++i) {
    if (table.topGold[i] < gold) return i;
  }
  return -1;
}
int16_t placeFor(int32_t gold) { return placeFor(scores.topTen, gold); }

// Entries slot to 8 move down one; the old tenth is lost.
void openSlot(TopTen& t, int16_t slot) {
  for (int i = kTopTenEntries - 1; i > slot; --i) {
    t.topGold[i] = t.topGold[i - 1];
    std::memcpy(t.topName[i], t.topName[i - 1], kNameField);
  }
}
void openSlot(int16_t slot) { openSlot(scores.topTen, slot); }

// The whole table as the file holds it now; false for no file or a short one.
bool readTable(TopTen* table) {
  uint8_t bytes[kScoreFileBytes];
  bool whole = false;
  if (FILE* file = platform::openDataFile(kScoreFile, "rb")) {
    whole = std::fread(bytes, kScoreFileBytes, 1, file) == 1;
    std::fclose(file);
  }
  if (whole) decodeTopTen(bytes, table);
  return whole;
}

// Another game may have saved its entry since this one read the table: the
// entry goes into the table as the file holds it now, by the same rule, with
// the file locked from that read to the write, so that both entries stay. The
// merged table is the one shown. Without a whole table on disk the table in
// memory, which holds the entry already, is written as it is.
void saveEntry(int16_t slot) {
  bool locked = platform::lockDataFile(kScoreFile);
  TopTen onDisk;
  if (readTable(&onDisk)) {
    int16_t place = placeFor(onDisk, scores.topTen.topGold[slot]);
    if (place != -1) {
      openSlot(onDisk, place);
      std::memcpy(onDisk.topName[place], scores.topTen.topName[slot], kNameField);
      onDisk.topGold[place] = scores.topTen.topGold[slot];
    }
    scores.topTen = onDisk;
  }
  saveScores();
  if (locked) platform::unlockDataFile();
}

void enterName(int16_t slot) {
  showDialog<Dialog::enterName>();
  setTextCursor(kNameRow, 0);
  while (platform::dosKeyWaiting()) platform::dosReadKey();  // keys pressed before the question
  clearScreen(0);
  setTextCursor(kNameRow, 0);
  drawAndTell("What are ye called?");
  char line[kNameEntryLongest + 1];
  platform::consoleReadLine(line, sizeof line);
  char* name = scores.topTen.topName[slot];
  std::strncpy(name, line, kNameLongest);  // fills the rest of the field with zeros
  name[kNameField - 1] = 0;
  scores.topTen.topGold[slot] = voyage.gold;
  saveEntry(slot);
}

// A name as it may be shown: at most its 17 characters, and a line break from a
// file made elsewhere does not push the rows below out of place.
void shownName(const char* field, char out[kNameField]) {
  size_t length = strnlen(field, kNameLongest);
  for (size_t i = 0; i < length; ++i) out[i] = field[i] == '\n' ? ' ' : field[i];
  out[length] = 0;
}

}  // namespace

ScoreState scores = {};

namespace {
[[maybe_unused]] const bool registered = registerReset([] { scores = ScoreState{}; });
}  // namespace

void encodeTopTen(const TopTen& table, uint8_t bytes[kScoreFileBytes]) {
  std::memcpy(bytes, table.topName, kGoldOffset);
  for (int i = 0; i < kTopTenEntries; ++i) writeGold(table.topGold[i], bytes + kGoldOffset + 4 * i);
}

void decodeTopTen(const uint8_t bytes[kScoreFileBytes], TopTen* table) {
  std::memcpy(table->topName, bytes, kGoldOffset);
  // A field filled to its end without a zero (a file made elsewhere) is cut to
  // 17 characters, so that no name runs into the next; any other field keeps
  // every byte.
  for (int i = 0; i < kTopTenEntries; ++i) {
    char* name = table->topName[i];
    if (!std::memchr(name, 0, kNameField)) name[kNameField - 1] = 0;
  }
  for (int i = 0; i < kTopTenEntries; ++i) table->topGold[i] = readGold(bytes + kGoldOffset + 4 * i);
}

void loadScores() {
  if (scores.scoresLoaded) return;
  scores.scoresLoaded = 1;
  if (!readTable(&scores.topTen)) emptyTable(&scores.topTen);  // no file, or a short one
}

void saveScores() {
  uint8_t bytes[kScoreFileBytes];
  encodeTopTen(scores.topTen, bytes);
  if (!platform::replaceDataFile(kScoreFile, bytes, sizeof bytes)) {
    showDialog<Dialog::scoreWriteFailed>(kScoreFile);
  }
}

void drawTopTen() {
  hidePointer();
  setTextCursor(kTableRow, 0);
  char line[kLineCapacity];
  std::snprintf(line, sizeof line, "         %c  Top Ten Players %c \n", 1, 1);
  drawAndTell(line);
  drawAndTell("Rank         Gold    Name\n");
  for (int i = 0; i < kTopTenEntries; ++i) {
    char name[kNameField];
    shownName(scores.topTen.topName[i], name);
    std::snprintf(line, sizeof line, "%2i) %7s %6ld %s", i + 1, scoreTitle(i), long(scores.topTen.topGold[i]), name);
    drawAndTell(line);
  }
}

void showScores() {
  hidePointer();
  loadScores();
  if (voyage.gameStatus != won) {
    clearScreen(0);
    setTextCursor(1, 0);
    drawAndTell("To bad you didn't make the top ten!");
  } else {
    int16_t slot = placeFor(voyage.gold);
    if (slot != -1) {
      openSlot(slot);
      enterName(slot);
    }
    clearScreen(0);
    loadPicture(picdraw.pictureBuffer, voyage.ransomSunk == 1 ? "pak\\shipsink.pak" : "pak\\noship.pak",
                kPictureBufferSize);
    showPicture(picdraw.pictureBuffer);
  }
  drawTopTen();
  // The table fills rows 11 to 24: the prompt goes on its empty row 12 rather
  // than over the tenth entry.
  setTextCursor(kPromptRow, kPromptColumn);
  hitAKey();
}
