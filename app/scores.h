// The score screen and the top-ten table of gold, kept in "pak\scores.dat".
#pragma once

#include <cstdint>

constexpr int kTopTenEntries = 10;
constexpr int kNameField = 18;         // bytes of a name in the file
constexpr int kNameLongest = 17;       // characters of a name: the field less its zero
constexpr int kNameEntryLongest = 16;  // characters the name entry takes
constexpr int kScoreFileBytes = 220;   // ten names, then ten gold values

// Entry 0 is the best; an empty entry has gold 0 and an empty name.
struct TopTen {
  char topName[kTopTenEntries][kNameField];  // each ends in a zero
  int32_t topGold[kTopTenEntries];
};

struct ScoreState {
  TopTen topTen = {};
  int16_t scoresLoaded = 0;  // the file is read once per run
};
extern ScoreState scores;

// After every voyage: a won voyage that beats an entry enters the table.
void showScores();
void loadScores();
// Shows dialog 8 when the file could not be replaced; the old file stays whole.
void saveScores();
// The heading on text row 11, the column titles on 13, the entries on 15-24.
void drawTopTen();

// The exact 220 bytes of the file for a table, and the table for them.
void encodeTopTen(const TopTen& table, uint8_t bytes[kScoreFileBytes]);
void decodeTopTen(const uint8_t bytes[kScoreFileBytes], TopTen* table);
