// Which screen the player is on: only read from the game's records.
#include "help/game_view.h"

#include <cctype>
#include <cstring>

#include "battle/guns.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "core/state.h"
#include "graphics/picdraw.h"
#include "help/paint.h"

namespace {

constexpr int16_t kKindFinalFight = 40;
constexpr int kCacheNameBytes = 30;
constexpr int kCacheDataOffset = 32;
constexpr int kHeaderBytes = 16;
// The drill's steps as battle.loadMode counts them.
constexpr int16_t kChoosingGuns = 2, kFirstDeckStep = 4, kLastDeckStep = 10;

// "pak\\africa.pak" as "africa".
std::string baseName(const char* name) {
  const char* slash = std::strrchr(name, '\\');
  std::string base = slash ? slash + 1 : name;
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
  return base;
}

// The words of the score screen and of what comes around it.
constexpr const char* kEndOfVoyageWords[] = {
    "Top Ten Players",
    "Well that was Great!",
    "What are ye called?",
    "To bad you didn't make",
};

}  // namespace

std::string lastPictureName() {
  const uint8_t* buffer = picdraw.pictureBuffer;
  // The buffer holds the picture as loaded until the battle draws its
  // sprites into it; its header stays as it was even then.
  for (int whole = 1; whole >= 0; --whole) {
    for (int i = picdraw.cacheCount - 1; i >= 0; --i) {
      const uint8_t* entry = picdraw.pictureCache[i];
      int length = entry[kCacheNameBytes] | entry[kCacheNameBytes + 1] << 8;
      int compared = whole ? length : kHeaderBytes;
      if (compared > kPictureBufferSize || compared > length) continue;
      if (std::memcmp(entry + kCacheDataOffset, buffer, size_t(compared)) != 0) continue;
      char name[kCacheNameBytes + 1] = {};
      std::memcpy(name, entry, kCacheNameBytes);
      return baseName(name);
    }
  }
  return "";
}

GameView viewOfGame() {
  GameView view;
  view.pictureShown = picdraw.cacheCount > 0 || picdraw.cachingOff;
  view.picture = lastPictureName();
  view.inBattle = timer.battleTicking != 0;
  view.battleKind = battle.battleKind;
  view.loadMode = battle.loadMode;
  for (int gun = 1; gun <= kGunCount; ++gun) view.gunMarked = view.gunMarked || voyage.gunState[gun] == kGunMarked;
  view.gameStatus = voyage.gameStatus;
  for (const char* words : kEndOfVoyageWords) view.endOfVoyageWords = view.endOfVoyageWords || wordsOnScreen(words);
  return view;
}

HelpScreen screenOf(const GameView& view) {
  if (view.inBattle) return view.battleKind == kKindFinalFight ? HelpScreen::finalFight : HelpScreen::battle;
  if (view.endOfVoyageWords) return HelpScreen::scores;
  if (!view.pictureShown) return HelpScreen::deviceMenu;
  if (view.gameStatus == lost) return HelpScreen::scores;
  const std::string& p = view.picture;
  if (p == "logo" || p == "title") return HelpScreen::start;
  if (p == "africa") return HelpScreen::chart;
  if (p == "trader") return HelpScreen::trader;
  if (p == "manifest") return HelpScreen::manifest;
  if (p == "genstore") return HelpScreen::store;
  if (p == "repair") return HelpScreen::yard;
  if (p == "booty") return HelpScreen::booty;
  if (p == "lagoon") return HelpScreen::lagoon;
  if (p == "map") return HelpScreen::map;
  // Paid and released, the voyage is won.
  if (p == "ransom") return view.gameStatus == won ? HelpScreen::scores : HelpScreen::ransom;
  // An enemy just sunk: her booty is asked about on the battle's picture.
  if (p == "sea") return view.gameStatus == won ? HelpScreen::booty : HelpScreen::battle;
  if (p == "bldfite") return HelpScreen::finalFight;
  if (p == "shipsink" || p == "noship" || p == "bldsunk" || p == "kestdown") return HelpScreen::scores;
  return HelpScreen::start;
}

bool drillNextClick(const GameView& view, int* page, Region* place) {
  if (!view.inBattle) return false;
  if (view.loadMode == kChoosingGuns) {
    if (view.gunMarked) {
      *page = 1;
      *place = battleRegions::drillStart;
    } else {
      *page = 0;
      Region first = battleRegions::gunRegion(1), last = battleRegions::gunRegion(kGunCount);
      *place = Region{first.top, first.left, last.bottom, last.right};
    }
    return true;
  }
  if (view.loadMode < kFirstDeckStep || view.loadMode > kLastDeckStep) return false;
  *page = view.loadMode - kChoosingGuns;
  switch (view.loadMode) {
    case 5: *place = battleRegions::stationA; break;  // the powder keg
    case 7: *place = battleRegions::stationB; break;  // the pile of shot
    case 9: *place = battleRegions::stationC; break;  // the rammer
    default: *place = battleRegions::cannonRegion; break;
  }
  return true;
}
