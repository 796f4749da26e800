// The names of the things under the arrow, for a player who cannot see the
// screen (the machine's narration tells them to the host). A screen that waits
// for a press on its regions names them for as long as it waits; each table of
// names stands beside the regions it names. Naming reads the pointer and the
// game's state only: it never changes the course of play.
#pragma once

#include <cstdint>

#include "input/pointer.h"
#include "machine/machine.h"

// Names the regions under the arrow with namer while it lives; then the namer
// before it names them again (a dialog over a screen gives the screen back).
// While the arrow is hidden (a click sounding, a ball in flight, between two
// dialogs) nothing new is named: the name told last stands.
class ArrowNaming {
 public:
  explicit ArrowNaming(platform::ArrowNamer namer);
  ~ArrowNaming();
  ArrowNaming(const ArrowNaming&) = delete;
  ArrowNaming& operator=(const ArrowNaming&) = delete;

 private:
  platform::ArrowNamer previous;
};

// The name of the region a press would hit (the first of the table under the
// arrow, as hitRegion finds it); "" when the arrow is on none.
const char* nameUnderArrow(const Region* table, const char* const* names, int16_t count);
