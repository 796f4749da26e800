// The help's pictures for the machine's pauses.
#include "help/help.h"

#include <algorithm>

#include "help/paint.h"
#include "help/sheets.h"

namespace {

// The place to press is framed in the title's colour, away from the deck's.
constexpr uint8_t kPlaceColour = kTitleColour;

}  // namespace

// No default case stands here, so a compiler that checks switches over enums can report a screen
// left without a file.
const char* helpFileOf(HelpScreen screen) {
  switch (screen) {
    case HelpScreen::deviceMenu: return "menu";
    case HelpScreen::start: return "start";
    case HelpScreen::chart: return "chart";
    case HelpScreen::trader: return "trader";
    case HelpScreen::manifest: return "manifest";
    case HelpScreen::store: return "store";
    case HelpScreen::yard: return "yard";
    case HelpScreen::battle: return "battle";
    case HelpScreen::finalFight: return "final";
    case HelpScreen::booty: return "booty";
    case HelpScreen::lagoon: return "lagoon";
    case HelpScreen::map: return "map";
    case HelpScreen::ransom: return "ransom";
    case HelpScreen::scores: return "scores";
  }
  return "start";
}

// The sheets point at pages in helpFile's static table, so they stay valid after this returns. The
// order is fixed: the drill's step if there is one, the screen's own pages, then the keys.
std::vector<HelpSheet> helpSheets(const GameView& view) {
  std::vector<HelpSheet> sheets;
  auto add = [&](const char* file) {
    for (const HelpPage& page : helpFile(file)) sheets.push_back(HelpSheet{&page, false, {}});
  };
  HelpScreen screen = screenOf(view);
  // While loading, the next click comes first.
  int step = 0;
  Region place{};
  const std::vector<HelpPage>& drill = helpFile("drill");
  // A drill text with too few pages loses this sheet instead of reading past the end. At loadMode
  // 5, for example, step is 3, the fourth page, framed at stationA.
  if (drillNextClick(view, &step, &place) && step < int(drill.size())) {
    sheets.push_back(HelpSheet{&drill[size_t(step)], true, place});
  }
  add(helpFileOf(screen));
  // The final fight is a battle too.
  if (screen == HelpScreen::finalFight) add("battle");
  add("keys");
  return sheets;
}

// Returns the number of pages, never less than 1. A page out of range is clamped: of 4 sheets,
// page 9 draws the last, with 4/4 in its footer.
int paintPause(platform::PauseKind kind, int page, uint8_t (&copy)[platform::kScreenBytes]) {
  if (kind == platform::PauseKind::away) {
    drawAwayLine(copy);
    return 1;
  }
  std::vector<HelpSheet> sheets = helpSheets(viewOfGame());
  // Without this, clamp would get an upper bound of -1 below its lower bound of 0, which is
  // undefined.
  if (sheets.empty()) return 1;
  int count = int(sheets.size());
  const HelpSheet& sheet = sheets[size_t(std::clamp(page, 0, count - 1))];
  drawHelpPage(copy, *sheet.page, std::clamp(page, 0, count - 1), count);
  if (sheet.framed) frameRegion(copy, sheet.place, kPlaceColour);
  return count;
}

void installHelp() { platform::setPausePainter(paintPause); }
