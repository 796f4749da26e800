// The script language of headless runs: one command a line, each input paced
// to the game's waits for the player, read from a file or given by tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "host/headless/headless.h"
#include "host/headless/script.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screenshot.h"

namespace platform::headless {

namespace {

// A run blocked on the player for this long (virtual) is abandoned as with quit.
constexpr uint64_t kSettleGiveUpClocks = uint64_t(kPitHz) * 3600;
// The longest `wait`: about fifteen hours of clock ticks, far from any overflow.
constexpr long long kMaxWaitTicks = 1000000;
constexpr long long kMaxKeyRepeat = 1000;
// Marks a queued line as one typed character, taken literally (even '#').
constexpr char kTypedKey = '\x01';

struct ScriptLine {
  int number;  // in the script text, for its errors
  std::string text;
};

struct Script {
  std::deque<ScriptLine> lines;
  bool active = false;
  uint64_t waitUntil = 0;   // a `wait` in progress
  bool settling = false;    // a `settle` in progress
  uint64_t blockedSince = 0;
  std::map<std::string, CommandHandler> extra;
};

Script script;

// Key names of the script: one character, or a named key.
bool keyFromName(const std::string& name, uint8_t* scan, uint8_t* character, int* keypadDigit) {
  static const std::map<std::string, std::pair<uint8_t, uint8_t>> named = {
      {"enter", {0x1C, 13}}, {"esc", {0x01, 27}},  {"backspace", {0x0E, 8}}, {"tab", {0x0F, 9}},
      {"space", {0x39, 32}}, {"up", {72, 0}},     {"down", {80, 0}},         {"left", {75, 0}},
      {"right", {77, 0}}};
  *keypadDigit = -1;
  if (name.size() == 3 && name.compare(0, 2, "kp") == 0 && name[2] >= '0' && name[2] <= '9') {
    *keypadDigit = name[2] - '0';
    return true;
  }
  auto it = named.find(name);
  if (it != named.end()) {
    *scan = it->second.first;
    *character = it->second.second;
    return true;
  }
  if (name.size() == 1) {
    static const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static const uint8_t kRowStart[] = {2, 16, 30, 44};
    char lower = char(std::tolower(uint8_t(name[0])));
    *scan = 0;
    for (int r = 0; r < 4; ++r) {
      if (const char* p = std::strchr(kRows[r], lower)) *scan = uint8_t(kRowStart[r] + (p - kRows[r]));
    }
    *character = uint8_t(name[0]);
    return true;
  }
  return false;
}

}  // namespace

bool pressNamedKey(const std::string& name) {
  uint8_t scan = 0, character = 0;
  int digit = -1;
  if (!keyFromName(name, &scan, &character, &digit)) return false;
  if (digit >= 0) {
    pushKeypadKey(digit);
  } else {
    pushKey(scan, character);
  }
  return true;
}

namespace {

// A line the run cannot go on from: one clear line naming it, exit status 2.
[[noreturn]] void scriptError(int lineNumber, const std::string& message) {
  std::fprintf(stderr, "kestrel: script line %d: %s\n", lineNumber, message.c_str());
  std::fflush(stderr);
  exitProgram(2);
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// A whole number from low to high, and nothing else in the word.
bool parseInteger(const std::string& word, long long low, long long high, long long* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (*end != 0 || errno == ERANGE || v < low || v > high) return false;
  *value = v;
  return true;
}

bool parseReal(const std::string& word, double low, double high, float* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (*end != 0 || !std::isfinite(v) || v < low || v > high) return false;
  *value = float(v);
  return true;
}

bool parseUpDown(const std::string& rest, bool* down) {
  std::vector<std::string> w = words(rest);
  if (w.size() != 1 || (w[0] != "down" && w[0] != "up")) return false;
  *down = w[0] == "down";
  return true;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool isInputCommand(const std::string& command) {
  return command == "key" || command == "type" || command == "mouse" || command == "button" ||
         command == "stick" || command == "fire" || command == "break";
}

void runInputCommand(int lineNumber, const std::string& command, const std::string& rest) {
  std::vector<std::string> w = words(rest);
  bool down = false;
  if (command == "key") {
    std::string name = rest.size() == 1 ? rest : trim(rest);
    if (!pressNamedKey(name)) scriptError(lineNumber, "unknown key \"" + name + "\"");
  } else if (command == "mouse") {
    long long dx = 0, dy = 0;
    bool valid = w.size() == 2 && parseInteger(w[0], INT16_MIN, INT16_MAX, &dx) &&
                 parseInteger(w[1], INT16_MIN, INT16_MAX, &dy);
    if (!valid) scriptError(lineNumber, "mouse needs two counts from -32768 to 32767: \"" + rest + "\"");
    moveMouse(int16_t(dx), int16_t(dy));
  } else if (command == "button") {
    if (!parseUpDown(rest, &down)) scriptError(lineNumber, "button needs down or up: \"" + rest + "\"");
    setMouseButton(down);
  } else if (command == "stick") {
    float x = 0, y = 0;
    if (w.size() != 2 || !parseReal(w[0], -1, 1, &x) || !parseReal(w[1], -1, 1, &y))
      scriptError(lineNumber, "stick needs two positions from -1 to 1: \"" + rest + "\"");
    setStick(x, y);
  } else if (command == "fire") {
    if (!parseUpDown(rest, &down)) scriptError(lineNumber, "fire needs down or up: \"" + rest + "\"");
    setFire(down);
  } else if (command == "break") {
    if (!rest.empty()) scriptError(lineNumber, "break takes nothing after it: \"" + rest + "\"");
    requestBreak();
  }
}

}  // namespace

void runScript(bool waiting) {
  bool ready = waiting && inputConsumed();
  if (!script.active) {
    // No script, or one used up: nothing more will come, so a wait for the
    // player ends the run as a quit does.
    if (ready) requestQuit();
    return;
  }
  while (true) {
    if (script.waitUntil) {
      if (now() < script.waitUntil) return;
      script.waitUntil = 0;
    }
    if (script.lines.empty()) {
      if (ready) {
        script.active = false;
        requestQuit();
      }
      return;
    }
    const int lineNumber = script.lines.front().number;
    std::string line = script.lines.front().text;
    size_t hash = line.find('#');
    std::string command, rest;
    if (!line.empty() && line[0] == kTypedKey) {
      command = "key";
      rest = line.substr(1);
    } else {
      std::string head = trim(hash == std::string::npos ? line : line.substr(0, hash));
      size_t space = head.find_first_of(" \t");
      command = head.substr(0, space);
      if (command == "type") {
        // type keeps the rest of the line as it stands, comments included.
        size_t at = line.find("type");
        rest = line.substr(at + 4);
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
      } else {
        rest = space == std::string::npos ? "" : trim(head.substr(space));
      }
    }
    if (command.empty()) {
      script.lines.pop_front();
      continue;
    }
    bool needsReady = isInputCommand(command) || command == "settle";
    if (needsReady && !ready) {
      if (!script.blockedSince) script.blockedSince = now();
      if (now() - script.blockedSince > kSettleGiveUpClocks) {
        std::fprintf(stderr, "script: the game did not wait for input within an hour; quitting\n");
        script.active = false;
        requestQuit();
      }
      return;
    }
    script.blockedSince = 0;
    script.lines.pop_front();
    if (command == "key" && line[0] != kTypedKey) {
      // "key NAME COUNT" is COUNT presses in a row, each its own input, so
      // a pointer walked across the screen takes one line.
      std::vector<std::string> w = words(rest);
      if (w.size() == 2) {
        long long count = 0;
        if (!parseInteger(w[1], 1, kMaxKeyRepeat, &count))
          scriptError(lineNumber, "key needs a count of presses from 1 to " + std::to_string(kMaxKeyRepeat) +
                                      ": \"" + rest + "\"");
        for (long long i = 0; i < count; ++i)
          script.lines.push_front(ScriptLine{lineNumber, std::string(1, kTypedKey) + w[0]});
        continue;
      }
    }
    if (command == "type") {
      // One key per character, each delivered as its own input.
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        std::string key = std::string(1, kTypedKey) + (*it == ' ' ? std::string("space") : std::string(1, *it));
        script.lines.push_front(ScriptLine{lineNumber, key});
      }
      continue;
    }
    if (isInputCommand(command)) {
      runInputCommand(lineNumber, command, rest);
      return;  // the game takes it before the next input
    }
    if (command == "settle") continue;
    if (command == "wait") {
      long long ticks = 0;
      std::vector<std::string> w = words(rest);
      if (w.size() != 1 || !parseInteger(w[0], 0, kMaxWaitTicks, &ticks))
        scriptError(lineNumber, "wait needs a count of clock ticks from 0 to " + std::to_string(kMaxWaitTicks) +
                                    ": \"" + rest + "\"");
      if (ticks > 0) script.waitUntil = now() + uint64_t(ticks) * 65536;
      continue;
    }
    if (command == "screenshot") {
      if (rest.empty()) scriptError(lineNumber, "screenshot needs a file name");
      if (!writeScreenshot(rest.c_str())) scriptError(lineNumber, "cannot write " + rest);
      continue;
    }
    if (command == "quit") {
      requestQuit();
      continue;
    }
    auto extra = script.extra.find(command);
    if (extra != script.extra.end()) {
      extra->second(rest);
      continue;
    }
    scriptError(lineNumber, "unknown command \"" + command + "\"");
  }
}

bool readScriptFile(const std::string& path, std::string* text, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    *error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    close(fd);
    return false;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      close(fd);
      return false;
    }
    text->append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

void resetScript() {
  script.lines.clear();
  script.active = false;
  script.waitUntil = 0;
  script.blockedSince = 0;
}

void loadScriptText(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) script.lines.push_back(ScriptLine{++number, line});
  script.active = true;
}

void addScriptCommand(const std::string& name, CommandHandler handler) { script.extra[name] = handler; }

}  // namespace platform::headless
