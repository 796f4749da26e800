// The headless back end: virtual time that advances a fixed step per pump, input
// from a script (or from tests), screenshots and the sound as WAV.
#include "platform/headless.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/backend.h"
#include "platform/fatal.h"
#include "platform/input_stream.h"
#include "platform/platform.h"
#include "platform/speaker_render.h"
#include "platform/wav_writer.h"

namespace platform::headless {

namespace {

// A run blocked on the player for this long (virtual) is abandoned as with quit.
constexpr uint64_t kSettleGiveUpClocks = uint64_t(kPitHz) * 3600;
constexpr int kSampleRate = 48000;
// Marks a queued line as one typed character, taken literally (even '#').
constexpr char kTypedKey = '\x01';

// What the script and the tests have made of the devices; every change goes to
// the machine through the input stream.
struct Input {
  bool mousePresent = true;
  float stickX = 0, stickY = 0;
  bool fire = false;
  bool joystickPresent = true;
  bool mouseInUse = false;
};

struct Script {
  std::deque<std::string> lines;
  bool active = false;
  uint64_t waitUntil = 0;   // a `wait` in progress
  bool settling = false;    // a `settle` in progress
  uint64_t blockedSince = 0;
  std::map<std::string, CommandHandler> extra;
};

struct Sound {
  bool enabled = false;
  std::string path;
  SpeakerRenderer renderer;
  WavWriter wav;
  std::vector<float> scratch;
  bool recordEvents = false;
  std::vector<SpeakerEvent> events;  // all events, for renderSoundTo
};

uint64_t virtualNow = 0;
Input input;
Script script;
Sound sound;

// Input the game does not read (mouse motion while another device is in use)
// stays in the machine and does not hold the script up.
bool inputConsumed() { return inputAllTaken(input.mouseInUse); }

void postStick() {
  InputEvent event;
  event.kind = InputEvent::stick;
  event.connected = input.joystickPresent;
  event.x = input.stickX;
  event.y = input.stickY;
  event.down = input.fire;
  postInput(event);
}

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

void pressNamedKey(const std::string& name) {
  uint8_t scan = 0, character = 0;
  int digit = -1;
  if (!keyFromName(name, &scan, &character, &digit)) {
    std::fprintf(stderr, "script: unknown key \"%s\"\n", name.c_str());
    return;
  }
  if (digit >= 0) {
    pushKeypadKey(digit);
  } else {
    pushKey(scan, character);
  }
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool isInputCommand(const std::string& command) {
  return command == "key" || command == "type" || command == "mouse" || command == "button" ||
         command == "stick" || command == "fire";
}

void runInputCommand(const std::string& command, const std::string& rest) {
  std::istringstream args(rest);
  if (command == "key") {
    pressNamedKey(rest.size() == 1 ? rest : trim(rest));
  } else if (command == "mouse") {
    int dx = 0, dy = 0;
    args >> dx >> dy;
    moveMouse(int16_t(dx), int16_t(dy));
  } else if (command == "button") {
    setMouseButton(trim(rest) == "down");
  } else if (command == "stick") {
    float x = 0, y = 0;
    args >> x >> y;
    setStick(x, y);
  } else if (command == "fire") {
    setFire(trim(rest) == "down");
  }
}

// Feeds the script. Input goes in only while the game waits for the player and
// has taken everything given before, one input per pump.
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
      if (virtualNow < script.waitUntil) return;
      script.waitUntil = 0;
    }
    if (script.lines.empty()) {
      if (ready) {
        script.active = false;
        requestQuit();
      }
      return;
    }
    std::string line = script.lines.front();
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
      if (!script.blockedSince) script.blockedSince = virtualNow;
      if (virtualNow - script.blockedSince > kSettleGiveUpClocks) {
        std::fprintf(stderr, "script: the game did not wait for input within an hour; quitting\n");
        script.active = false;
        requestQuit();
      }
      return;
    }
    script.blockedSince = 0;
    script.lines.pop_front();
    if (command == "type") {
      // One key per character, each delivered as its own input.
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        script.lines.push_front(std::string(1, kTypedKey) + (*it == ' ' ? std::string("space") : std::string(1, *it)));
      }
      continue;
    }
    if (isInputCommand(command)) {
      runInputCommand(command, rest);
      return;  // the game takes it before the next input
    }
    if (command == "settle") continue;
    if (command == "wait") {
      long ticks = std::strtol(rest.c_str(), nullptr, 10);
      if (ticks > 0) script.waitUntil = virtualNow + uint64_t(ticks) * 65536;
      continue;
    }
    if (command == "screenshot") {
      if (!writeScreenshot(rest.c_str())) std::fprintf(stderr, "script: cannot write %s\n", rest.c_str());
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
    std::fprintf(stderr, "script: unknown command \"%s\"\n", command.c_str());
  }
}

void renderSoundUntil(uint64_t clock) {
  if (!sound.enabled) return;
  sound.scratch.clear();
  speakerRendererRun(sound.renderer, clock, sound.scratch);
  wavWriterAppend(sound.wav, sound.scratch.data(), sound.scratch.size());
}

Backend makeBackend() {
  Backend b{};
  b.now = [] { return virtualNow; };
  b.pumpEvents = [](uint64_t, bool waiting, bool) {
    runScript(waiting);
    virtualNow += kPumpStep;
    renderSoundUntil(virtualNow);
  };
  b.speaker = [](const SpeakerEvent& event) {
    if (sound.recordEvents) sound.events.push_back(event);
    if (sound.enabled) speakerRendererPush(sound.renderer, event);
  };
  b.mousePresent = [] { return input.mousePresent; };
  b.mouseInUse = [](bool inUse) { input.mouseInUse = inUse; };
  b.shutdown = [] {
    if (sound.enabled) {
      wavWriterClose(sound.wav);
      sound.enabled = false;
    }
  };
  return b;
}

}  // namespace

void start(const Options& options) {
  virtualNow = 0;
  input = Input{};
  input.mousePresent = options.mousePresent;
  input.joystickPresent = options.joystickPresent;
  script.lines.clear();
  script.active = false;
  script.waitUntil = 0;
  script.blockedSince = 0;
  sound.events.clear();
  sound.recordEvents = options.recordSpeakerEvents;
  sound.enabled = false;
  sound.path = options.wavPath;
  setBackend(makeBackend());
  resetMachine();
  postStick();
  if (!options.wavPath.empty()) {
    speakerRendererReset(sound.renderer, kSampleRate);
    sound.enabled = wavWriterOpen(sound.wav, options.wavPath.c_str(), kSampleRate);
    if (!sound.enabled) std::fprintf(stderr, "cannot write %s\n", options.wavPath.c_str());
  }
  if (!options.scriptPath.empty()) {
    std::ifstream file(options.scriptPath);
    if (!file) {
      std::fprintf(stderr, "cannot read script %s\n", options.scriptPath.c_str());
      std::exit(2);
    }
    std::stringstream text;
    text << file.rdbuf();
    loadScriptText(text.str());
  }
}

void startForTests() {
  clearExitRoutines();
  Options options;
  options.recordSpeakerEvents = true;
  start(options);
}

void loadScriptText(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) script.lines.push_back(line);
  script.active = true;
}

void addScriptCommand(const std::string& name, CommandHandler handler) { script.extra[name] = handler; }

void pressKey(const std::string& name) { pressNamedKey(name); }
void moveMouse(int16_t dx, int16_t dy) {
  InputEvent event;
  event.kind = InputEvent::mouseMotion;
  event.dx = dx;
  event.dy = dy;
  postInput(event);
}
void setMouseButton(bool down) {
  InputEvent event;
  event.kind = InputEvent::mouseButton;
  event.down = down;
  postInput(event);
}
void setStick(float x, float y) {
  input.stickX = x;
  input.stickY = y;
  postStick();
}
void setFire(bool down) {
  input.fire = down;
  postStick();
}
void setMouseConnected(bool present) { input.mousePresent = present; }
void setJoystickConnected(bool present) {
  input.joystickPresent = present;
  postStick();
}
bool mouseInUse() { return input.mouseInUse; }

void advanceTicks(uint32_t ticks) {
  uint64_t until = virtualNow + uint64_t(ticks) * 65536;
  while (virtualNow < until) pump();
}

const std::string& wavPathInUse() { return sound.path; }

void renderSoundTo(std::vector<float>& samples) {
  SpeakerRenderer renderer;
  speakerRendererReset(renderer, kSampleRate);
  for (const SpeakerEvent& event : sound.events) speakerRendererPush(renderer, event);
  speakerRendererRun(renderer, virtualNow, samples);
}

}  // namespace platform::headless
