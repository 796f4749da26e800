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
#include <map>
#include <string_view>

#include "host/headless/headless.h"
#include "host/headless/narration_log.h"
#include "host/headless/script.h"
#include "host/headless/script_source.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"
#include "machine/screenshot.h"

namespace platform::headless {

ScriptIdle scriptIdle;

namespace {

// The longest `wait`: about fifteen hours of clock ticks, far from any overflow.
constexpr long long kMaxWaitTicks = 1000000;
constexpr long long kMaxKeyRepeat = 1000;

// The presses a line of the script has still to give, one a wait for the
// player: the rest of a `type` line, or a key given a count.
struct Presses {
  int lineNumber = 0;
  std::string_view typing;  // characters not typed yet (the line stays loaded meanwhile)
  std::string key;
  long long keysLeft = 0;
  bool pending() const { return !typing.empty() || keysLeft > 0; }
};

struct Script {
  ScriptSource source;
  Presses presses;
  bool active = false;
  uint64_t waitUntil = 0;  // a `wait` in progress
  uint64_t blockedSince = 0;
  std::map<std::string, CommandHandler, std::less<>> extra;
};

Script script;

// The idle marks follow the script's wait and its block.
void setWaitUntil(uint64_t until) {
  script.waitUntil = until;
  scriptIdle.quietUntil = script.active ? until : 0;
}

// Key names of the script: one character, or a named key.
bool keyFromName(const std::string& name, uint8_t* scan, uint8_t* character, int* keypadDigit) {
  static const std::map<std::string, std::pair<uint8_t, uint8_t>> named = {
      {"enter", {0x1C, 13}}, {"esc", {0x01, 27}}, {"backspace", {0x0E, 8}}, {"tab", {0x0F, 9}}, {"space", {0x39, 32}},
      {"up", {72, 0}},       {"down", {80, 0}},   {"left", {75, 0}},        {"right", {77, 0}}, {"home", {0x47, 0}},
      {"end", {0x4F, 0}},    {"pgup", {0x49, 0}}, {"pgdn", {0x51, 0}},      {"f1", {0x3B, 0}}};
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
  if (name == "f1") {
    requestHelp();  // the host's key, as in the window: never the game's
  } else if (digit >= 0) {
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

constexpr std::string_view kBlanks = " \t\n\v\f\r";

// The words of the text, split at blanks.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  out.reserve(4);  // a command has a few words: one allocation, not one for each
  for (size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    size_t end = text.find_first_of(kBlanks, at);
    out.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
  }
  return out;
}

// A whole number from low to high, and nothing else in the word.
bool parseInteger(const std::string& word, long long low, long long high, long long* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (end != word.c_str() + word.size() || errno == ERANGE || v < low || v > high) return false;
  *value = v;
  return true;
}

bool parseReal(const std::string& word, double low, double high, float* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size() || !std::isfinite(v) || v < low || v > high) return false;
  *value = float(v);
  return true;
}

bool parseUpDown(std::string_view rest, bool* down) {
  std::vector<std::string> w = words(rest);
  if (w.size() != 1 || (w[0] != "down" && w[0] != "up")) return false;
  *down = w[0] == "down";
  return true;
}

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Script text quoted in a message.
std::string quoted(std::string_view text) { return "\"" + shownInMessage(text) + "\""; }

bool isInputCommand(std::string_view command) {
  return command == "key" || command == "type" || command == "mouse" || command == "place" || command == "button" ||
         command == "stick" || command == "fire" || command == "break" || command == "focus";
}

// One line of the script: its command word and the rest. `#` starts a
// comment, except in a `type` line, which keeps the rest of the line as it
// stands.
struct Command {
  std::string_view name, rest;
  bool needsReady = false;  // it waits until the game waits for the player
};

Command parseLine(std::string_view line) {
  size_t hash = line.find('#');
  std::string_view head = trim(hash == std::string_view::npos ? line : line.substr(0, hash));
  size_t space = head.find_first_of(" \t");
  Command command;
  command.name = head.substr(0, space);
  if (command.name == "type") {
    std::string_view rest = line.substr(line.find("type") + 4);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    command.rest = rest;
  } else {
    command.rest = space == std::string_view::npos ? std::string_view() : trim(head.substr(space));
  }
  // Known once for the line: a line blocked on the player is looked at on every pump.
  command.needsReady = isInputCommand(command.name) || command.name == "settle";
  return command;
}

// The line to run next, parsed once: a line waiting for the player is looked
// at on every pump, and it may be long.
struct NextLine {
  bool known = false;
  SourceLine line;
  Command command;
};
NextLine nextLine;

bool peekCommand(SourceLine* line, Command* command) {
  if (!nextLine.known) {
    if (!peekLine(script.source, &nextLine.line)) return false;
    nextLine.command = parseLine(nextLine.line.text);
    nextLine.known = true;
  }
  *line = nextLine.line;
  *command = nextLine.command;
  return true;
}

void takeCommand() {
  takeLine(script.source);
  nextLine.known = false;
}

void pressKeyOfLine(int lineNumber, std::string_view name) {
  if (!pressNamedKey(std::string(name))) scriptError(lineNumber, "unknown key " + quoted(name));
}

void runInputCommand(int lineNumber, std::string_view command, std::string_view rest) {
  std::vector<std::string> w = words(rest);
  bool down = false;
  if (command == "key") {
    pressKeyOfLine(lineNumber, rest);
  } else if (command == "mouse") {
    long long dx = 0, dy = 0;
    bool valid =
        w.size() == 2 && parseInteger(w[0], INT16_MIN, INT16_MAX, &dx) && parseInteger(w[1], INT16_MIN, INT16_MAX, &dy);
    if (!valid) scriptError(lineNumber, "mouse needs two counts from -32768 to 32767: " + quoted(rest));
    moveMouse(int16_t(dx), int16_t(dy));
  } else if (command == "place") {
    long long x = 0, y = 0;
    bool valid = w.size() == 2 && parseInteger(w[0], 0, 319, &x) && parseInteger(w[1], 0, 199, &y);
    if (!valid) scriptError(lineNumber, "place needs a pixel of the picture, 0 to 319 and 0 to 199: " + quoted(rest));
    placeMouse(int16_t(x), int16_t(y));
  } else if (command == "button") {
    if (!parseUpDown(rest, &down)) scriptError(lineNumber, "button needs down or up: " + quoted(rest));
    setMouseButton(down);
  } else if (command == "stick") {
    float x = 0, y = 0;
    if (w.size() != 2 || !parseReal(w[0], -1, 1, &x) || !parseReal(w[1], -1, 1, &y))
      scriptError(lineNumber, "stick needs two positions from -1 to 1: " + quoted(rest));
    setStick(x, y);
  } else if (command == "fire") {
    if (!parseUpDown(rest, &down)) scriptError(lineNumber, "fire needs down or up: " + quoted(rest));
    setFire(down);
  } else if (command == "break") {
    if (!rest.empty()) scriptError(lineNumber, "break takes nothing after it: " + quoted(rest));
    requestBreak();
  } else if (command == "focus") {
    // The window's focus: lost pauses the game (unless that is turned off);
    // gained does nothing by itself, as a key or a click ends that pause.
    if (rest != "lost" && rest != "gained") scriptError(lineNumber, "focus needs lost or gained: " + quoted(rest));
    if (rest == "lost") playerAway();
  }
}

// The next press of a `type` line or of a key given a count.
void givePress(Presses& presses) {
  if (!presses.typing.empty()) {
    char c = presses.typing.front();
    presses.typing.remove_prefix(1);
    pressKeyOfLine(presses.lineNumber, c == ' ' ? std::string_view("space") : std::string_view(&c, 1));
    return;
  }
  --presses.keysLeft;
  pressKeyOfLine(presses.lineNumber, presses.key);
}

// A command that gives no input; false when there is none of that name.
bool runOtherCommand(int lineNumber, std::string_view command, std::string_view rest) {
  if (command == "settle") return true;
  if (command == "wait") {
    long long ticks = 0;
    std::vector<std::string> w = words(rest);
    if (w.size() != 1 || !parseInteger(w[0], 0, kMaxWaitTicks, &ticks))
      scriptError(lineNumber,
                  "wait needs a count of clock ticks from 0 to " + std::to_string(kMaxWaitTicks) + ": " + quoted(rest));
    // No time passes in a pause: its wait is over at once.
    if (ticks > 0 && !gamePaused()) setWaitUntil(now() + uint64_t(ticks) * 65536);
    return true;
  }
  if (command == "screenshot") {
    if (rest.empty()) scriptError(lineNumber, "screenshot needs a file name");
    // A file name ends at a NUL: one inside would name another file.
    std::string path(rest);
    if (path.find('\0') != std::string::npos || !writeScreenshot(path.c_str()))
      scriptError(lineNumber, "cannot write " + shownInMessage(rest) + ": " + std::strerror(errno));
    return true;
  }
  if (command == "narration") {
    if (rest.empty()) scriptError(lineNumber, "narration needs a file name");
    std::string path(rest), reason = "a NUL in the name";
    if (path.find('\0') != std::string::npos || !startNarrationLog(path, &reason))
      scriptError(lineNumber, "cannot write " + shownInMessage(rest) + ": " + reason);
    return true;
  }
  if (command == "quit") {
    requestQuit();
    return true;
  }
  auto extra = script.extra.find(command);
  if (extra == script.extra.end()) return false;
  extra->second(std::string(rest));
  return true;
}

}  // namespace

namespace {
// The script's lines as the pump meets them (runScript has the pumps that only wait).
[[gnu::noinline]] void feedScript(bool waiting) {
  scriptIdle.blocked = false;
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
      setWaitUntil(0);
    }
    // The presses a line has left come before the next line is looked at (a
    // look may let go of the text that line lies in).
    bool pressing = script.presses.pending();
    SourceLine line;
    Command command{"key", {}, true};
    if (!pressing && !peekCommand(&line, &command)) {
      if (ready || gamePaused()) {
        script.active = false;
        requestQuit();
      }
      return;
    }
    if (command.name.empty()) {
      takeCommand();
      continue;
    }
    // While paused the game takes nothing and waits for nothing: the script
    // goes on with the pause in the same pump.
    if (command.needsReady && !ready && !gamePaused()) {
      if (!script.blockedSince) script.blockedSince = now();
      if (now() - script.blockedSince > kSettleGiveUpClocks) {
        std::fprintf(stderr, "script: the game did not wait for input within an hour; quitting\n");
        script.active = false;
        requestQuit();
        return;
      }
      // Until the game waits for the player (or a pause comes), the pumps find
      // just this again. A block that began at time 0 is marked only from the
      // next pump, which starts it anew.
      scriptIdle.blocked = script.blockedSince != 0;
      scriptIdle.blockedSince = script.blockedSince;
      return;
    }
    script.blockedSince = 0;
    // The game takes an input before the next one; what the host took (F1, a
    // key in help, the focus) is no input of the game's and costs no pump.
    uint64_t posted = inputPostedCount();
    if (pressing) {
      givePress(script.presses);
      if (inputPostedCount() != posted) return;
      continue;
    }
    takeCommand();
    if (command.name == "key") {
      // "key NAME COUNT" is COUNT presses in a row, each its own input, so
      // a pointer walked across the screen takes one line.
      std::vector<std::string> w = words(command.rest);
      if (w.size() == 2) {
        long long count = 0;
        if (!parseInteger(w[1], 1, kMaxKeyRepeat, &count))
          scriptError(line.number, "key needs a count of presses from 1 to " + std::to_string(kMaxKeyRepeat) + ": " +
                                       quoted(command.rest));
        script.presses = Presses{line.number, {}, w[0], count};
        continue;
      }
    }
    if (command.name == "type") {
      // One key per character, each delivered as its own input.
      script.presses = Presses{line.number, command.rest, {}, 0};
      continue;
    }
    if (isInputCommand(command.name)) {
      runInputCommand(line.number, command.name, command.rest);
      if (inputPostedCount() != posted) return;
      continue;
    }
    if (!runOtherCommand(line.number, command.name, command.rest))
      scriptError(line.number, "unknown command " + quoted(command.name));
  }
}
}  // namespace

void runScript(bool waiting) {
  // A `wait` in progress: nothing to look at (most pumps of a scripted run), and
  // kept apart from the rest, whose frame would cost more than this does.
  if (script.active && script.waitUntil && now() < script.waitUntil) return;
  feedScript(waiting);
}

void resetScript() {
  clearSource(script.source);
  nextLine = NextLine{};
  script.presses = Presses{};
  script.active = false;
  script.waitUntil = 0;
  script.blockedSince = 0;
  scriptIdle = ScriptIdle{};
}

void loadScriptText(std::string text) {
  addToSource(script.source, std::move(text));
  script.active = true;
}

void addScriptCommand(const std::string& name, CommandHandler handler) { script.extra[name] = handler; }

}  // namespace platform::headless
