/*
 * Works out from the environment where the player's own files belong, and saves screenshots there.
 * saveScreenshot takes its directory from screenshotDirectory, which prefers a pictures directory
 * that exists and falls back on the data directory; makeDirectories then creates what is lacking
 * before the picture is written. Looking a place up creates nothing, and an empty string means
 * that there is none.
 */
#include "host/files/user_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "host/files/png.h"
#include "host/files/safe_file.h"

namespace platform {

namespace {

constexpr uint64_t kLargestSettingsFile = 64 * 1024;

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// stat follows links, so a link to a directory counts as one.
bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// XDG_PICTURES_DIR="$HOME/Pictures" from the user-dirs file, with $HOME put in.
std::string picturesFromUserDirs() {
  std::string config = environment("XDG_CONFIG_HOME");
  std::string home = environment("HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (config.empty()) return "";
  // Read without blocking, and only a regular file: a FIFO there must not
  // hold the game still at F12.
  std::string text;
  if (!readRegularFile(config + "/user-dirs.dirs", kLargestSettingsFile, &text)) return "";
  std::istringstream in(text);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    // The prefix test comes first, so back() is not called on an empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    // Cuts off the key, which includes the opening quote, and the closing quote.
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }
  return "";
}

}  // namespace

std::string userDataDirectory() {
  std::string base = environment("XDG_DATA_HOME");
  // A relative path is passed over as if the variable were unset, as the XDG rules ask.
  if (base.empty() || base[0] != '/') {
    std::string home = environment("HOME");
    if (home.empty()) return "";
    base = home + "/.local/share";
  }
  return base + "/kestrel";
}

std::string userStateDirectory() {
  std::string base = environment("XDG_STATE_HOME");
  if (base.empty() || base[0] != '/') {
    std::string home = environment("HOME");
    if (home.empty()) return "";
    base = home + "/.local/state";
  }
  return base + "/kestrel";
}

bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Starting at 1 skips the root's slash: /a/b/c makes /a, then /a/b, and the call after the loop
  // the whole path. The results of mkdir are ignored because it also fails for directories already
  // there; the final check decides.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
  return isDirectory(path);
}

std::string screenshotDirectory() {
  // Both candidates are worked out before the loop, so the user-dirs file is read even when the
  // variable suffices.
  for (std::string candidate : {environment("XDG_PICTURES_DIR"), picturesFromUserDirs()}) {
    if (!candidate.empty() && isDirectory(candidate)) return candidate;
  }
  std::string home = environment("HOME");
  if (!home.empty() && isDirectory(home + "/Pictures")) return home + "/Pictures";
  return userDataDirectory();
}

std::string saveScreenshot(const uint32_t* rgb) {
  std::string directory = screenshotDirectory();
  if (!makeDirectories(directory)) return "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Several in one second get a number each. Each is made as a new file: an
  // existing picture, or a link put at the name, is never written.
  for (int n = 1; n < 1000; ++n) {
    std::string path = directory + "/kestrel-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    if (writeNewRgbPng(path, 320, 200, rgb)) return path;
    // Only a name already taken is worth another number; any other error ends the attempt.
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace platform
