// The player's settings file: what the desktop remembers between games, in
// plain "key = value" lines (inih reads them). A line that cannot be used is
// skipped with one warning and the rest kept; the file is written whole
// through the one safe writer, with the other keys as the file had them: the
// command line's values are for its run only.
#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/files/safe_file.h"
#include "host/files/user_files.h"
#include "host/sdl/desktop.h"

namespace platform::sdl {

namespace {

constexpr uint64_t kLargestSettingsFile = 64 * 1024;

struct SettingsFile {
  bool on = false;        // read at start, written on a change
  DesktopOptions values;  // as the file holds them (or the defaults)
};
SettingsFile settings;

bool parseWhole(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < low || n > high) return false;
  *out = int(n);
  return true;
}

bool parseSwitch(const char* text, bool* out) {
  if (std::strcmp(text, "yes") == 0 || std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) {
    return *out = true;
  }
  if (std::strcmp(text, "no") == 0 || std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) {
    return !(*out = false);
  }
  return false;
}

// The device menu's answer by name, stored as its number in the menu.
bool parseDevice(const char* text, int* out) {
  static const char* const kNames[] = {"keyboard", "joystick", "mouse"};
  for (int i = 0; i < 3; ++i) {
    if (std::strcmp(text, kNames[i]) == 0) return *out = i + 1, true;
  }
  return false;
}

// One line's key and value; 0 (a line inih counts as bad) when either is not known.
int takeSetting(void* user, const char* section, const char* key, const char* value) {
  DesktopOptions& o = *static_cast<DesktopOptions*>(user);
  if (*section) return 0;  // the file has no sections
  if (std::strcmp(key, "scale") == 0) return parseWhole(value, 0, 16, &o.scale);
  if (std::strcmp(key, "fullscreen") == 0) return parseSwitch(value, &o.fullscreen);
  if (std::strcmp(key, "volume") == 0) return parseWhole(value, 0, 100, &o.volume);
  if (std::strcmp(key, "speaker_filter") == 0) return parseSwitch(value, &o.speakerFilter);
  if (std::strcmp(key, "direct_pointer") == 0) return parseSwitch(value, &o.directPointer);
  if (std::strcmp(key, "device") == 0) return parseDevice(value, &o.device);
  return 0;
}

}  // namespace

std::string settingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = config && config[0] == '/' ? config : "";
  if (base.empty()) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    base = std::string(home) + "/.config";
  }
  return base + "/kestrel/kestrel.conf";
}

void loadSettings(DesktopOptions* options) {
  settings.on = true;
  std::string path = settingsPath();
  std::string text;
  if (path.empty() || !readRegularFile(path, kLargestSettingsFile, &text)) return;  // none yet: the defaults
  DesktopOptions read = *options;
  int bad = ini_parse_string(text.c_str(), takeSetting, &read);
  if (bad != 0) {
    std::fprintf(stderr, "kestrel: %s: line %d (and any other bad line) is not a setting; skipped\n", path.c_str(),
                 bad);
  }
  settings.values = read;
  *options = read;
}

void saveSetting(Setting setting, int value) {
  if (!settings.on) return;
  DesktopOptions& o = settings.values;
  switch (setting) {
    case Setting::scale: o.scale = value; break;
    case Setting::fullscreen: o.fullscreen = value != 0; break;
    case Setting::volume: o.volume = value; break;
    case Setting::speakerFilter: o.speakerFilter = value != 0; break;
  }
  std::string path = settingsPath();
  if (path.empty() || !makeDirectories(path.substr(0, path.find_last_of('/')))) return;
  const DesktopOptions& v = settings.values;
  static const char* const kDeviceLines[] = {"# device = keyboard, joystick or mouse answers the device menu\n",
                                             "device = keyboard\n", "device = joystick\n", "device = mouse\n"};
  char text[768];
  int n = std::snprintf(text, sizeof text,
                        "# Kestrel's settings, written by the game when they change in it. A line\n"
                        "# \"key = value\"; the command line overrides a setting for its run.\n"
                        "# scale: the window in multiples of 320 x 240, 1-16, 0 to fit the screen\n"
                        "scale = %d\n"
                        "fullscreen = %s\n"
                        "# volume: 0-100 per cent\n"
                        "volume = %d\n"
                        "speaker_filter = %s\n"
                        "direct_pointer = %s\n"
                        "%s",
                        v.scale, v.fullscreen ? "yes" : "no", v.volume, v.speakerFilter ? "yes" : "no",
                        v.directPointer ? "yes" : "no", kDeviceLines[v.device >= 1 && v.device <= 3 ? v.device : 0]);
  // A settings file that cannot be written leaves the game as it is.
  if (n > 0 && size_t(n) < sizeof text) writeWholeFile(path, text, size_t(n));
}

}  // namespace platform::sdl
