// Tests start every case from the program-start state of every module: each
// module registers the reset of its own state here, and one call runs them all.
#pragma once

// Adds a module's reset; returns true so that a module can register from the
// initialiser of a namespace-scope constant.
bool registerReset(void (*reset)());

// Tests: every registered module back to its state at program start (the
// machine itself is reset by the headless host's start).
void resetForTests();
