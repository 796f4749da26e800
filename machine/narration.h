// The hosts' side of the narration (machine.h): where the words go. The web
// page puts them into a live region for a screen reader; headless can keep
// them in a file; the desktop leaves them.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace platform {

enum class NarrationKind : uint8_t {
  shown,      // a dialog's words and buttons
  pointedAt,  // the name of the thing the arrow has come onto
};
using NarrationSink = void (*)(NarrationKind kind, const char* text);
// Null: no narration (the start). Forgets the name last told.
void setNarrationSink(NarrationSink sink);
// A sink is set: the pump, which looks on every pass, calls narrateArrow only then.
extern bool narrationOn;

// Asks the screen's namer what is under the arrow and tells the sink when the
// name has changed to another thing; run by every pump. Coming off a thing onto
// nothing tells nothing, but the next thing is told even when it is the same;
// a namer with no news (null) changes nothing.
void narrateArrow();

}  // namespace platform
