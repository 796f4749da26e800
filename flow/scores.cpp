// Placeholder until the real score screen replaces it.
#include "flow/scores.h"

void showScores() {}
