// The soak's random player: from a seed, a list of headless script commands of
// a player who points and presses anywhere with every device at once (keypad,
// mouse motion and buttons, joystick) and types keys. Every command but `wait`
// is exactly one input event, so the events the game took tell how far into
// the list it got.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace soak {

// splitmix64: a good spread from consecutive seeds, and the same list on
// every machine (the standard distributions are not portable).
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return int(next() % uint64_t(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
};

inline bool isInputCommand(const std::string& command) { return command.compare(0, 5, "wait ") != 0; }

inline std::string randomKey(Random& random) {
  static const char* const kNamed[] = {"enter", "space", "esc", "backspace", "tab", "up", "down", "left", "right"};
  static const char kTyped[] = "abcdefghijklmnopqrstuvwxyzYN0123456789";
  int pick = random.below(10);
  if (pick < 5) return "kp" + std::to_string(random.below(10));  // the keypad pointer moves and presses
  if (pick < 7) return kNamed[random.below(int(std::size(kNamed)))];
  return std::string(1, kTyped[random.below(int(sizeof kTyped - 1))]);
}

// A stick position: mostly at the stops and the centre, where a player holds it.
inline std::string stickAxis(Random& random) {
  static const char* const kStops[] = {"-1", "-0.5", "0", "0", "0.5", "1"};
  if (random.below(4) == 0) return std::to_string(random.between(-100, 100) / 100.0);
  return kStops[random.below(int(std::size(kStops)))];
}

inline std::string mouseCount(Random& random) {
  if (random.below(20) == 0) return std::to_string(random.between(-32768, 32767));
  return std::to_string(random.between(-120, 120));
}

// count input commands, with pauses between them as a player makes them:
// short ones often, now and then a long one (a passage or a battle goes on
// meanwhile). Ctrl-Break comes now and then, as a player presses it.
inline std::vector<std::string> randomCommands(uint64_t seed, int count) {
  Random random(seed);
  std::vector<std::string> commands;
  for (int inputs = 0; inputs < count;) {
    int pick = random.below(1000);
    if (pick < 350) {
      commands.push_back("key " + randomKey(random));
    } else if (pick < 400) {
      // A typed word: a name at the top-ten table, a number at the device menu.
      for (int n = random.between(1, 6); n > 0 && inputs < count; --n, ++inputs) {
        commands.push_back("key " +
                           std::string(1, char(random.below(3) ? 'a' + random.below(26) : '0' + random.below(10))));
      }
      continue;
    } else if (pick < 590) {
      commands.push_back("mouse " + mouseCount(random) + " " + mouseCount(random));
    } else if (pick < 740) {
      commands.push_back(random.below(2) ? "button down" : "button up");
    } else if (pick < 850) {
      commands.push_back("stick " + stickAxis(random) + " " + stickAxis(random));
    } else if (pick < 999) {
      commands.push_back(random.below(2) ? "fire down" : "fire up");
    } else if (random.below(4) == 0) {
      commands.push_back("break");
    } else {
      continue;
    }
    ++inputs;
    int pause = random.below(100);
    if (pause < 35) {
      commands.push_back("wait " + std::to_string(random.between(1, 12)));
    } else if (pause < 38) {
      commands.push_back("wait " + std::to_string(random.between(20, 200)));
    }
  }
  return commands;
}

// Commands after the final Ctrl-Break: the score screen and the another-voyage
// question get random answers too.
constexpr int kTailCommands = 50;

// A whole voyage: mostly the device menu answered first as a player does
// (keypad, joystick or mouse, a third each; the joystick said yes to and left
// centred for its calibration), else typed at at random like the rest; then
// count random commands, Ctrl-Break, and a short random tail.
inline std::vector<std::string> voyageCommands(uint64_t seed, int count) {
  static const std::vector<std::string> kDeviceAnswers[] = {
      {"key 1", "key enter", "key space"},
      {"stick 0 0", "fire up", "key 2", "key enter", "key y", "key enter", "key space"},
      {"key 3", "key enter"},
  };
  Random random(seed);
  std::vector<std::string> commands;
  if (random.below(10) != 0) commands = kDeviceAnswers[random.below(3)];
  // Moved in, not copied: the soak makes a list for every voyage.
  std::vector<std::string> body = randomCommands(random.next(), count);
  commands.reserve(commands.size() + body.size() + 1 + 2 * kTailCommands);
  std::move(body.begin(), body.end(), std::back_inserter(commands));
  commands.push_back("break");
  std::vector<std::string> tail = randomCommands(random.next(), kTailCommands);
  std::move(tail.begin(), tail.end(), std::back_inserter(commands));
  return commands;
}

}  // namespace soak
