// RGB images written as PNG files (screenshots, previews).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// rgb holds width x height pixels, 0xRRGGBB, row after row: the bytes of a PNG
// file of them. False when it cannot be made.
bool encodeRgbPng(int width, int height, const uint32_t* rgb, std::vector<uint8_t>* png);
// Replaces the file at path whole (see safe_file.h). False with errno set.
bool writeRgbPng(const char* path, int width, int height, const uint32_t* rgb);
// The screen as presented, as a new file that replaces nothing: false with
// errno EEXIST when path is taken (by anything, a link too).
bool writeNewScreenshot(const std::string& path);

}  // namespace platform
