// How the headless back end and its script language meet, inside host/headless/.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "machine/pause.h"

namespace platform::headless {

// The script's side (script.cpp).
// Feeds the script at every pump. Input goes in only while the game waits for
// the player and has taken everything given before, one input per pump.
void runScript(bool waiting);

// What the pump looks at before it runs the script, kept by script.cpp: most
// pumps of a scripted run find a `wait` in progress, or a line that waits for
// the player in a pump that is no wait for the player, and have nothing to do.
struct ScriptIdle {
  uint64_t quietUntil = 0;  // a `wait` runs until then (0: none)
  bool blocked = false;     // the next line waits for the player, since blockedSince
  uint64_t blockedSince = 0;
};
extern ScriptIdle scriptIdle;
// An hour blocked on the player gives up the run.
constexpr uint64_t kSettleGiveUpClocks = uint64_t(kPitHz) * 3600;
// Whether runScript would do nothing at all in this pump.
inline bool scriptIdleNow(uint64_t now, bool waiting) {
  if (now < scriptIdle.quietUntil) return true;
  return !waiting && scriptIdle.blocked && now - scriptIdle.blockedSince <= kSettleGiveUpClocks && !gamePaused();
}
// No script loaded, none running, no wait, no presses left.
void resetScript();
// A key of the script's names (as pressKey takes them) into the input stream.
bool pressNamedKey(const std::string& name);

// The back end's side (headless.cpp).
// The virtual time now, in PIT input clocks.
uint64_t now();
// Whether the game has taken all input given so far (input for a device the
// game does not read counts as taken).
bool inputConsumed();

}  // namespace platform::headless
