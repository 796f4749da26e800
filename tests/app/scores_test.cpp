// The top-ten table: who enters and where, the name entry, the screen rows, the
// 220-byte file (made here or elsewhere, whole, short or missing, in any letter
// case) and writes that fail without losing the old file.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/world/islands_fixture.h"

namespace {

using namespace islandstest;
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

struct Entry {
  std::string name;  // up to 18 bytes, copied as they are
  int32_t gold;
};

// The file as another program could have made it: the names' bytes as given,
// then the ten gold values, little-endian.
Bytes scoreFileBytes(const std::vector<Entry>& entries, uint8_t fill = 0) {
  Bytes bytes(kScoreFileBytes, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* field = &bytes[i * kNameField];
    std::fill(field, field + kNameField, fill);
    std::memcpy(field, entries[i].name.data(), std::min<size_t>(entries[i].name.size(), kNameField));
    if (entries[i].name.size() < kNameField) field[entries[i].name.size()] = 0;
    uint32_t gold = uint32_t(entries[i].gold);
    for (int b = 0; b < 4; ++b) bytes[180 + 4 * i + b] = uint8_t(gold >> (8 * b));
  }
  return bytes;
}

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

using dialogtest::rowsOf;

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Files of the pak directory whose names begin with "scores" in any case.
std::vector<std::string> scoreFilesOnDisk() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(flowtest::writeGameData() / "pak")) {
    std::string name = entry.path().filename().string();
    if (strncasecmp(name.c_str(), "scores", 6) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScoreTableTest : public IslandsFixture {
 protected:
  void wonWith(int32_t gold, int16_t sunk = 1) {
    voyage.gameStatus = won;
    voyage.gold = gold;
    voyage.ransomSunk = sunk;
  }
  // The question answered, the name typed (the screen captured before Enter).
  static std::string nameScript(const std::string& name) {
    return kNext + kPress + kSettle + "type " + name + "\nsettle\ncapture\nkey enter\n";
  }
  // A score screen for a voyage that entered the table: the question, the name,
  // the table.
  void enterAs(const std::string& name) {
    captures().clear();
    platform::headless::loadScriptText(nameScript(name) + kNext + "key space\n");
    showScores();
  }
  // A score screen that only shows the table.
  void lookAtTable() {
    captures().clear();
    platform::headless::loadScriptText(kNext + "key space\n");
    showScores();
  }
  void writeScoreFile(const Bytes& bytes, const char* name = "scores.dat") {
    flowtest::writeBytes(flowtest::writeGameData() / "pak" / name, bytes);
  }
};

TEST_F(ScoreTableTest, ALostVoyageShowsTheConsolationAndTheTableInItsRows) {
  writeScoreFile(scoreFileBytes({{"Anne Bonny", 64210}, {"Mary Read", 31800}}));
  voyage.gameStatus = lost;
  voyage.gold = 90000;  // more than any entry, but the voyage was lost
  lookAtTable();

  ASSERT_EQ(captures().size(), 1u);
  std::vector<std::string> rows = rowsOf(captures()[0].text);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(trimmed(rows[0]), "");
  EXPECT_EQ(trimmed(rows[1]), "To bad you didn't make the top ten!");
  for (int row = 2; row <= 10; ++row) EXPECT_EQ(trimmed(rows[row]), "") << row;
  // The smiling faces of code 1 read as '?'.
  EXPECT_EQ(trimmed(rows[11]), "         ?  Top Ten Players ?");
  EXPECT_EQ(trimmed(rows[12]), "         Hit a key to continue.");
  EXPECT_EQ(trimmed(rows[13]), "Rank         Gold    Name");
  EXPECT_EQ(trimmed(rows[14]), "");
  EXPECT_EQ(trimmed(rows[15]), " 1) Admiral  64210 Anne Bonny");
  EXPECT_EQ(trimmed(rows[16]), " 2) Captain  31800 Mary Read");
  EXPECT_EQ(trimmed(rows[17]), " 3)   Pilot      0");
  for (int i = 4; i <= 10; ++i) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%2i) Swabbie      0", i);
    EXPECT_EQ(trimmed(rows[size_t(14 + i)]), expected);
  }
  EXPECT_EQ(captures()[0].pictureByte, 0);
  EXPECT_EQ(scores.topTen.topGold[0], 64210);
  EXPECT_EQ(scores.topTen.topGold[2], 0);
}

TEST_F(ScoreTableTest, AVoyageEndedByCtrlBreakNeverEntersEvenAnEmptyTable) {
  voyage.gameStatus = underWay;
  voyage.gold = 90000;
  lookAtTable();
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_EQ(trimmed(rowsOf(captures()[0].text)[1]), "To bad you didn't make the top ten!");
  EXPECT_EQ(scores.topTen.topGold[0], 0);
  EXPECT_TRUE(scoreFilesOnDisk().empty());
}

TEST_F(ScoreTableTest, TheFirstWinTakesTheAdmiralAndTheFileHoldsExactlyTheTable) {
  wonWith(30000);
  enterAs("Anne Bonny");

  ASSERT_EQ(captures().size(), 3u);
  EXPECT_TRUE(contains(messageOf(captures()[0].text),
                       "Ye have achieved a score in the top ten rating! Be ye ready to enter thy name?"));
  // The name is asked on a clear screen and echoed on the row below.
  std::vector<std::string> asked = rowsOf(captures()[1].text);
  EXPECT_EQ(trimmed(asked[12]), "What are ye called?");
  EXPECT_EQ(trimmed(asked[13]), "Anne Bonny");
  const Capture& table = captures()[2];
  EXPECT_EQ(table.pictureByte, kShipSinkFill);
  EXPECT_EQ(rowsOf(table.text)[15].substr(0, 30), " 1) Admiral  30000 Anne Bonny?");

  EXPECT_EQ(readFile(scoreFile()), scoreFileBytes({{"Anne Bonny", 30000}}));
  EXPECT_EQ(scoreFilesOnDisk(), std::vector<std::string>{"scores.dat"});  // nothing left beside it
}

TEST_F(ScoreTableTest, EqualGoldGoesBelowAndTheLaterTablesKeepTheirOrder) {
  wonWith(30000);
  enterAs("First");
  wonWith(30000, 0);
  enterAs("Second");
  EXPECT_EQ(captures()[2].pictureByte, kNoShipFill);
  wonWith(30001);
  enterAs("Third");
  EXPECT_EQ(readFile(scoreFile()), scoreFileBytes({{"Third", 30001}, {"First", 30000}, {"Second", 30000}}));
}

TEST_F(ScoreTableTest, AWinBetweenEntriesMovesTheRestDownAndTheTenthIsLost) {
  std::vector<Entry> full;
  for (int i = 0; i < kTopTenEntries; ++i) full.push_back({"P" + std::to_string(i), 1000 - 100 * i});
  writeScoreFile(scoreFileBytes(full));
  wonWith(550);
  enterAs("New");
  std::vector<Entry> expected(full.begin(), full.begin() + 5);
  expected.push_back({"New", 550});
  expected.insert(expected.end(), full.begin() + 5, full.begin() + 9);
  EXPECT_EQ(readFile(scoreFile()), scoreFileBytes(expected));
}

TEST_F(ScoreTableTest, AWinThatBeatsNoEntryShowsTheTableWithoutAQuestion) {
  std::vector<Entry> full;
  for (int i = 0; i < kTopTenEntries; ++i) full.push_back({"P" + std::to_string(i), 1000 - 100 * i});
  Bytes before = scoreFileBytes(full);
  writeScoreFile(before);
  wonWith(100);  // equal to the tenth: not better
  lookAtTable();
  ASSERT_EQ(captures().size(), 1u);
  EXPECT_EQ(captures()[0].pictureByte, kShipSinkFill);
  EXPECT_EQ(rowsOf(captures()[0].text)[24].substr(0, 22), "10) Swabbie    100 P9?");  // the picture after it
  EXPECT_EQ(readFile(scoreFile()), before);
}

struct TypedName {
  const char* what;
  const char* typed;
  const char* stored;
};

class NameEntryTest : public ScoreTableTest, public ::testing::WithParamInterface<TypedName> {};

TEST_P(NameEntryTest, TheLineReadTakesSixteenCharactersAtMost) {
  wonWith(12345);
  enterAs(GetParam().typed);
  EXPECT_STREQ(scores.topTen.topName[0], GetParam().stored);
  Bytes file = readFile(scoreFile());
  ASSERT_EQ(file.size(), size_t(kScoreFileBytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), GetParam().stored);
  // The rest of the field is zeros.
  for (int b = int(std::strlen(GetParam().stored)); b < kNameField; ++b) EXPECT_EQ(file[size_t(b)], 0) << b;
}

INSTANTIATE_TEST_SUITE_P(Names, NameEntryTest,
                         ::testing::Values(TypedName{"Sixteen", "Jack Rackham Esq", "Jack Rackham Esq"},
                                           TypedName{"Twenty", "Bartholomew Roberts!", "Bartholomew Robe"},
                                           TypedName{"One", "X", "X"}, TypedName{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<TypedName>& info) { return std::string(info.param.what); });

// The keypad's timer tick takes keys from the keyboard buffer too: a letter
// typed into the name must reach the name whenever the tick falls.
TEST_F(ScoreTableTest, EveryLetterOfTenNamesTypedInARowIsKept) {
  const char* const names[] = {"Anne Bonny Reade", "Mary Read of Kent", "Calico Jack Ryd",  "Edward Teach Jr",
                               "Bartholomew Rob",  "Henry Morgan III",  "Charles Vane Esq", "Stede Bonnet Sir",
                               "Grace O'Malley",   "Ching Shih Zheng"};
  for (int i = 0; i < 10; ++i) {
    wonWith(1000 + i);  // each beats the one before
    enterAs(names[i]);
    std::string expected = std::string(names[i]).substr(0, kNameEntryLongest);
    EXPECT_EQ(std::string(scores.topTen.topName[0]), expected) << "name " << i;
  }
}

TEST_F(ScoreTableTest, CtrlBreakDuringTheNameEntryRaisesTheFlagAndTheEntryGoesOn) {
  wonWith(30000);
  platform::headless::loadScriptText(kNext + kPress + kSettle + "type Ned\nctrlbreak\ntype  Low\nkey enter\n" + kNext +
                                     "key space\n");
  showScores();
  EXPECT_EQ(quitFlag, 1);
  EXPECT_STREQ(scores.topTen.topName[0], "Ned Low");
  EXPECT_EQ(readFile(scoreFile()), scoreFileBytes({{"Ned Low", 30000}}));
}

TEST_F(ScoreTableTest, AFileMadeElsewhereLoadsUnchangedWithSeventeenCharacterNames) {
  // Two names of 17 characters, bytes after a shorter name's end, a negative
  // and a large gold: the file is trusted as it is.
  Bytes made = scoreFileBytes({{"Seventeen Letters", 2000000000},
                               {"Anne Bonny", 70000},
                               {"Calico Jack Ryder", 65000},
                               {"", 0},
                               {"Old Debt", -5}},
                              'x');
  writeScoreFile(made);
  loadScores();
  uint8_t again[kScoreFileBytes];
  encodeTopTen(scores.topTen, again);
  EXPECT_EQ(Bytes(again, again + kScoreFileBytes), made);

  voyage.gameStatus = lost;
  lookAtTable();
  std::vector<std::string> rows = rowsOf(captures()[0].text);
  EXPECT_EQ(trimmed(rows[15]), " 1) Admiral 2000000000 Seventeen Letters");
  EXPECT_EQ(trimmed(rows[16]), " 2) Captain  70000 Anne Bonny");
  EXPECT_EQ(trimmed(rows[17]), " 3)   Pilot  65000 Calico Jack Ryder");
  EXPECT_EQ(trimmed(rows[19]), " 5) Swabbie     -5 Old Debt");
}

TEST_F(ScoreTableTest, ANameFieldWithoutItsZeroIsShownAsSeventeenCharactersAndNeverPastIt) {
  writeScoreFile(scoreFileBytes({{"EighteenLettersAB", 900}, {"NoZeroAtTheEndXYZ", 800}, {"Next", 700}}));
  // Fill the second field to its end, as a program that knows no terminator would.
  Bytes made = readFile(scoreFile());
  made[kNameField + 17] = 'Q';
  writeScoreFile(made);
  voyage.gameStatus = lost;
  lookAtTable();
  std::vector<std::string> rows = rowsOf(captures()[0].text);
  EXPECT_EQ(trimmed(rows[16]), " 2) Captain    800 NoZeroAtTheEndXYZ");
  EXPECT_EQ(trimmed(rows[17]), " 3)   Pilot    700 Next");
  EXPECT_EQ(std::strlen(scores.topTen.topName[1]), size_t(kNameLongest));
}

TEST_F(ScoreTableTest, ALineBreakInANameMadeElsewhereKeepsEveryRowInItsPlace) {
  writeScoreFile(scoreFileBytes({{"Line\nBreak", 900}, {"Next", 800}}));
  voyage.gameStatus = lost;
  lookAtTable();
  std::vector<std::string> rows = rowsOf(captures()[0].text);
  EXPECT_EQ(trimmed(rows[15]), " 1) Admiral    900 Line Break");
  EXPECT_EQ(trimmed(rows[16]), " 2) Captain    800 Next");
  EXPECT_EQ(trimmed(rows[24]), "10) Swabbie      0");
  EXPECT_STREQ(scores.topTen.topName[0], "Line\nBreak");  // the table keeps it as it was
}

struct BadFile {
  const char* what;
  int size;  // -1: no file at all
};

class BadScoreFileTest : public ScoreTableTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadScoreFileTest, GivesAnEmptyTableAndTheFirstEntryReplacesIt) {
  if (GetParam().size >= 0) {
    Bytes made = scoreFileBytes({{"Anne Bonny", 64210}, {"Mary Read", 31800}});
    made.resize(size_t(GetParam().size));
    writeScoreFile(made);
  }
  loadScores();
  for (int i = 0; i < kTopTenEntries; ++i) {
    EXPECT_EQ(scores.topTen.topGold[i], 0) << i;
    EXPECT_EQ(scores.topTen.topName[i][0], 0) << i;
  }
  wonWith(10);
  enterAs("Ann");
  EXPECT_EQ(readFile(scoreFile()), scoreFileBytes({{"Ann", 10}}));
}

INSTANTIATE_TEST_SUITE_P(Files, BadScoreFileTest,
                         ::testing::Values(BadFile{"Missing", -1}, BadFile{"Empty", 0}, BadFile{"OneByteShort", 219}),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

TEST_F(ScoreTableTest, TheFileIsFoundWhateverItsCaseAndReplacedUnderItsOwnName) {
  writeScoreFile(scoreFileBytes({{"Anne Bonny", 64210}}), "SCORES.DAT");
  wonWith(70000);
  enterAs("Kidd");
  EXPECT_EQ(scoreFilesOnDisk(), std::vector<std::string>{"SCORES.DAT"});
  EXPECT_EQ(readFile(flowtest::writeGameData() / "pak" / "SCORES.DAT"),
            scoreFileBytes({{"Kidd", 70000}, {"Anne Bonny", 64210}}));
}

TEST_F(ScoreTableTest, TheFileIsReadOncePerRun) {
  writeScoreFile(scoreFileBytes({{"Anne Bonny", 64210}}));
  loadScores();
  writeScoreFile(scoreFileBytes({{"Somebody Else", 99999}}));
  voyage.gameStatus = lost;
  lookAtTable();
  EXPECT_EQ(trimmed(rowsOf(captures()[0].text)[15]), " 1) Admiral  64210 Anne Bonny");
}

// The old table must survive a write that stops half-way: the disk filled up,
// here a file-size limit of 100 bytes.
TEST_F(ScoreTableTest, AWriteThatFailsPartWayLeavesTheOldFileWholeAndTheGameGoesOn) {
  Bytes before = scoreFileBytes({{"Anne Bonny", 64210}, {"Mary Read", 31800}});
  writeScoreFile(before);
  wonWith(70000);
  captures().clear();
  platform::headless::loadScriptText(nameScript("Kidd") + kNext + kPress + kNext + "key space\n");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  showScores();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(captures().size(), 4u);
  const char* unable = "Sorry, But I was unable to write the new file \"pak\\scores.dat\" for high scores to the disk.";
  EXPECT_TRUE(contains(messageOf(captures()[2].text), unable)) << captures()[2].text;
  EXPECT_EQ(readFile(scoreFile()), before);
  EXPECT_EQ(scoreFilesOnDisk(), std::vector<std::string>{"scores.dat"});
  // The table in memory has the new entry and is shown.
  EXPECT_EQ(rowsOf(captures()[3].text)[15].substr(0, 24), " 1) Admiral  70000 Kidd?");
}

TEST_F(ScoreTableTest, ANewFileThatCannotBeCreatedShowsDialogEightAndKeepsTheOldOne) {
  Bytes before = scoreFileBytes({{"Anne Bonny", 64210}});
  writeScoreFile(before);
  // The new file's place is taken by a directory: it cannot be opened for writing.
  fs::create_directory(flowtest::writeGameData() / "pak" / "scores.dat.new");
  wonWith(70000);
  captures().clear();
  platform::headless::loadScriptText(nameScript("Kidd") + kNext + kPress + kNext + "key space\n");
  showScores();
  ASSERT_EQ(captures().size(), 4u);
  EXPECT_TRUE(contains(messageOf(captures()[2].text), "unable to write the new file")) << captures()[2].text;
  EXPECT_EQ(readFile(scoreFile()), before);
  EXPECT_EQ(scores.topTen.topGold[0], 70000);
}

}  // namespace
