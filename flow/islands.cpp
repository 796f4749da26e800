// Placeholder until the real island visit replaces it.
#include "flow/islands.h"

void islandVisit() {}
