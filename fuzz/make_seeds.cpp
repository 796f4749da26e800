// Writes the seed inputs of the fuzz targets: make_seeds OUT PAK makes
// OUT/<target>/ from the built data files in PAK and from inputs made here.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scores.h"
#include "host/recording/recording.h"
#include "machine/input_stream.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path out;

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(out / target);
  std::ofstream(out / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void putWord(Bytes& b, int value) {
  b.push_back(uint8_t(value));
  b.push_back(uint8_t(value >> 8));
}

// The 28-byte header, the image plane and, for a masked sprite, the mask.
Bytes sprite(int kind, int width, int height, int saveUnder = 0) {
  Bytes b;
  int words[14] = {kind, saveUnder, 0, height, width, 1, width * height, 0, 0, 0, 0, 0, 0, 1};
  for (int w : words) putWord(b, w);
  for (int plane = 0; plane < (kind == 0 ? 2 : 1); ++plane)
    for (int i = 0; i < width * height; ++i) b.push_back(uint8_t(i * 37 + plane * 0x55));
  return b;
}

// Positions for the sprite target, then the sprite file.
Bytes placed(const std::vector<std::pair<int, int>>& positions, const Bytes& spriteFile) {
  Bytes b{uint8_t(positions.size())};
  for (auto [x, y] : positions) {
    putWord(b, x);
    putWord(b, y);
  }
  b.insert(b.end(), spriteFile.begin(), spriteFile.end());
  return b;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  out = argv[1];
  fs::path pak = argv[2];

  for (const char* name : {"LOGO.pak", "map.pak", "title.pak"}) seed("picture", name, file(pak / name));

  // Off every edge, and sprites wider and taller than the screen at negative positions.
  std::vector<std::pair<int, int>> edges = {{-3, -5}, {318, 198}, {-100, 100}, {150, -300}, {319, -1}, {-32768, 32767}};
  seed("sprite", "ball", placed(edges, file(pak / "ball0.spr")));
  seed("sprite", "ship", placed(edges, file(pak / "ship00.spr")));
  seed("sprite", "masked", placed({{-2, -2}, {300, 190}}, sprite(0, 6, 9)));
  seed("sprite", "wide", placed({{-40, -20}, {-200, 50}, {10, -10}}, sprite(1, 90, 170)));
  seed("sprite", "wide-under", placed({{-40, -20}, {-200, 50}, {10, -10}}, sprite(1, 90, 170, 1)));
  seed("sprite", "masked-under", placed({{-30, -7}, {317, 100}, {5, 197}}, sprite(0, 30, 150, 1)));
  seed("sprite", "tall", placed({{-8, -30}, {-1, -205}, {300, -5}}, sprite(1, 70, 210)));

  seed("fonts", "fastfont", file(pak / "fastfont.fnt"));
  seed("fonts", "panel", file(pak / "fonts.fnt"));

  TopTen table{};
  for (int i = 0; i < kTopTenEntries; ++i) {
    std::snprintf(table.topName[i], kNameField, "Captain %d", i);
    table.topGold[i] = 100000 - 9000 * i;
  }
  Bytes scoreFile(kScoreFileBytes);
  encodeTopTen(table, scoreFile.data());
  seed("scores", "table", scoreFile);
  seed("scores", "short", Bytes(scoreFile.begin(), scoreFile.begin() + 100));

  platform::recording::Recording r;
  auto run = [&](uint64_t delta, uint64_t count) {
    platform::recording::Recording::Item item;
    item.delta = delta;
    item.count = count;
    r.items.push_back(item);
  };
  auto event = [&](platform::InputEvent e) {
    platform::recording::Recording::Item item;
    item.isEvent = true;
    item.event = e;
    r.items.push_back(item);
  };
  platform::InputEvent e;
  run(0, 1);
  e.kind = platform::InputEvent::stick, e.connected = true, e.x = 0.5f, e.y = -1;
  event(e);
  run(1193, 20);
  e = {}, e.kind = platform::InputEvent::key, e.scanCode = 2, e.character = '1';
  event(e);
  e = {}, e.kind = platform::InputEvent::keypadKey, e.digit = 5;
  event(e);
  run(1190, 3);
  e = {}, e.kind = platform::InputEvent::mouseMotion, e.dx = -7, e.dy = 300;
  event(e);
  e = {}, e.kind = platform::InputEvent::mouseButton, e.down = true;
  event(e);
  e = {}, e.kind = platform::InputEvent::numLockKey;
  event(e);
  e = {}, e.kind = platform::InputEvent::ctrlBreak;
  event(e);
  run(65536, 2);
  e = {}, e.kind = platform::InputEvent::quit;
  event(e);
  run(1193, 1);
  seed("recording", "session", platform::recording::serialize(r));
  r.version = 2;
  seed("recording", "version2", platform::recording::serialize(r));
  // The table the game found and the data files it read (none of them the fuzzer's).
  r.version = platform::recording::kVersion;
  r.hasTable = true;
  r.table = scoreFile;
  platform::recording::DataFile title;
  title.name = "pak/title.pak", title.present = true, title.size = 1234, title.hash = 0x0123456789ABCDEFu;
  platform::recording::DataFile missing;
  missing.name = "pak/none.pak";
  r.dataFiles = {title, missing};
  seed("recording", "depends", platform::recording::serialize(r));
  // A clock that stands as long as a recording may hold it, then moves on.
  r = {};
  run(0, platform::recording::kMaxFrozenPumps);
  run(1193, platform::recording::kMaxFrozenPumps / 1193 + 1);
  seed("recording", "frozen", platform::recording::serialize(r));
  // Large: a window's pumps, a byte each (a value as far on as the one two back).
  Bytes large = platform::recording::serialize(r);
  large.pop_back();
  large.insert(large.end(), 300000, uint8_t(16));
  large.push_back(3);
  seed("recording", "large", large);

  seed("script", "keys", bytes("type Aye 1\nkey enter\nkey kp5\nwait 3\nsettle\nbreak\nquit\n"));
  seed("script", "devices",
       bytes("mouse 3 -4\nbutton down\nbutton up\nstick -1 0.5\nfire down\nfire up\n# comment\nkey esc\nwait 0\n"));
  seed("script", "errors", bytes("key nothing\nmouse 1\nwait -1\nstick 2 2\n"));
  // Large scripts: a first byte from 0xF0 repeats the rest (one long type line,
  // many counted keys), and a plain one past 4,096 bytes lets inputs grow.
  seed("script", "long-line", bytes("\xFCtype a b # kept "));
  seed("script", "many-keys", bytes("\xF8key kp6 1000\nsettle\n"));
  std::string plain;
  while (plain.size() < 65536) plain += "key kp4\ntype Aye\nkey enter 3\nwait 1\n";
  seed("script", "plain-large", bytes(plain));
  return 0;
}
