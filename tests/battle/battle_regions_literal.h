// The battle screen's control regions written out as numbers (top line, left
// byte column, bottom line, right byte column, edges included), for the tests
// to press at, apart from the game's own constants.
#pragma once

#include <cstdint>

#include "input/pointer.h"

namespace battleliteral {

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

// The numbers of guns 1 to 15 in panel row 2 (entry 0 is no gun).
constexpr Region kGunNumbers[16] = {
    {0, 0, -1, -1},     {184, 12, 191, 15}, {184, 16, 191, 19}, {184, 20, 191, 23},
    {184, 24, 191, 27}, {184, 28, 191, 31}, {184, 32, 191, 35}, {184, 36, 191, 39},
    {184, 40, 191, 43}, {184, 44, 191, 47}, {184, 48, 191, 51}, {184, 52, 191, 55},
    {184, 56, 191, 59}, {184, 60, 191, 63}, {184, 64, 191, 67}, {184, 68, 191, 71},
};
constexpr Region gunRegion(int16_t gun) { return kGunNumbers[gun]; }

}  // namespace battleliteral
