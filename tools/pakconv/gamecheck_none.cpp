// Built when the game's graphics library is not linked: the converter's own
// round-trip checks stand alone.
#include "gamecheck.h"

void checkPictureInGame(const std::string&, const std::string&, const uint8_t*) {}
void checkSpriteInGame(const std::string&, const std::string&, int, int, int, int, const std::vector<uint8_t>&,
                       const std::vector<uint8_t>&) {}
