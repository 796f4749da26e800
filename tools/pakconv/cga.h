// The CGA colour set and the four colours a picture can show.
#pragma once

#include <array>
#include <cstdint>

// RGB (0xRRGGBB) of the sixteen CGA colours.
uint32_t cgaColour(int index);

// The RGB of pixel values 0-3 for a palette number (0 or 1) and a background value
// (0-15, plus 16 for the intensified palette colours), as the screen shows them.
std::array<uint32_t, 4> pictureColours(int palette, int background);

// The pixel value 0-3 whose colour is nearest to rgb; far is set when even that
// one is further than a rasteriser's rounding can explain.
int nearestPixelValue(const std::array<uint32_t, 4>& colours, uint32_t rgb, bool* far);
