// The sea chart on which every voyage step begins, with the ship's status panel.
#pragma once

#include <cstdint>

#include "input/pointer.h"

// The places on the chart, in place order: the islands are areas, each port a
// strip one byte column wide (a multiple of 3, where the keypad's steps land).
extern const Region kChartRegions[];
constexpr int16_t kChartRegionCount = 11;
// The name under the arrow on the chart: the place's, as the game writes it.
const char* chartArrowName();

// Shows the chart and the panel, lets the player point at a place and confirm
// the sail, then charges the passage. Returns with voyage.destination chosen
// and charged; a quit request ends the choice with the destination held so far,
// and that passage is charged too.
void chooseDestination();
// The five framed status rows (text rows 20-24) from the game state.
void drawStatusPanel();
