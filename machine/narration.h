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
  written,    // text on the screen with no box: the console's, a prompt, a table's line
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
// While a run is replayed to be continued nobody follows the arrow: its names
// are not asked for, each pump, until the run goes live (a dialog's words are
// still told). Ended, the thing under the arrow is told anew.
void quietArrowNames(bool quiet);

// The console's side (video.cpp, machine.cpp). What the console prints is
// gathered and told as one line at the next pump or before the next thing
// told, so a passage broken over the screen's rows is heard whole. While a
// line is read its echo is not gathered: the line typed so far is told on
// each change instead.
void narrateConsoleChar(char c);
void narrateTyping(bool typing);
void narrateTyped(const char* text);

}  // namespace platform
