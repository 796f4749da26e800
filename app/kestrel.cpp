// The program's entry routine: the logo, the booklet question, and the loop of
// voyages, each opened by the title and the captain's log and closed by the
// score screen and the another-voyage question.
#include "app/kestrel.h"

#include "app/scores.h"
#include "app/screenmode.h"
#include "clock/timer.h"
#include "core/state.h"
#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "port/trader.h"
#include "world/islands.h"
#include "world/travel.h"
#include "world/voyage.h"

namespace {

constexpr uint32_t kSeedOffset = 123;
constexpr int16_t kLogoTicks = 54;   // about three seconds
constexpr int16_t kTitleTicks = 90;  // about five seconds
constexpr int16_t kCreditRow = 21;

constexpr int16_t kAye = 0;
constexpr int16_t kNay = 1;

// Rows 21-23 of the title, under the picture; each fits the 40 columns.
constexpr const char* kCreditLines[3] = {
    "  Sail, trade and fight for Katherine:\n",
    "  fifty thousand gold in thirty days\n",
    "  along the Barbary Coast. Godspeed!\n",
};

void showFullPicture(const char* path) {
  hidePointer();
  loadPicture(picdraw.pictureBuffer, path, kPictureBufferSize);
  clearScreen(0);
  showPicture(picdraw.pictureBuffer);
}

void showCaptainsLog() {
  clearScreen(0);
  setTextCursor(0, 0);
  platform::consoleWrite(captainsLog(LogPart::opening));
  platform::consoleWrite("\n");
  platform::consoleWrite(captainsLog(LogPart::closing));
  platform::consoleWrite("\n");
  hitAKey();
}

void openVoyage() {
  newVoyage();
  showFullPicture("pak\\title.pak");
  setTextCursor(kCreditRow, 0);
  for (const char* line : kCreditLines) platform::consoleWrite(line);
  waitTicks(kTitleTicks);
  if (showDialog<Dialog::readLog>() == kAye) showCaptainsLog();
}

// Voyage steps and visits until the voyage is won or lost or a quit is asked.
void sailVoyage() {
  do {
    voyageStep();
    if (quitFlag || voyage.gameStatus != underWay) break;
    if (voyage.port < kFirstPort) {
      islandVisit();
    } else {
      traderScreen();
    }
  } while (voyage.gameStatus == underWay && !quitFlag);
}

// True when the player wants another voyage; a quit request answers no.
bool closeVoyage() {
  quitFlag = 0;  // the score screen waits normally even after Ctrl-Break
  hidePointer();
  showScores();
  hidePointer();
  clearScreen(0);
  int16_t answer = showDialog<Dialog::anotherVoyage>();
  return answer == kAye && !quitFlag;
}

}  // namespace

void onBreak() { quitFlag = 1; }

void newVoyage() {
  installTicker();
  pointer.pointerX = 0;
  pointer.pointerY = 0;
  seedRandom(uint16_t(readClock() + kSeedOffset));

  if (hardwareReady == 0) {
    hardwareReady = 1;
    switchScreenMode();
    pollPointer(0, 0);  // its first call runs the pointing-device menu
  }

  quitFlag = 0;
  beginVoyage();
  loadAllSprites();
}

int kestrelMain() {
  newVoyage();  // the first one also sets up the machine and the pointing device
  showFullPicture("pak\\LOGO.pak");
  waitTicks(kLogoTicks);
  if (showDialog<Dialog::booklet>() == kNay) showDialog<Dialog::daveyJones>();

  bool again = true;
  while (again) {
    openVoyage();
    sailVoyage();
    again = closeVoyage();
  }
  switchScreenMode();
  return 0;
}
