// screenview: shows one of the game's picture screens from the built data files
// with the game's own code (the picture, the dialog box that opens on it, the
// pointer) on a headless machine and writes it as a PNG, so the art can be
// judged as the player meets it while parts of the game flow are still missing.
//
//   screenview SCREEN OUT.png [--data DIR] [--dialog N|none]
//
// SCREEN is a picture name: LOGO africa booty lagoon map ransom noship shipsink
// trader manifest genstore repair. Each opens with the dialog the game shows on
// it at once (none for booty, map and manifest, which wait for a press with the
// pointer shown); --dialog picks another one of that screen, or none. The chart
// gets the game's own status panel for a first day, and the two score pictures
// their top-ten table, written with drawText in that screen's layout from sample
// values. The title is left to the game itself (its credit lines belong to the
// entry routine): run kestrel --headless with a script that takes a screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/scores.h"
#include "clock/timer.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "host/headless/headless.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screenshot.h"
#include "world/chart.h"
#include "world/voyage.h"

namespace {

constexpr int kNoDialog = -1;

struct Screen {
  const char* name;
  int firstDialog;             // the dialog that opens at once, or kNoDialog
  int16_t pointerX, pointerY;  // where the pointer rests when no dialog shows
};

constexpr Screen kScreens[] = {
    {"LOGO", 59, 0, 0},           {"africa", 4, 30, 50},
    {"booty", kNoDialog, 56, 40}, {"lagoon", 26, 0, 0},
    {"map", kNoDialog, 48, 108},  {"ransom", 16, 0, 0},
    {"noship", kNoDialog, 0, 0},  {"shipsink", kNoDialog, 0, 0},
    {"trader", 7, 0, 0},          {"manifest", kNoDialog, 36, 62},
    {"genstore", 9, 0, 0},        {"repair", 30, 0, 0},
};

const Screen* findScreen(const std::string& name) {
  for (const Screen& s : kScreens) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// Sample values that a player could meet: every dialog gets an argument of the
// kind each of its conversions takes, never garbage.
void openDialog(int n) {
  DialogArgKind kinds[kMaxDialogArgs] = {};
  int count = messageConversions(dialogMessage(n), kinds, kMaxDialogArgs);
  const int32_t sampleNumbers[] = {3, 17, 5};
  DialogArg args[kMaxDialogArgs] = {};
  int numbers = 0;
  for (int i = 0; i < count && i < kMaxDialogArgs; ++i) {
    if (kinds[i] == DialogArgKind::text) {
      args[i] = {kinds[i], 0, goodName(1)};
    } else if (kinds[i] == DialogArgKind::money) {
      args[i] = {kinds[i], 4321, nullptr};
    } else {
      args[i] = {kinds[i], sampleNumbers[numbers++ % 3], nullptr};
    }
  }
  switch (n) {  // a few with values that read better on their screens
    case 7:     // Vantrell from Casablanca
      args[0].text = traderName(4);
      args[1].text = placeName(4);
      break;
    case 8: args[0].text = "pak/scores.dat"; break;
    case 49: args[4].text = "buy"; break;
    case 56: args[0].text = "Tobacco was in such high demand at  Tunis."; break;
    case 30: args[0].number = 400; break;  // one hit in Casablanca
    case 24: args[0].number = 12345; break;
    case 57:
      args[0].text = "Tobacco was in such high demand at  Tunis.";
      args[1].text = "Rum sold for much gold at  Algiers.";
      break;
    case 58: args[0].number = 4321; break;
    default: break;
  }
  showDialogWith(Dialog(n), args, count);
}

// The chart's status panel as the game draws it, for a voyage on its first day.
void drawSampleStatusPanel() {
  setStartingVoyage(voyage);
  voyage.day = 1;
  drawStatusPanel();
}

// The top-ten table from text row 11 as the score screen draws it, with sample
// entries, and the prompt on its empty row 12.
void drawScoreRows() {
  static const char* const names[3] = {"Elias Gale", "Mary Thorne", "Tobias Finch"};
  static const int32_t gold[3] = {64210, 31800, 12050};
  scores = ScoreState{};
  scores.scoresLoaded = 1;
  for (int i = 0; i < 3; ++i) {
    std::snprintf(scores.topTen.topName[i], kNameField, "%s", names[i]);
    scores.topTen.topGold[i] = gold[i];
  }
  drawTopTen();
  setTextCursor(12, 8);
  drawText(" Hit a key to continue.");
}

void raiseQuit() { quitFlag = 1; }

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: screenview SCREEN OUT.png [--data DIR] [--dialog N|none]\nscreens:");
  for (const Screen& s : kScreens) std::fprintf(stderr, " %s", s.name);
  std::fprintf(stderr, "\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, out, data = KESTREL_DATA_DIR;
  bool dialogGiven = false;
  int dialog = kNoDialog;
  for (int i = 1; i < argc; ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--data")) {
      data = value();
    } else if (!std::strcmp(argv[i], "--dialog")) {
      std::string v = value();
      dialogGiven = true;
      if (v != "none") {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != 0 || n < 0 || n >= kDialogCount) usage();
        dialog = int(n);
      } else {
        dialog = kNoDialog;
      }
    } else if (argv[i][0] == '-') {
      usage();
    } else if (name.empty()) {
      name = argv[i];
    } else if (out.empty()) {
      out = argv[i];
    } else {
      usage();
    }
  }
  const Screen* screen = findScreen(name);
  if (!screen || out.empty()) usage();
  if (!dialogGiven) dialog = screen->firstDialog;

  platform::headless::start(platform::headless::Options{});
  platform::setDataDirectory(data.c_str());
  platform::setVideoMode(4);
  platform::setBreakHandler(raiseQuit);
  installTicker();
  // The keypad device, chosen without its menu.
  pointer.useKeypad = 1;
  pointer.deviceChosen = 1;
  voyage.port = 4;

  std::string path = std::string("pak\\") + screen->name + ".pak";
  hidePointer();
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, path.c_str(), kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  if (name == "africa") drawSampleStatusPanel();
  if (name == "noship" || name == "shipsink") drawScoreRows();
  setPointerClip(name == "africa" ? Region{0, 0, 199, 75} : Region{0, 0, 300, 300});

  if (dialog == kNoDialog) {
    if (name != "noship" && name != "shipsink") showPointer(screen->pointerX, screen->pointerY);
    if (!platform::writeScreenshot(out.c_str())) {
      std::fprintf(stderr, "screenview: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  // The dialog waits for the player: the script takes the screenshot at that
  // wait, then asks to quit, which answers the dialog.
  platform::headless::loadScriptText("settle\nscreenshot " + out + "\nquit\n");
  openDialog(dialog);
  return 0;
}
