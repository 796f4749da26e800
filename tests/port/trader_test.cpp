// The trader's screen played through the keypad: who greets, the pauses of the
// first greetings, the guns emptied on arrival, the menu's ways, and a whole
// visit as the state dump records it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/state_dump.h"
#include "port/trader.h"
#include "tests/port/port_fixture.h"

namespace {

using namespace porttest;

class TraderTest : public porttest::Fixture {};

struct GreetingCase {
  int16_t port;
  const char* text;
};
void PrintTo(const GreetingCase& c, std::ostream* out) { *out << "port " << c.port; }
class GreetingTest : public TraderTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, TheTraderOfThePortGreets) {
  voyage.port = GetParam().port;
  Player player;
  player.press(kShipMenu, GetParam().text);
  play(player, [] { traderScreen(); });
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_EQ(player.seen[0].picture, kTraderFill);
}

INSTANTIATE_TEST_SUITE_P(Ports, GreetingTest,
                         ::testing::Values(GreetingCase{4, "I be the Master Trader Vantrell from Casablanca."},
                                           GreetingCase{6, "I be the Master Trader Oakhurst from Algiers."},
                                           GreetingCase{10, "I be the Master Trader Torvaldby from Tobruk."}));

// The first three drawings of the trader in a run pause about three seconds;
// coming back from the manifest draws him again.
TEST_F(TraderTest, TheFirstThreeGreetingsOfTheRunPause) {
  uint32_t start = timer.clockTicks;
  Player first;
  first.press(kBuyMenu, "Master Trader Vantrell");
  first.point(kManifestFloor, "nothing").press(kAye, "Wish ye to end trading?");
  first.press(kShipMenu, "Master Trader Vantrell");
  play(first, [] { traderScreen(); });
  Player second, third;
  second.press(kShipMenu, "Master Trader Vantrell");
  play(second, [] { traderScreen(); });
  third.press(kShipMenu, "Master Trader Vantrell");
  play(third, [] { traderScreen(); });

  ASSERT_EQ(first.seen.size(), 4u);
  ASSERT_EQ(second.seen.size(), 1u);
  ASSERT_EQ(third.seen.size(), 1u);
  EXPECT_GE(first.seen[0].clock - start, 54u);
  EXPECT_GE(first.seen[3].clock - first.seen[2].clock, 54u) << "the second drawing did not pause";
  // The third pause is spent at the start of the second visit; the fourth drawing speaks at once.
  uint32_t thirdGreeting = second.seen[0].clock;
  EXPECT_GE(thirdGreeting - first.seen[3].clock, 54u);
  EXPECT_LT(third.seen[0].clock - thirdGreeting, 40u) << "the fourth drawing paused";
  EXPECT_EQ(trader.greetingWaits, 0);
}

TEST_F(TraderTest, ArrivingEmptiesTheLoadedGunsAndKeepsTheirShotLost) {
  const int16_t before[kGunCount + 1] = {1, 1, 0, 2, 3, 1, 0, 0, 1, 3, 2, 0, 1, 0, 0, 1};
  for (int i = 0; i <= kGunCount; ++i) voyage.gunState[i] = before[i];
  Player player;
  player.press(kShipMenu, "Master Trader Vantrell");
  play(player, [] { traderScreen(); });
  for (int i = 0; i <= kGunCount; ++i) EXPECT_EQ(voyage.gunState[i], before[i] == 1 ? 0 : before[i]) << "slot " << i;
  EXPECT_EQ(voyage.shot, 45);
}

TEST_F(TraderTest, EveryMenuChoiceLeadsToItsScreenAndBackToTheTrader) {
  Player player;
  player.press(kSellMenu, "Master Trader Vantrell").point(kManifestFloor, "nothing").press(kAye, "end trading?");
  player.press(kStoreMenu, "Master Trader Vantrell").press(kContinue, "Welcome to my humble store Captain.");
  player.point(kDoor, "door");
  player.press(kRepairsMenu, "Master Trader Vantrell").press(kContinue, "need no repairs!");
  player.press(kShipMenu, "Master Trader Vantrell");
  play(player, [] { traderScreen(); });
  ASSERT_EQ(player.seen.size(), 9u);
  const uint8_t pictures[] = {kTraderFill, kManifestFill, kManifestFill, kTraderFill, kStoreFill,
                              kStoreFill,  kTraderFill,   kYardFill,     kTraderFill};
  for (size_t i = 0; i < player.seen.size(); ++i) EXPECT_EQ(player.seen[i].picture, pictures[i]) << "click " << i;
}

TEST_F(TraderTest, AQuitAtTheMenuLeavesTheTrader) {
  Player player;  // no clicks: the script's end is the quit request
  play(
      player, [] { traderScreen(); }, true);
  EXPECT_EQ(voyage.gold, 5000);
}

// A quit request wherever the visit waits ends it: every screen gives up, and
// although the quit answers each dialog with its first button ("Aye", "HIRE",
// "-10"), nothing is bought or paid for on the way out.
struct QuitCase {
  const char* name;
  std::function<void(Player&)> clicks;  // then the player stops answering
};
void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }
class QuitTest : public TraderTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, AQuitEndsTheVisitWithNothingBought) {
  voyage.hullDamage = 2;
  Player player;
  GetParam().clicks(player);
  play(
      player, [] { traderScreen(); }, true);
  EXPECT_EQ(voyage.gold, 5000);
  EXPECT_EQ(voyage.men, 32);
  EXPECT_EQ(voyage.hullDamage, 2);
  EXPECT_EQ(voyage.food, 224);
  EXPECT_EQ(voyage.cargo[0], 4);
  EXPECT_EQ(voyage.holdRoom, 180);
  EXPECT_EQ(dialog.dialogSavesScreen, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Anywhere, QuitTest,
    ::testing::Values(
        QuitCase{"AtTheManifest", [](Player& p) { p.press(kBuyMenu, "Vantrell"); }},
        // A quit answers the chooser's "-10": 20 would become 10 and be bought.
        QuitCase{"InTheChooser",
                 [](Player& p) {
                   p.press(kBuyMenu, "Vantrell").point(kTeaShelf, "Tea").press(kAye, "Tea").press(kAccept, "Tea");
                   p.press(kPlus10, "more than 0?").press(kPlus10, "more than 10?");
                 }},
        QuitCase{"AtTheBargain",
                 [](Player& p) {
                   p.press(kBuyMenu, "Vantrell").point(kTeaShelf, "Tea").press(kAye, "Tea").press(kAccept, "Tea");
                   p.choose(3);
                 }},
        QuitCase{"InTheStore", [](Player& p) { p.press(kStoreMenu, "Vantrell").press(kContinue, "Welcome"); }},
        QuitCase{"HiringCrew",
                 [](Player& p) {
                   p.press(kStoreMenu, "Vantrell").press(kContinue, "Welcome").point(kCrewCorner, "crew");
                   p.press(kHire, "men for hire").press(kPlus10, "ordered 0 more").press(kPlus10, "ordered 10 more");
                 }},
        QuitCase{"BuyingFood",
                 [](Player& p) {
                   p.press(kStoreMenu, "Vantrell").press(kContinue, "Welcome").point(kProvisions, "provisions");
                   p.press(kAye, "mighty hungry").press(kPlus10, "for a 7 day").press(kPlus10, "for a 17 day");
                 }},
        QuitCase{"AtTheNewsPrice",
                 [](Player& p) { p.press(kStoreMenu, "Vantrell").press(kContinue, "Welcome").point(kShopkeeper); }},
        QuitCase{"AtTheYardsPrice", [](Player& p) { p.press(kRepairsMenu, "Vantrell"); }}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(TraderTest, OnlyATradingPortHasATrader) {
  voyage.port = 3;
  EXPECT_EXIT(traderScreen(), ::testing::ExitedWithCode(1), "Assertion failed: file port, line [0-9]+");
}

// The value after "name": in a JSON object, a number or an array of numbers.
std::string jsonField(const std::string& json, const std::string& name) {
  std::string key = "\"" + name + "\": ";
  size_t at = json.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  size_t end = json[at] == '[' ? json.find(']', at) + 1 : json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

// A whole visit in Casablanca with the initial prices, then the program's end.
TEST_F(TraderTest, AScriptedVisitLeavesTheStateTheRulesGive) {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestrel_port_dump_" + std::to_string(getpid()) + ".json");
  enableStateDump(path.c_str());
  Player player;
  // Buy 20 Cocoa at 2 x (32 + 4 - 1) = 70 after one Dicker: 1400.
  player.press(kBuyMenu, "Vantrell")
      .point(kCocoaShelf, "Cocoa")
      .press(kAye, "Ye have selected Cocoa")
      .press(kDicker, "pay 72 in gold for Cocoa?")
      .press(kAccept, "pay 70 in gold for Cocoa?")
      .choose(20)
      .press(kAye, "The agreed price on Cocoa is 70")
      .press(kContinue, "3600 in gold still.")
      .point(kManifestFloor, "nothing")
      .press(kAye, "end trading?");
  // Sell all 6 Tobacco at 2 x (24 - 4) = 40: 240.
  player.press(kSellMenu, "Vantrell")
      .point(kTobaccoShelf, "Tobacco")
      .press(kAye, "Ye have selected Tobacco")
      .press(kAccept, "take 40 in gold for your Tobacco?")
      .choose(6)
      .press(kAye, "The agreed price on Tobacco is 40")
      .press(kContinue, "3840 in gold still.")
      .point(kManifestFloor, "nothing")
      .press(kAye, "end trading?");
  // Hire 15 men at 20: 45 fit, all 15 are paid (300). Buy 3 days of food for
  // 45 men at 4 (135 man-days, 540).
  player.press(kStoreMenu, "Vantrell")
      .press(kContinue, "Welcome")
      .point(kCrewCorner, "crew")
      .press(kHire, "They each ask 20")
      .choose(15)
      .press(kContinue, "We have as many men as we can use!")
      .press(kContinue, "3540 in gold still.")
      .point(kProvisions, "provisions")
      .press(kAye, "cost ye 4 in gold")
      .choose(3, "45 crewmen on board and enough food for 4 days")
      .press(kContinue, "3000 in gold still.")
      .point(kDoor, "door");
  player.press(kShipMenu, "Vantrell");
  play(player, [] { traderScreen(); });
  platform::runExitRoutines();  // the program's end writes the dump

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  std::filesystem::remove(path);
  EXPECT_EQ(jsonField(json, "gold"), "3000");
  EXPECT_EQ(jsonField(json, "cargo"), "[4, 2, 1, 1, 21, 2, 0, 3]");
  EXPECT_EQ(jsonField(json, "holdRoom"), "166");
  EXPECT_EQ(jsonField(json, "men"), "45");
  EXPECT_EQ(jsonField(json, "shot"), "45");
  EXPECT_EQ(jsonField(json, "food"), "359");
}

}  // namespace
