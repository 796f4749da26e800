#include "core/reset.h"

#include <vector>

namespace {
// Built on first use: modules register from their static initialisers, in
// whatever order the linker runs them.
std::vector<void (*)()>& resets() {
  static std::vector<void (*)()> all;
  return all;
}
}  // namespace

bool registerReset(void (*reset)()) {
  resets().push_back(reset);
  return true;
}

void resetForTests() {
  for (void (*reset)() : resets()) reset();
}
