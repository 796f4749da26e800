// The master trader: his menu, and the manifest on which a good is picked, its
// price haggled over, a quantity chosen and the bargain struck.
#include "port/trader.h"

#include "clock/timer.h"
#include "core/reset.h"
#include "dialog/arrow_names.h"
#include "dialog/regions.h"
#include "dialog/texts.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "port/market.h"
#include "port/purse.h"
#include "port/shipyard.h"
#include "port/store.h"

static constexpr const char* kSourceName = "port";

namespace {
constexpr TraderState kTraderAtStart = {
    {kFreshGood, kFreshGood, kFreshGood, kFreshGood, kFreshGood, kFreshGood, kFreshGood, kFreshGood},
    kGreetingWaits,
    {}};
}  // namespace

TraderState trader = kTraderAtStart;

[[maybe_unused]] static const bool registered = registerReset([] { trader = kTraderAtStart; });

// Tea, Silk, Muskets, Medicine, Cocoa, Wool, Tobacco, Rum as the picture shows them.
const Region kManifestRegions[kGoodsCount] = {
    {102, 21, 108, 30}, {84, 21, 90, 33},   {54, 21, 72, 30},  {120, 27, 138, 33},
    {54, 51, 72, 60},   {132, 42, 138, 48}, {96, 33, 108, 36}, {60, 42, 72, 48},
};

namespace {

constexpr int16_t kAye = 0;
constexpr int16_t kNay = 1;
enum MenuChoice : int16_t { menuBuy = 0, menuSell = 1, menuStore = 2, menuRepairs = 3, menuShip = 4 };
enum OfferAnswer : int16_t { offerAccept = 0, offerDicker = 1, offerPass = 2 };

constexpr int16_t kGreetingPauseTicks = 54;  // about three seconds
// Clamped to the screen, this lets the pointer reach every position.
constexpr Region kWholeScreen = {0, 0, 300, 300};

enum class Deal { none, struck, thrownOut };

void setAllGoods(int8_t standing) {
  for (int8_t& state : trader.haggleState) state = standing;
}

int16_t dickerLimitHere(int16_t good) { return market.dickerLimit[good][voyage.port - kFirstPort]; }

// The chooser's dialog: what the hold and the purse would hold after the deal.
int16_t showCargoOrder(int16_t quantity) {
  const CargoOffer& offer = trader.offer;
  int32_t total = int32_t(offer.price) * quantity;
  int32_t room = offer.sell ? int32_t(voyage.holdRoom) + quantity : int32_t(voyage.holdRoom) - quantity;
  int32_t goldAfter = offer.sell ? voyage.gold + total : voyage.gold - total;
  return showDialog<Dialog::cargoOrder>(voyage.cargo[offer.good], goodName(offer.good), room, goldAfter,
                                        offer.sell ? "sell" : "buy", quantity);
}

// Offers and counter-offers from level 0. Returns the level accepted,
// kFreshGood after "Pass", or kRefusedGood once dickering went past the limit.
int16_t haggle(int16_t good, int16_t sell) {
  int16_t level = 0;
  // The offers are drawn over each other; the manifest comes back once at the end.
  dialog.dialogSavesScreen = 0;
  swapScreen();
  bool ended = false;
  while (!ended && !quitFlag) {
    if (level == kRefusedGood) {
      // Restore and save again: the refusal stands alone, without the last offer.
      swapScreen();
      swapScreen();
      trader.haggleState[good] = kRefusedGood;
      showDialog<Dialog::refusesGood>(goodName(good));
      break;
    }
    int16_t price = goodsPrice(good, sell, level, voyage.port);
    int16_t answer = sell ? showDialog<Dialog::sellOffer>(price, goodName(good))
                          : showDialog<Dialog::buyOffer>(price, goodName(good));
    if (answer == offerAccept) {
      ended = true;
    } else if (answer == offerDicker) {
      ++level;
      if (level > dickerLimitHere(good)) level = kRefusedGood;
    } else {
      level = kFreshGood;
      ended = true;
    }
  }
  dialog.dialogSavesScreen = 1;
  swapScreen();
  return level;
}

// The quantity at the price of the level agreed, the checks, and the bargain.
Deal trade(int16_t good, int16_t sell, int16_t level) {
  int16_t price = goodsPrice(good, sell, level, voyage.port);
  trader.offer = {good, sell, price};
  int16_t quantity = chooseQuantity(showCargoOrder);
  if (sell && quantity > voyage.cargo[good]) {
    if (showDialog<Dialog::cheatQuestion>() == kAye) {
      showDialog<Dialog::refusesGood>(goodName(good));
      showDialog<Dialog::scoundrel>();
      setAllGoods(kRefusedGood);
      return Deal::thrownOut;
    }
    return Deal::none;
  }
  if (!sell && quantity > voyage.holdRoom) {
    showDialog<Dialog::noRoom>();
    return Deal::none;
  }
  int32_t total = int32_t(price) * quantity;
  if (!sell && !canAfford(total)) return Deal::none;
  if (quantity == 0) return Deal::none;
  if (!agreed(showDialog<Dialog::bargain>(goodName(good), price), kAye)) return Deal::none;

  trader.haggleState[good] = int8_t(level);
  if (sell) {
    voyage.gold += total;
    voyage.holdRoom = int16_t(voyage.holdRoom + quantity);
    voyage.cargo[good] = int16_t(voyage.cargo[good] - quantity);
  } else {
    payGold(total);
    voyage.holdRoom = int16_t(voyage.holdRoom - quantity);
    voyage.cargo[good] = int16_t(voyage.cargo[good] + quantity);
  }
  showDialog<Dialog::goldLeft>(voyage.gold);
  return Deal::struck;
}

}  // namespace

const char* manifestArrowName() {
  int16_t good = hitRegion(kManifestRegions, kGoodsCount);
  return good < 0 ? "" : goodName(good);
}

void manifestScreen(int16_t sell) {
  showPortPicture("pak\\manifest.pak");
  ArrowNaming naming(manifestArrowName);
  while (!quitFlag) {
    showPointer(pointer.pointerX, pointer.pointerY);
    pollPointer(1, 1);
    hidePointer();
    int16_t good = hitRegion(kManifestRegions, kGoodsCount);
    if (good < 0) {
      if (showDialog<Dialog::endTrading>() == kAye) return;
      continue;
    }
    if (showDialog<Dialog::tradeGood>(goodName(good), voyage.cargo[good]) == kNay) continue;

    int16_t level = trader.haggleState[good];
    if (level == kFreshGood) {
      level = haggle(good, sell);
    } else if (level == kRefusedGood) {
      showDialog<Dialog::refusesGood>(goodName(good));
    }
    // A bargain struck before is offered again at its level, without haggling.
    if (level >= 0 && trade(good, sell, level) == Deal::thrownOut) return;
  }
}

void traderScreen() {
  GAME_ASSERT(voyage.port >= kFirstPort && voyage.port < kPlaceCount);
  // The guns were loaded at sea; the shot in them is lost in port.
  for (int16_t& gun : voyage.gunState) {
    if (gun == kGunLoaded) gun = kGunEmpty;
  }
  setPointerClip(kWholeScreen);
  setAllGoods(kFreshGood);
  while (!quitFlag) {
    showPortPicture("pak\\trader.pak");
    if (trader.greetingWaits != 0) {
      --trader.greetingWaits;
      waitTicks(kGreetingPauseTicks);
    }
    switch (showDialog<Dialog::traderGreeting>(traderName(voyage.port), placeName(voyage.port))) {
      case menuBuy: manifestScreen(0); break;
      case menuSell: manifestScreen(1); break;
      case menuStore: generalStore(); break;
      case menuRepairs: shipyard(); break;
      case menuShip: return;
      default: break;
    }
  }
}
