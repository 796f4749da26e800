// The converter's check of its outputs through the game's own loaders: every file
// is read back as the game reads it and must give what the converter meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// outDir is the data directory (it holds pak/); relativePath the file below it.
void checkPictureInGame(const std::string& outDir, const std::string& relativePath, const uint8_t* expectedScreen);
void checkSpriteInGame(const std::string& outDir, const std::string& relativePath, int kind, int saveUnder, int width,
                       int height, const std::vector<uint8_t>& image, const std::vector<uint8_t>& mask);
