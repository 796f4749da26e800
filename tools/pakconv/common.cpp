/*
 * Shared steps of the converter's commands. An SVG source goes through rasterise to an image and
 * through mapColours to pixel values, while readRegions and readPoints take the preview marks from
 * the description; writeOutput and writePreview then put the results below the build directory.
 * Errors end the whole converter through fail or descriptionError, so callers have no error value
 * to test.
 */
#include "common.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/files/safe_file.h"

void makeDirectories(const std::string& path) {
  // Creates each parent in turn: "out/pak" makes "out", then "out/pak", where slash is npos and
  // substr takes the whole path. The search starts at 1 so that the leading slash of an absolute
  // path does not yield an empty part. A directory already there (EEXIST) is no error.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) fail("cannot create " + part);
    if (slash == std::string::npos) break;
  }
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

Image rasterise(const Options& options, const std::string& svg, int width, int height, const std::string& png) {
  size_t slash = png.rfind('/');
  if (slash != std::string::npos) makeDirectories(png.substr(0, slash));
  std::string w = std::to_string(width), h = std::to_string(height);
  pid_t child = fork();
  if (child < 0) fail("cannot start " + options.rsvg);
  if (child == 0) {
    // The arguments go straight to the program without a shell, so blanks or quotes in file names
    // need no escaping.
    execlp(options.rsvg.c_str(), options.rsvg.c_str(), "--width", w.c_str(), "--height", h.c_str(), "--output",
           png.c_str(), svg.c_str(), static_cast<char*>(nullptr));
    std::perror(options.rsvg.c_str());
    // Reached only when the exec failed. _exit leaves the stdio buffers copied from the parent
    // unflushed, which exit would write a second time; the non-zero status makes the parent fail
    // below.
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(options.rsvg + " failed on " + svg);
  }
  Image image;
  if (!readPng(png, &image) || image.width != width || image.height != height) fail("cannot read " + png);
  return image;
}

std::vector<int> mapColours(const Image& image, const std::array<uint32_t, 4>& colours, bool keepTransparency,
                            const std::string& what) {
  std::vector<int> values(image.pixels.size());
  int far = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t argb = image.pixels[i];
    unsigned alpha = argb >> 24;
    // Alpha 127 becomes transparent, 128 counts as opaque and keeps its own colour without
    // blending.
    if (keepTransparency && alpha < 128) {
      values[i] = -1;
      continue;
    }
    // Blend over the background, as the rasteriser's partly covered edge pixels
    // would show on the screen.
    uint32_t back = colours[0], rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      unsigned c = (argb >> shift) & 255, b = (back >> shift) & 255;
      // Adding 127 rounds to the nearest instead of down. Over a background of 0, a channel of 170
      // at alpha 128 gives (21760 + 127) / 255 = 85.
      unsigned mixed = keepTransparency ? c : (c * alpha + b * (255 - alpha) + 127) / 255;
      rgb |= mixed << shift;
    }
    bool isFar = false;
    values[i] = nearestPixelValue(colours, rgb, &isFar);
    // Partly transparent pixels are counted even when their colour matches exactly. The count only
    // feeds the warning; the conversion goes on.
    if (isFar || (alpha > 0 && alpha < 255)) ++far;
  }
  if (far)
    std::fprintf(stderr, "pakconv: %s: %d pixels are not one of the four colours (mapped to the nearest)\n",
                 what.c_str(), far);
  return values;
}

std::vector<PreviewRegion> readRegions(const Description& d) {
  std::vector<PreviewRegion> regions;
  for (const DescriptionLine& line : d.lines) {
    if (line.key != "region") continue;
    // The vertical value comes first here, -200..400, then the horizontal one, -80..160; a point
    // line gives them the other way round.
    if (line.values.size() != 5) descriptionError(d, line.number, "region NAME TOP LEFT BOTTOM RIGHT");
    regions.push_back({line.values[0], toNumber(d, line, 1, -200, 400), toNumber(d, line, 2, -80, 160),
                       toNumber(d, line, 3, -200, 400), toNumber(d, line, 4, -80, 160)});
  }
  return regions;
}

std::vector<PreviewPoint> readPoints(const Description& d) {
  std::vector<PreviewPoint> points;
  for (const DescriptionLine& line : d.lines) {
    if (line.key != "point") continue;
    if (line.values.size() != 3) descriptionError(d, line.number, "point NAME X Y");
    points.push_back({line.values[0], toNumber(d, line, 1, -80, 160), toNumber(d, line, 2, -200, 400)});
  }
  return points;
}

void writeOutput(const std::string& outDir, const std::string& relativePath, const std::vector<uint8_t>& bytes) {
  std::string path = outDir + "/" + relativePath;
  size_t slash = path.rfind('/');
  makeDirectories(path.substr(0, slash));
  // The game's own writer: beside and renamed, so a failed run never leaves a
  // half file behind, and never through a link.
  std::string reason;
  if (!platform::writeWholeFile(path, bytes.data(), bytes.size(), platform::WriteKind::replace, &reason)) {
    fail("cannot write " + path + ": " + reason);
  }
}

void writePreview(const std::string& outDir, const std::string& name, const Image& preview) {
  makeDirectories(outDir + "/preview");
  std::string path = outDir + "/preview/" + name + ".png";
  if (!writePng(path, preview)) fail("cannot write " + path);
}
