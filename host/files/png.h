// RGB images written as PNG files (screenshots, previews).
#pragma once

#include <cstdint>

namespace platform {

// rgb holds width x height pixels, 0xRRGGBB, row after row. False on failure.
bool writeRgbPng(const char* path, int width, int height, const uint32_t* rgb);

}  // namespace platform
