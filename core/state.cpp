/*
 * Holds the game record, zeroed at start and by resetForTests, so gameStatus begins as won.
 */
#include "core/state.h"

#include "core/reset.h"

VoyageState voyage = {};

namespace {
[[maybe_unused]] const bool registered = registerReset([] { voyage = VoyageState{}; });
}
