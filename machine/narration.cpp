// The narration: words handed to the host's sink, never kept for the game.
#include "machine/narration.h"

#include <string>

namespace platform {

namespace {
struct Narration {
  NarrationSink sink = nullptr;
  ArrowNamer namer = nullptr;
  std::string lastPointedAt;
};
Narration narration;
}  // namespace

void narrate(const char* text) {
  if (narration.sink && text) narration.sink(NarrationKind::shown, text);
}

void setArrowNamer(ArrowNamer namer) { narration.namer = namer; }
ArrowNamer arrowNamer() { return narration.namer; }

bool narrationOn = false;

void setNarrationSink(NarrationSink sink) {
  narration.sink = sink;
  narrationOn = sink != nullptr;
  narration.lastPointedAt.clear();
}

void narrateArrow() {
  if (!narration.sink) return;
  const char* name = narration.namer ? narration.namer() : "";
  if (!name) return;
  if (narration.lastPointedAt == name) return;
  narration.lastPointedAt = name;
  if (*name) narration.sink(NarrationKind::pointedAt, name);
}

}  // namespace platform
