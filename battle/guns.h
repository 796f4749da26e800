// The guns: the panel's controls and the loading drill, firing, the moves along
// the deck as the loop sees them, and the cannonball's flight.
#pragma once

#include <cstdint>

#include "dialog/dialog.h"

constexpr int kArcRows = 10;
constexpr int kArcLength = 40;
// The ball's arcs by elevation row: heights (the ball's top is drawn at height
// + 14), and the markers 254, 253, 252 (one size smaller), 251 (the top of the
// arc, descent begins) and 255 (the end; the height before it is where the
// ball lands).
extern const uint8_t arcTable[kArcRows][kArcLength];
constexpr uint8_t kArcEnd = 255;
constexpr uint8_t kArcTop = 251;
// The height where a ball of this arc row lands (the one before the end mark).
int16_t arcLanding(int16_t row);

// The regions of the battle screen, in pointer coordinates (edges included).
namespace battleRegions {
constexpr Region moveLeftA{184, 4, 199, 7};
constexpr Region moveRightA{184, 8, 199, 11};
constexpr Region moveLeftB{184, 72, 199, 75};
constexpr Region moveRightB{184, 76, 199, 79};
constexpr Region loadButton{168, 28, 183, 35};
constexpr Region elevationDown{168, 36, 183, 39};
constexpr Region elevationUp{168, 48, 183, 51};
constexpr Region fireButton{168, 52, 183, 59};
constexpr Region cancelButton{176, 64, 181, 75};
constexpr Region exitButton{176, 4, 183, 27};
constexpr Region drillStart{134, 48, 157, 54};
constexpr Region cannonRegion{118, 34, 173, 42};
constexpr Region stationA{126, 52, 141, 58};
constexpr Region stationB{142, 12, 173, 22};
constexpr Region stationC{126, 12, 133, 30};
constexpr Region panelClip{168, 0, 199, 79};
constexpr Region deckClip{110, 0, 199, 79};
// The number of gun i (1-15) in panel row 2, where guns are marked for loading.
constexpr Region gunRegion(int16_t i) { return Region{184, int16_t(8 + 4 * i), 191, int16_t(11 + 4 * i)}; }
}  // namespace battleRegions

// Interior colours of a gun's state cell.
constexpr uint8_t kCellDestroyed = 170, kCellLoaded = 85, kCellEmpty = 255;

void buttonPressed();
// The name of the control or the thing on deck under the arrow, for a player
// who cannot see the picture: first what a press would act on in this step of
// the loading, in buttonPressed's order, then whatever else lies there.
const char* battleArrowName();
void fireGun();
void moveToGun(int16_t dir);
bool movePending();
void finishMove();
void applyMove();
void ballStep();

// The deck image of a gun: the damaged deck when the gun is destroyed.
struct Sprite;
Sprite* deckSpriteOf(int16_t gun);
