// The passage from voyage.port to voyage.destination, which the chart offers
// and charges and the voyage step sails.
#pragma once

#include <cstdint>

// Days of sail from voyage.port to voyage.destination (0-9); both must be places.
int16_t sailingDays();
// 1 with chance days/6 (certain from 6 days on), else 0: one draw below 6.
int16_t encounterLikely();
// Lets the days of the passage pass and feeds the crew; a crew that runs out of
// food perishes, which raises quitFlag.
void chargePassage();
