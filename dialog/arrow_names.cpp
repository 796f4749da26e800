// The name under the arrow in a screen's table of regions.
#include "dialog/arrow_names.h"

#include "core/reset.h"
#include "dialog/regions.h"

namespace {
// The namer of the screen waiting now; the machine asks it through
// namedWhereVisible.
platform::ArrowNamer screenNamer = nullptr;

[[maybe_unused]] const bool registered = registerReset([] {
  screenNamer = nullptr;
  platform::setArrowNamer(nullptr);
});

const char* namedWhereVisible() {
  if (!pointer.pointerVisible) return nullptr;
  return screenNamer ? screenNamer() : "";
}
}  // namespace

ArrowNaming::ArrowNaming(platform::ArrowNamer namer) : previous(screenNamer) {
  screenNamer = namer;
  platform::setArrowNamer(namedWhereVisible);
}

ArrowNaming::~ArrowNaming() {
  screenNamer = previous;
  platform::setArrowNamer(previous ? namedWhereVisible : nullptr);
}

const char* nameUnderArrow(const Region* table, const char* const* names, int16_t count) {
  int16_t hit = hitRegion(table, count);
  return hit < 0 ? "" : names[hit];
}
