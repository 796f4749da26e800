// Prints the time of a full-screen picture decode+show (served from the cache,
// as every picture after its first load) and of one save-under sprite move.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Stores the low byte first: 8000 (0x1F40) goes out as 0x40, 0x1F. Bits above the sixteenth are
// dropped, so values must fit in a word.
void putWord(Bytes& out, int value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// A full-screen picture of 200 lines, each half one repeated byte and half
// 40 different bytes: about 8,600 bytes packed, like a detailed scene.
Bytes fullScreenPicture() {
  Bytes data;
  for (int line = 0; line < 200; ++line) {
    // Counts are stored less one, so 39 stands for 40 bytes. A line packs into 2 + 41 = 43 bytes,
    // and 200 lines into 8,600.
    data.push_back(0x80 | 39);
    data.push_back(uint8_t(line * 3));
    data.push_back(39);
    for (int i = 0; i < 40; ++i) data.push_back(uint8_t(line * 7 + i * 13));
  }
  Bytes file(7, 0);
  // The length covers the whole file, this word included: 7 + 16 + 8,600 = 8,623. The 16 are this
  // word, four single bytes and five words.
  putWord(file, int(7 + 16 + data.size()));
  for (int v : {1, 0, 1, 0}) file.push_back(uint8_t(v));
  for (int v : {0, 0, 8000, 80, 0}) putWord(file, v);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// A masked save-under sprite the size of a ship: 8 bytes (32 pixels) by 32 lines.
Bytes shipSpriteFile() {
  Bytes file;
  const int width = 8, height = 32, size = width * height;
  for (int w : {0, 1, 0, height, width, 0, size, 0, 0, 0, 0, 0, 0, 0}) putWord(file, w);
  // Both loops test i % 5 alike, so each 0xFF of the second block falls on a zero of the first.
  for (int i = 0; i < size; ++i) file.push_back(uint8_t(i % 5 == 0 ? 0 : 0x6C));
  for (int i = 0; i < size; ++i) file.push_back(uint8_t(i % 5 == 0 ? 0xFF : 0x00));
  return file;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Averages over the whole loop, its overhead included; calls must not be zero. The index lets the
// body vary its work.
template <typename F>
double nanosecondsPerCall(int calls, F&& call) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) call(i);
  std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  return elapsed.count() / calls;
}

}  // namespace

int main() {
  platform::headless::startForTests();
  // The process id keeps runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("kestrel_bench_graphics_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "pak");
  writeFile(dir / "pak" / "full.pak", fullScreenPicture());
  writeFile(dir / "pak" / "ship.spr", shipSpriteFile());
  platform::setDataDirectory(dir.c_str());

  auto first = Clock::now();
  // Timed alone and before the loops, since later loads come from the cache.
  loadPicture(picdraw.pictureBuffer, "pak\\full.pak", kPictureBufferSize);
  std::chrono::duration<double, std::micro> firstLoad = Clock::now() - first;

  const int pictures = 5000;
  double show = nanosecondsPerCall(pictures, [](int) {
    loadPicture(picdraw.pictureBuffer, "pak\\full.pak", kPictureBufferSize);
    showPicture(picdraw.pictureBuffer);
  });
  // Shows what the loop above left in the buffer, so it must come after it.
  double decodeOnly = nanosecondsPerCall(pictures, [](int) { showPicture(picdraw.pictureBuffer); });

  Sprite* ship = loadSprite("pak\\ship.spr");
  const int moves = 200000;
  double move = nanosecondsPerCall(moves, [ship](int i) {
    // x climbs from 0 to 60 and returns: step 59 gives 59, 61 gives 59, 119 gives 1.
    int step = i % 120;
    int x = step < 60 ? step : 120 - step;  // back and forth across the screen
    // y goes 60, 60, 62, 62, so some moves are diagonal.
    drawSprite(ship, int16_t(x + 1), int16_t(60 + (i & 2)));
  });
  hideSprite(ship);
  // The blocks go before the struct that holds their pointers.
  std::free(ship->image);
  std::free(ship->mask);
  std::free(ship);

  std::printf("picture first load from disk:        %10.1f us\n", firstLoad.count());
  std::printf("full-screen load (cached) + show:    %10.1f us per picture\n", show / 1000.0);
  std::printf("full-screen show (decode only):      %10.1f us per picture\n", decodeOnly / 1000.0);
  std::printf("save-under sprite move (8 x 32):     %10.1f ns per move\n", move);

  platform::setDataDirectory(".");
  std::filesystem::remove_all(dir);
  return 0;
}
