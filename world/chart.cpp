// The sea chart: the picture of the coast and islands, the status panel below
// it, the choice of the next place and its confirmation.
#include "world/chart.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "dialog/arrow_names.h"
#include "dialog/dialog.h"
#include "dialog/regions.h"
#include "dialog/texts.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "sound/cues.h"
#include "world/passage.h"

const Region kChartRegions[kChartRegionCount] = {
    {6, 3, 24, 21},     // Azores
    {36, 6, 54, 21},    // Madiera
    {60, 3, 84, 18},    // Canary Islands
    {114, 6, 138, 18},  // Cape Verde
    {36, 27, 96, 30},   // Casablanca
    {30, 33, 78, 33},   // Tangier
    {30, 36, 72, 36},   // Algiers
    {30, 39, 66, 39},   // Tunis
    {42, 45, 90, 45},   // Tripoli
    {48, 51, 96, 51},   // Benghazi
    {48, 54, 84, 54},   // Tobruk
};

namespace {

// The pointer stays off the status panel's last rows; clamping makes the
// bottom 188.
constexpr Region kChartClip = {0, 0, 199, 75};
constexpr int16_t kKeypadStepColumns = 3;

constexpr int16_t kPanelRow = 20;
constexpr int kPanelRuleLength = 36;
// Room for a row whose values outgrow their columns (a 32-bit gold has 11).
constexpr int kRowCapacity = 96;

enum : unsigned char {
  kTopLeft = 218,
  kTopRight = 191,
  kBottomLeft = 192,
  kBottomRight = 217,
  kRule = 196,
  kSide = 179,
};

constexpr int16_t kAye = 0;

// The top or bottom row: a space, a corner, the rule, the other corner.
void drawPanelRule(unsigned char left, unsigned char right) {
  char row[kPanelRuleLength + 4];
  row[0] = ' ';
  row[1] = char(left);
  std::memset(row + 2, kRule, kPanelRuleLength);
  row[kPanelRuleLength + 2] = char(right);
  row[kPanelRuleLength + 3] = 0;
  drawText(row);
}

// Waits for a press on a place and returns it; -1 when a quit came first.
int16_t pickPlace() {
  ArrowNaming naming(chartArrowName);
  for (;;) {
    pollPointer(1, 1);
    int16_t place = hitRegion(kChartRegions, kChartRegionCount);
    if (place >= 0) {
      click();
      return place;
    }
    errorBuzz();
    if (quitFlag) return -1;
  }
}

bool confirmSail() {
  if (voyage.destination == voyage.port) return showDialog<Dialog::backIntoPort>() == kAye;
  return showDialog<Dialog::sailingTime>(sailingDays()) == kAye;
}

}  // namespace

const char* chartArrowName() {
  // The places are numbered as the chart's regions are.
  int16_t place = hitRegion(kChartRegions, kChartRegionCount);
  return place < 0 ? "" : placeName(place);
}

void drawStatusPanel() {
  char row[kRowCapacity];
  setTextCursor(kPanelRow, 0);
  drawPanelRule(kTopLeft, kTopRight);
  std::snprintf(row, sizeof row, "%c%c   Day: %2i  Port: %-15s   %c%c", kTopLeft, kBottomRight, voyage.day,
                placeName(voyage.port), kBottomLeft, kTopRight);
  drawText(row);
  std::snprintf(row, sizeof row, "%c    Men: %2i  Food: %3i  Gold: %5li   %c", kSide, voyage.men, voyage.food,
                long(voyage.gold), kSide);
  drawText(row);
  std::snprintf(row, sizeof row, "%c%c      Cannonball & Powder: %2i       %c%c", kBottomLeft, kTopRight, voyage.shot,
                kTopLeft, kBottomRight);
  drawText(row);
  drawPanelRule(kBottomLeft, kBottomRight);
}

void chooseDestination() {
  hidePointer();
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, "pak\\africa.pak", kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  drawStatusPanel();
  showDialog<Dialog::chooseDestination>();

  setPointerClip(kChartClip);
  // From a multiple of 3 the keypad's sideways steps land on every port's column.
  pointer.pointerX = int16_t(pointer.pointerX / kKeypadStepColumns * kKeypadStepColumns);
  showPointer(pointer.pointerX, pointer.pointerY);

  for (;;) {
    // A break ends the choice with the destination held so far; its question
    // still comes, answered at once, and its passage is charged. The voyage
    // step then ends without sailing.
    int16_t place = pickPlace();
    if (place >= 0) voyage.destination = place;
    if (confirmSail() || quitFlag) break;
  }
  chargePassage();
  hidePointer();
}
