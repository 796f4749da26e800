// How the headless back end and its script language meet, inside host/headless/.
#pragma once

#include <cstdint>
#include <string>

namespace platform::headless {

// The script's side (script.cpp).
// Feeds the script at every pump. Input goes in only while the game waits for
// the player and has taken everything given before, one input per pump.
void runScript(bool waiting);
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
