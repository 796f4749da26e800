// The set-up of a new voyage and the passing of days.
#pragma once

#include <cstdint>

void newVoyage();
void advanceDays(int16_t days);
