// The dialog catalogue: every dialog of the text table by name, and showDialog
// with its arguments checked against the dialog's message at compile time, so
// that a missing, extra or wrongly typed argument does not build.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "dialog/texts.h"

// In the order of the text table: dialog n is message entry 55 + 2n.
enum class Dialog : int16_t {
  foodOrder = 0,  // %i men, %i days of food, %d days of sail
  noShotLeft = 1,
  sailingTime = 2,  // %i days
  readLog = 3,
  chooseDestination = 4,
  backIntoPort = 5,
  fleeBattle = 6,
  traderGreeting = 7,    // trader %s, port %s
  scoreWriteFailed = 8,  // file %s
  storeWelcome = 9,
  windowNotDoor = 10,
  enterName = 11,
  kidnapperVanquished = 12,
  kidnapperSunk = 13,
  hireCrew = 14,  // %i a man
  ransomTooLate = 15,
  ransomDemand = 16,
  ransomPaid = 17,
  ransomShort = 18,
  lostToCannibals = 19,  // %i men, as are the four below
  lostToQuicksand = 20,
  lostToGreed = 21,
  lostToPlague = 22,
  lostHiding = 23,
  treasureFound = 24,  // %i gold
  nothingHere = 25,
  mapMatches = 26,
  someoneHere = 27,
  goingDown = 28,
  noCredit = 29,
  repairPrice = 30,  // %i gold
  noRepairsNeeded = 31,
  shotPrice = 32,  // %i a unit
  anotherVoyage = 33,
  crewOrder = 34,  // %i on board, %i ordered
  shotOrder = 35,  // %i on board, %i ordered
  newsPrice = 36,  // %i gold
  foodPrice = 37,  // %i a man-day
  goldLeft = 38,   // %li gold
  foodFull = 39,
  shotFull = 40,
  crewFull = 41,
  starved = 42,
  crewTooWeak = 43,
  badlyDamaged = 44,
  tradeGood = 45,    // good %s, %i on board
  buyOffer = 46,     // %i gold, good %s
  sellOffer = 47,    // %i gold, good %s
  refusesGood = 48,  // good %s
  cargoOrder = 49,   // %i on board, good %s, %i room, %li gold, "buy"/"sell" %s, %i
  cheatQuestion = 50,
  scoundrel = 51,
  noRoom = 52,
  endTrading = 53,
  bargain = 54,  // good %s, %i price
  enemySunk = 55,
  news = 56,        // rumour %s
  logEntries = 57,  // rumours %s, %s
  bootyGold = 58,   // %i gold
  booklet = 59,
  daveyJones = 60,
};

// One conversion of a dialog message: %i or %d (a count), %li (money, 32-bit)
// or %s (a text).
enum class DialogArgKind : uint8_t { count, money, text };

struct DialogArg {
  DialogArgKind kind;
  int32_t number;
  const char* text;
};

// The conversions of a message in order; returns how many (at most capacity are
// stored). "%%" is a literal percent sign.
constexpr int messageConversions(const char* message, DialogArgKind* kinds, int capacity) {
  int count = 0;
  for (const char* p = message; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    bool isLong = false;
    if (*p == 'l') {
      isLong = true;
      ++p;
    }
    DialogArgKind kind = *p == 's' ? DialogArgKind::text : isLong ? DialogArgKind::money : DialogArgKind::count;
    if (count < capacity) kinds[count] = kind;
    ++count;
    if (*p == 0) break;
  }
  return count;
}

constexpr int kMaxDialogArgs = 8;

namespace dialog_detail {

template <typename T>
constexpr bool fits(DialogArgKind kind) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return false;
  } else if constexpr (std::is_integral_v<U>) {
    // A count prints what a 32-bit int holds; money takes any integer that
    // fits 32 bits, so a 16-bit price reads as the same amount.
    return (kind == DialogArgKind::count || kind == DialogArgKind::money) && sizeof(U) <= 4;
  } else if constexpr (std::is_convertible_v<U, const char*>) {
    return kind == DialogArgKind::text;
  } else {
    return false;
  }
}

template <Dialog d, typename... Args>
constexpr bool argumentsFit() {
  DialogArgKind kinds[kMaxDialogArgs] = {};
  int count = messageConversions(dialogMessage(int(d)), kinds, kMaxDialogArgs);
  if (count != int(sizeof...(Args))) return false;
  int i = 0;
  bool ok = true;
  ((ok = ok && fits<Args>(kinds[i++])), ...);
  return ok;
}

template <typename T>
DialogArg toArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_integral_v<U>) {
    return {DialogArgKind::count, int32_t(value), nullptr};
  } else {
    return {DialogArgKind::text, 0, static_cast<const char*>(value)};
  }
}

}  // namespace dialog_detail

// Shows the dialog with arguments already checked; the kinds of args must
// match the message's conversions (fatal otherwise). Returns the button chosen.
int16_t showDialogWith(Dialog d, const DialogArg* args, int count);

// Shows dialog d with its message formatted from args and returns the button
// chosen, 0 at the left. A quit request answers 0.
template <Dialog d, typename... Args>
int16_t showDialog(const Args&... args) {
  static_assert(dialog_detail::argumentsFit<d, Args...>(),
                "the arguments do not match the conversions of this dialog's message");
  DialogArg list[sizeof...(Args) + 1] = {dialog_detail::toArg(args)..., {}};
  return showDialogWith(d, list, int(sizeof...(Args)));
}
