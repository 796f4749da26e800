// The state dump: JSON with every field by name, at each `dump` of a script and
// at the program's end, several dumps forming one array in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/paths.h"

namespace {

// Just enough JSON for the dump: objects, arrays and integers, strictly.
struct Json {
  // A default Json is the number 0, which is also what a lookup of an absent field gives.
  enum Kind { number, array, object } kind = number;
  long long value = 0;
  std::vector<Json> items;
  std::map<std::string, Json> fields;
  // Kept apart because the map sorts its keys and so loses the order in the file.
  std::vector<std::string> order;  // field names as they came

  // An absent field fails the test but does not stop it: the caller gets a shared empty value and
  // goes on. That value has no items, so assert the item count before indexing into a field.
  const Json& operator[](const std::string& name) const {
    static const Json missing;
    auto it = fields.find(name);
    EXPECT_NE(it, fields.end()) << "no field " << name;
    return it == fields.end() ? missing : it->second;
  }
};

// A recursive descent parser: value() reads one value at at_ and calls itself for nested ones. The
// first mismatch returns false all the way up and leaves the output half filled, so use the result
// only after parse() succeeds.
class JsonParser {
 public:
  // Keeps a reference, so the text must outlive the parser.
  explicit JsonParser(const std::string& text) : text_(text) {}
  // The whole text must be one value: space after it is accepted, but a second object behind the
  // first fails. That is how dumps merely appended to each other, without an array around them,
  // would be noticed.
  bool parse(Json* out) {
    if (!value(out)) return false;
    skipSpace();
    return at_ == text_.size();
  }

 private:
  // The cast keeps bytes from 128 up from reaching isspace as negative values, which is undefined.
  void skipSpace() {
    while (at_ < text_.size() && std::isspace(uint8_t(text_[at_]))) ++at_;
  }
  // Moves past the character only if it is there, so callers can try one alternative after
  // another. Space before it is skipped even when the match fails.
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool value(Json* out) {
    skipSpace();
    if (take('[')) {
      out->kind = Json::array;
      // The empty array needs its own exit, because the loop wants a value after the bracket and
      // after every comma; so [] passes and [1,] fails.
      if (take(']')) return true;
      do {
        out->items.emplace_back();
        // The pointer to the last item stays valid during the call, since the nested parse grows
        // only that item's own lists and never this one.
        if (!value(&out->items.back())) return false;
      } while (take(','));
      return take(']');
    }
    if (take('{')) {
      out->kind = Json::object;
      if (take('}')) return true;
      do {
        if (!take('"')) return false;
        // at_ is now just behind the opening quote. In {"day":17} it is 2 and the closing quote is
        // at 5, so the name is the 3 characters from 2 and reading goes on at 6. Escapes are not
        // understood: the next quote ends the name.
        size_t end = text_.find('"', at_);
        if (end == std::string::npos) return false;
        std::string name = text_.substr(at_, end - at_);
        at_ = end + 1;
        // A repeated name is an error; otherwise the second value would be parsed into the first
        // one's entry and the repeat would go unnoticed there.
        if (!take(':') || out->fields.count(name)) return false;
        out->order.push_back(name);
        if (!value(&out->fields[name])) return false;
      } while (take(','));
      return take('}');
    }
    size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && std::isdigit(uint8_t(text_[at_]))) ++at_;
    // Rejects a value with no digits, be it nothing at all, a lone minus sign, or the start of a
    // string or a word such as true.
    if (at_ == start || (at_ == start + 1 && text_[start] == '-')) return false;
    out->kind = Json::number;
    out->value = std::stoll(text_.substr(start, at_ - start));
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
};

// A file that is missing or empty gives empty text, which does not parse: the test is marked
// failed and a default number comes back. Callers assert the kind next, and that stops them there.
Json readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Json json;
  EXPECT_TRUE(JsonParser(text.str()).parse(&json)) << text.str();
  return json;
}

class StateDumpTest : public flowtest::Fixture {
 protected:
  void SetUp() override {
    flowtest::Fixture::SetUp();
    // The process number keeps test programs running at the same time from sharing one dump file.
    path_ = std::filesystem::temp_directory_path() / ("kestrel_dump_" + std::to_string(getpid()) + ".json");
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    flowtest::Fixture::TearDown();
  }
  std::filesystem::path path_;
};

// Compared as a whole with the names as read, so a field that is added, dropped, renamed or moved
// in the dump has to be changed here too.
const std::vector<std::string> kFieldOrder = {
    "day",        "port",           "destination",     "men",        "food",        "gold",      "shot",
    "holdRoom",   "cargo",          "hullDamage",      "gunState",   "selectedGun", "elevation", "newsPrice",
    "clueIndex",  "treasureIsland", "kidnapperIsland", "gameStatus", "ransomSunk",  "quitFlag",  "clockTicks",
    "priceTable", "dickerLimit",    "lastRumour",      "randState",  "lastSeed"};

TEST_F(StateDumpTest, OneDumpIsAnObjectWithEveryFieldByName) {
  voyage.day = 17;
  voyage.port = 9;
  voyage.destination = 3;
  voyage.men = 31;
  voyage.food = -5;
  voyage.gold = 123456789;
  voyage.shot = 44;
  voyage.holdRoom = 170;
  for (int g = 0; g < kGoodsCount; ++g) voyage.cargo[g] = int16_t(g * 3);
  voyage.hullDamage = 7;
  // The loop includes kGunCount because guns count from 1; with entry 0 that makes the 16 entries
  // expected below.
  for (int gun = 0; gun <= kGunCount; ++gun) voyage.gunState[gun] = int16_t(gun % 4);
  voyage.selectedGun = 12;
  voyage.elevation = 33;
  voyage.newsPrice = 1050;
  voyage.clueIndex = -99;
  voyage.treasureIsland = 2;
  voyage.kidnapperIsland = 0;
  voyage.gameStatus = won;
  voyage.ransomSunk = 1;
  quitFlag = 1;
  // Above the largest signed 32-bit value: printed as signed it would come out as -294967296.
  timer.clockTicks = 4000000000u;
  market.lastRumour = 5;
  seedRandom(0xCAFEF00Du);
  // One draw after seeding moves the generator on, so randState and lastSeed are not just two
  // copies of the seed.
  randomDraw();
  // The last port column. It is item 7 of the dumped row, not 6, because the multiplier comes
  // first.
  market.priceTable[3].value[6] = -7;
  // Needs the full unsigned byte: read as a signed one it would be -56.
  market.dickerLimit[5][1] = 200;

  enableStateDump(path_.c_str());
  dumpState();
  Json dump = readJsonFile(path_);
  ASSERT_EQ(dump.kind, Json::object);
  EXPECT_EQ(dump.order, kFieldOrder);
  EXPECT_EQ(dump["day"].value, 17);
  EXPECT_EQ(dump["port"].value, 9);
  EXPECT_EQ(dump["destination"].value, 3);
  EXPECT_EQ(dump["men"].value, 31);
  EXPECT_EQ(dump["food"].value, -5);
  EXPECT_EQ(dump["gold"].value, 123456789);
  EXPECT_EQ(dump["shot"].value, 44);
  EXPECT_EQ(dump["holdRoom"].value, 170);
  ASSERT_EQ(dump["cargo"].items.size(), 8u);
  for (int g = 0; g < kGoodsCount; ++g) EXPECT_EQ(dump["cargo"].items[g].value, g * 3);
  EXPECT_EQ(dump["hullDamage"].value, 7);
  ASSERT_EQ(dump["gunState"].items.size(), 16u);  // indexed by gun, entry 0 unused
  for (int gun = 0; gun <= kGunCount; ++gun) EXPECT_EQ(dump["gunState"].items[gun].value, gun % 4);
  EXPECT_EQ(dump["selectedGun"].value, 12);
  EXPECT_EQ(dump["elevation"].value, 33);
  EXPECT_EQ(dump["newsPrice"].value, 1050);
  EXPECT_EQ(dump["clueIndex"].value, -99);
  EXPECT_EQ(dump["treasureIsland"].value, 2);
  EXPECT_EQ(dump["kidnapperIsland"].value, 0);
  EXPECT_EQ(dump["gameStatus"].value, 0);
  EXPECT_EQ(dump["ransomSunk"].value, 1);
  EXPECT_EQ(dump["quitFlag"].value, 1);
  EXPECT_EQ(dump["clockTicks"].value, 4000000000LL);
  const Json& prices = dump["priceTable"];
  ASSERT_EQ(prices.items.size(), 12u);
  for (int row = 0; row < kPriceRows; ++row) {
    ASSERT_EQ(prices.items[row].items.size(), 8u);
    EXPECT_EQ(prices.items[row].items[0].value, market.priceTable[row].multiplier);
    for (int c = 0; c < kPortColumns; ++c)
      EXPECT_EQ(prices.items[row].items[1 + c].value, market.priceTable[row].value[c]);
  }
  // A fixed number, unlike the loop above, which compares the dump only with memory and would pass
  // if both were wrong in the same way.
  EXPECT_EQ(prices.items[0].items[0].value, 5);
  EXPECT_EQ(prices.items[3].items[7].value, -7);
  const Json& dicker = dump["dickerLimit"];
  ASSERT_EQ(dicker.items.size(), 12u);
  for (int row = 0; row < kPriceRows; ++row) {
    ASSERT_EQ(dicker.items[row].items.size(), 7u);
    for (int c = 0; c < kPortColumns; ++c) EXPECT_EQ(dicker.items[row].items[c].value, market.dickerLimit[row][c]);
  }
  EXPECT_EQ(dicker.items[5].items[1].value, 200);  // unsigned
  EXPECT_EQ(dump["lastRumour"].value, 5);
  EXPECT_EQ(dump["randState"].value, (long long)randomState());
  EXPECT_EQ(dump["lastSeed"].value, 0xCAFEF00DLL);
}

TEST_F(StateDumpTest, ScriptDumpsAndTheProgramEndMakeOneArrayInOrder) {
  ASSERT_TRUE(enableStateDump(path_.c_str()));
  // The program's entry point gives scripts the command.
  platform::headless::addScriptCommand("dump", [](const std::string&) { dumpState(); });
  // The day marks each dump, so the order in the array can be checked at the end.
  voyage.day = 1;
  platform::headless::loadScriptText("dump\n");
  platform::pump();
  // A single dump is a bare object; the file turns into an array only when a second one follows.
  // It must parse at this point, not just after the exit routines have run.
  ASSERT_EQ(readJsonFile(path_).kind, Json::object);  // complete after each dump
  voyage.day = 2;
  platform::headless::loadScriptText("dump\n");
  platform::pump();
  voyage.day = 3;
  // No dump is asked for here: the third one comes from the exit routine that enableStateDump
  // registered.
  platform::runExitRoutines();  // the program's end
  Json dumps = readJsonFile(path_);
  ASSERT_EQ(dumps.kind, Json::array);
  ASSERT_EQ(dumps.items.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dumps.items[i]["day"].value, i + 1);
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".tmp"));
}

TEST_F(StateDumpTest, AnUnwritablePathIsReportedAndNothingBreaks) {
  enableStateDump("/nonexistent-directory/dump.json");
  ::testing::internal::CaptureStderr();
  // Capturing starts after the path was enabled, so the message looked for must come from the dump
  // itself.
  dumpState();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

TEST_F(StateDumpTest, TheProgramWritesTheScriptDumpAndTheEndDump) {
  std::filesystem::path program = testpaths::kestrelExecutable();
  ASSERT_TRUE(std::filesystem::exists(program)) << "no kestrel executable at " << program;
  std::filesystem::path script = path_.string() + ".script";
  {
    // The block around the stream closes it, so the script is fully written before the program
    // reads it.
    std::ofstream out(script);
    // Keypad; Aye to the booklet; Nay to the log; the chart's dialog; Tangier
    // (column 33, line 30) and Aye to its day of sail; the chart again, where the
    // script runs out and the voyage ends unfinished.
    out << "type 1\nkey enter\nkey space\nwait 20\nsettle\ndump\nkey kp5\nwait 20\nsettle\n";
    for (int i = 0; i < 12; ++i) out << "key kp6\n";
    out << "key kp5\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\n";
    for (int i = 0; i < 5; ++i) out << "key kp3\n";
    for (int i = 0; i < 6; ++i) out << "key kp6\n";
    out << "key kp5\nwait 20\nsettle\n";
    for (int i = 0; i < 12; ++i) out << "key kp4\n";  // the dialog's pointer from column 33 to Aye
    out << "key kp5\nwait 20\nsettle\n";
  }
  std::string command = "'" + program.string() + "' --headless --data '" + flowtest::writeGameData().string() +
                        "' --script '" + script.string() + "' --dump-state '" + path_.string() + "' >/dev/null 2>&1";
  // system() returns a wait status, not the exit code, hence the two macros below.
  int status = std::system(command.c_str());
  // Removed before the first assertion that could leave the test; TearDown deletes only the dump
  // file.
  std::filesystem::remove(script);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Json dumps = readJsonFile(path_);
  ASSERT_EQ(dumps.kind, Json::array);
  // One from the script's dump command and one from the program's end, which comes without a
  // command.
  ASSERT_EQ(dumps.items.size(), 2u);
  EXPECT_EQ(dumps.items[0]["day"].value, 1);  // at the booklet question
  EXPECT_EQ(dumps.items[0]["gameStatus"].value, 2);
  EXPECT_EQ(dumps.items[0]["lastSeed"].value, 123);
  // One day's sail to Tangier: the day, the food for 32 men, the port.
  EXPECT_EQ(dumps.items[1]["gameStatus"].value, 2);
  EXPECT_EQ(dumps.items[1]["port"].value, 5);
  EXPECT_EQ(dumps.items[1]["destination"].value, 5);
  EXPECT_EQ(dumps.items[1]["day"].value, 2);
  // One unit of food a man for the one day: 224 less 32 leaves 192.
  EXPECT_EQ(dumps.items[1]["food"].value, 224 - 32);
  EXPECT_GT(dumps.items[1]["clockTicks"].value, dumps.items[0]["clockTicks"].value);
}

}  // namespace
