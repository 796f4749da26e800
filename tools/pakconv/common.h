// What the converter's commands share: options, rasterising SVG sources, the
// art's colour mapping, preview marks and writing outputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cga.h"
#include "description.h"
#include "glyphs.h"
#include "pngio.h"
#include "preview.h"

struct Options {
  std::string command;
  std::string description;  // the source description file
  std::string outDir;       // the build directory: outputs go below it
  std::string rsvg = "rsvg-convert";
  std::string fontPath;     // the built fast font, for stamped text and labels
  std::string consoleFont;  // the console font the fast font is made from
};

// Rasterises an SVG at exactly width x height pixels into png (through
// rsvg-convert) and reads it; failures end the converter.
Image rasterise(const Options& options, const std::string& svg, int width, int height, const std::string& png);

// Pixel values 0-3 of an image in the four colours; a pixel less than half
// opaque is transparent (value -1) when keepTransparency is set, else it shows
// the background. Reports how many pixels were far from all four colours.
std::vector<int> mapColours(const Image& image, const std::array<uint32_t, 4>& colours, bool keepTransparency,
                            const std::string& what);

std::vector<PreviewRegion> readRegions(const Description& description);
std::vector<PreviewPoint> readPoints(const Description& description);

// Writes bytes to outDir/relativePath, creating directories; failure ends the converter.
void writeOutput(const std::string& outDir, const std::string& relativePath, const std::vector<uint8_t>& bytes);
void writePreview(const std::string& outDir, const std::string& name, const Image& preview);
// The file name without directory and extension (up to the first '.').
std::string baseName(const std::string& path);
void makeDirectories(const std::string& path);

// Commands.
int convertPicture(const Options& options);
int convertSprite(const Options& options);
int convertFastFont(const Options& options);
int convertPanelFont(const Options& options);
