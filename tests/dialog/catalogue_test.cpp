// The dialog catalogue: names in the order of the table, the argument kinds of
// every message, the compile-time check, and the formatting of each kind.
#include <gtest/gtest.h>

#include <string>

#include "dialog/catalogue.h"
#include "tests/support/dialog_fixture.h"

namespace {

using dialog_detail::argumentsFit;
using dialogtest::messageLine;

// A wrong argument list must not build; these are the checks the compiler makes.
static_assert(argumentsFit<Dialog::readLog>());
// readLog's message names no argument, so even one extra is refused.
static_assert(!argumentsFit<Dialog::readLog, int>());
static_assert(argumentsFit<Dialog::traderGreeting, const char*, const char*>());
// The count must match as well as the kinds; one text where two are named does not build.
static_assert(!argumentsFit<Dialog::traderGreeting, const char*>());
static_assert(!argumentsFit<Dialog::traderGreeting, int, const char*>());
static_assert(argumentsFit<Dialog::goldLeft, int32_t>());
// Money is 32 bits wide, so a narrower integer may be widened to it, while the 64-bit one below
// could lose digits and is refused.
static_assert(argumentsFit<Dialog::goldLeft, int16_t>());
static_assert(!argumentsFit<Dialog::goldLeft, int64_t>());
static_assert(!argumentsFit<Dialog::goldLeft, const char*>());
// C++ would turn a bool or a double into an integer without a word, so the check has to refuse
// both by type.
static_assert(!argumentsFit<Dialog::sailingTime, bool>());
static_assert(!argumentsFit<Dialog::sailingTime, double>());
static_assert(argumentsFit<Dialog::cargoOrder, int16_t, const char*, int16_t, int32_t, const char*, int16_t>());
// Differs from the accepted list above only in the fifth place, where a number stands for the
// text.
static_assert(!argumentsFit<Dialog::cargoOrder, int16_t, const char*, int16_t, int32_t, int16_t, int16_t>());

// Letters for the kinds: i a count, l money, s a text.
std::string signature(int n) {
  // Turns a message's conversions into a short string, so that a whole argument list is compared,
  // and printed on failure, as one value.
  DialogArgKind kinds[kMaxDialogArgs] = {};
  int count = messageConversions(dialogMessage(n), kinds, kMaxDialogArgs);
  std::string letters;
  for (int i = 0; i < count; ++i) {
    letters += kinds[i] == DialogArgKind::text ? 's' : kinds[i] == DialogArgKind::money ? 'l' : 'i';
  }
  return letters;
}

TEST(DialogCatalogueTest, EveryDialogTakesTheArgumentsItsMessageNames) {
  const std::pair<Dialog, const char*> withArguments[] = {
      {Dialog::foodOrder, "iii"},
      {Dialog::sailingTime, "i"},
      {Dialog::traderGreeting, "ss"},
      {Dialog::scoreWriteFailed, "s"},
      {Dialog::hireCrew, "i"},
      {Dialog::lostToCannibals, "i"},
      {Dialog::lostToQuicksand, "i"},
      {Dialog::lostToGreed, "i"},
      {Dialog::lostToPlague, "i"},
      {Dialog::lostHiding, "i"},
      {Dialog::treasureFound, "i"},
      {Dialog::repairPrice, "i"},
      {Dialog::shotPrice, "i"},
      {Dialog::crewOrder, "ii"},
      {Dialog::shotOrder, "ii"},
      {Dialog::newsPrice, "i"},
      {Dialog::foodPrice, "i"},
      {Dialog::goldLeft, "l"},
      {Dialog::tradeGood, "si"},
      {Dialog::buyOffer, "is"},
      {Dialog::sellOffer, "is"},
      {Dialog::refusesGood, "s"},
      {Dialog::cargoOrder, "isilsi"},
      {Dialog::bargain, "si"},
      {Dialog::news, "s"},
      {Dialog::logEntries, "ss"},
      {Dialog::bootyGold, "i"},
  };
  // Dialogs left out of the table keep an empty string here, so the loop also proves that their
  // messages take no arguments.
  std::string expected[kDialogCount];
  for (const auto& [d, letters] : withArguments) expected[int(d)] = letters;
  for (int n = 0; n < kDialogCount; ++n) EXPECT_EQ(signature(n), expected[n]) << "dialog " << n;
  // Pins the numbering: a dialog inserted or removed in the middle would shift these values, and
  // other tests name dialogs by number.
  EXPECT_EQ(int(Dialog::daveyJones), kDialogCount - 1);
  EXPECT_EQ(int(Dialog::anotherVoyage), 33);
  EXPECT_EQ(int(Dialog::booklet), 59);
}

TEST(DialogCatalogueTest, ConversionsIgnoreALiteralPercentAndReadFlagsAndWidths) {
  DialogArgKind kinds[4] = {};
  EXPECT_EQ(messageConversions("100%% sure", kinds, 4), 0);
  // The flags and widths are skipped; it is the l in %07li that makes it money instead of a count.
  EXPECT_EQ(messageConversions("%-5i of %07li and %s", kinds, 4), 3);
  EXPECT_EQ(kinds[0], DialogArgKind::count);
  EXPECT_EQ(kinds[1], DialogArgKind::money);
  EXPECT_EQ(kinds[2], DialogArgKind::text);
  // The array has room for four kinds, but the return value is the full number of conversions, so
  // a caller can see that there were too many.
  EXPECT_EQ(messageConversions("%i %i %i %i %i", kinds, 4), 5);  // counted past the capacity
}

class DialogCatalogueScreenTest : public dialogtest::Fixture {};

TEST_F(DialogCatalogueScreenTest, MoneyAboveSixteenBitsAndNegativeCountsPrintWhole) {
  // The box has to stay on the screen to be read back, and the raised quit flag answers it without
  // any input.
  dialog.dialogSavesScreen = 0;
  quitFlag = 1;
  showDialog<Dialog::goldLeft>(int32_t(2000000000));
  EXPECT_EQ(messageLine(8), "2000000000 in gold still.");
  showDialog<Dialog::sailingTime>(int16_t(-3));
  EXPECT_EQ(messageLine(8), "    There be a -3 day sail to this");
}

TEST_F(DialogCatalogueScreenTest, ArgumentsOfTheWrongKindOrCountAtRunTimeAreFatal) {
  quitFlag = 1;
  DialogArg number = {DialogArgKind::count, 5, nullptr};
  DialogArg text = {DialogArgKind::text, 0, "Silk"};
  DialogArg noText = {DialogArgKind::text, 0, nullptr};
  // With the right kind and count the call returns the first button, which shows that the exits
  // below come from the bad arguments.
  EXPECT_EQ(showDialogWith(Dialog::sailingTime, &number, 1), 0);
  EXPECT_EXIT(showDialogWith(Dialog::sailingTime, &text, 1), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  EXPECT_EXIT(showDialogWith(Dialog::sailingTime, nullptr, 0), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
  // The kind is right here; the null pointer alone is fatal.
  EXPECT_EXIT(showDialogWith(Dialog::refusesGood, &noText, 1), ::testing::ExitedWithCode(1),
              "Assertion failed: file dialog, line");
}

}  // namespace
