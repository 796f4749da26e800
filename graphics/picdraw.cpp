// Screen memory, picture files and their run-length decoder, the screen save and
// the battle band scroll.
#include "graphics/picdraw.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/reset.h"
#include "graphics/screen.h"
#include "machine/machine.h"

static constexpr const char* kSourceName = "picdraw";

PicdrawState picdraw;

namespace {

constexpr int kHeaderBytes = 16;
constexpr int kFilePrefixBytes = 7;
constexpr int kCacheNameBytes = 30;
constexpr int kCacheDataOffset = kCacheNameBytes + 2;

[[maybe_unused]] const bool registered = registerReset([] {
  for (int i = 0; i < picdraw.cacheCount; ++i) std::free(picdraw.pictureCache[i]);
  picdraw = PicdrawState{};
});

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

uint16_t cachedLength(const uint8_t* entry) { return readWord(entry + kCacheNameBytes); }

void addToCache(const char* name, const uint8_t* data, int length) {
  // The game shows 17 pictures; past the table's end a picture simply stays
  // uncached rather than overrunning it.
  if (picdraw.cachingOff || picdraw.cacheCount >= kCacheCapacity) return;
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(length) + kCacheDataOffset + 2));
  if (!block) {
    picdraw.cachingOff = true;
    return;
  }
  GAME_ASSERT(std::strlen(name) < size_t(kCacheNameBytes));
  std::memset(block, 0, kCacheNameBytes);
  std::memcpy(block, name, std::strlen(name));
  block[kCacheNameBytes] = uint8_t(length);
  block[kCacheNameBytes + 1] = uint8_t(length >> 8);
  std::memcpy(block + kCacheDataOffset, data, size_t(length));
  picdraw.pictureCache[picdraw.cacheCount++] = block;
}

// A picture is damaged when its header is incomplete or its end mark lies past
// the end of the file: the decoder would otherwise unpack whatever an earlier
// picture left in the buffer.
bool pictureIsComplete(const uint8_t* buffer, int stored) {
  int dataBytes = stored - 1;  // without the end-of-file byte
  if (dataBytes < kHeaderBytes) return false;
  int fileLength = dataBytes + kFilePrefixBytes;
  uint16_t countLimit = uint16_t(readWord(buffer) - 8);
  return countLimit <= fileLength - 8;
}

// The host's reason for a refused picture, with the file's real length.
std::string damageOf(FILE* file, const uint8_t* buffer, int stored, int capacity) {
  struct stat info;
  long long length = fstat(fileno(file), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
  std::string has = "it has " + std::to_string(length) + " bytes";
  if (stored >= capacity) {
    return has + ", more than the " + std::to_string(capacity + kFilePrefixBytes - 2) + " a picture may have";
  }
  if (stored - 1 < kHeaderBytes) {
    return has + ", too few for the " + std::to_string(kFilePrefixBytes + kHeaderBytes) + " of its prefix and header";
  }
  return "its header counts " + std::to_string(readWord(buffer)) + " bytes, the file has " + std::to_string(length);
}

// Writes of the decoder, kept inside screen memory whatever the header says.
inline void putScreenByte(int offset, uint8_t value) {
  if (offset >= 0 && offset < platform::kScreenBytes) platform::screen[offset] = value;
}

// One stored pixel byte p0 p1 p2 p3 as the screen bytes p0 p0 p1 p1 and p2 p2 p3 p3.
constexpr uint16_t widenPixelsOf(uint8_t b) {
  uint16_t result = 0;
  for (int pixel = 0; pixel < 4; ++pixel) {
    unsigned value = (b >> (6 - 2 * pixel)) & 3;
    result = uint16_t(result | (value << 2 | value) << (12 - 4 * pixel));
  }
  return result;
}
// Every byte's widening, made once: a wide picture widens each byte it unpacks.
struct WidenedPixels {
  uint16_t pair[256];
  constexpr WidenedPixels() : pair() {
    for (int b = 0; b < 256; ++b) pair[b] = widenPixelsOf(uint8_t(b));
  }
};
constexpr WidenedPixels kWidenedPixels;
inline uint16_t widenPixels(uint8_t b) { return kWidenedPixels.pair[b]; }

struct Unpacker {
  int start, last, width;
  bool wide;
  int w;
  int room;
  bool oddBank = false;
  bool full = false;

  void output(uint8_t b) {
    if (room <= 0) {
      w += kLineBytes - width;
      room = width;
      if (!oddBank && w >= last) {
        w = start + kScreenOddBank;
        oddBank = true;
      }
      if (oddBank && w >= last + kScreenOddBank) {
        full = true;
        return;
      }
    }
    if (wide) {
      uint16_t pair = widenPixels(b);
      putScreenByte(w, uint8_t(pair >> 8));
      putScreenByte(w + 1, uint8_t(pair));
      w += 2;
      room -= 2;
    } else {
      putScreenByte(w, b);
      w += 1;
      room -= 1;
    }
  }
};

}  // namespace

void loadPicture(uint8_t* buffer, const char* path, int capacity) {
  const char* name = path[0] == '.' && path[1] ? path + 2 : path;
  GAME_ASSERT(capacity > 0);
  GAME_ASSERT(picdraw.cacheCount <= kCacheCapacity);
  for (int i = 0; i < picdraw.cacheCount; ++i) {
    const uint8_t* entry = picdraw.pictureCache[i];
    if (!sameNameIgnoringCase(reinterpret_cast<const char*>(entry), name)) continue;
    uint16_t length = cachedLength(entry);
    GAME_ASSERT(length < kPictureBufferSize && length <= capacity);
    std::memcpy(buffer, entry + kCacheDataOffset, length);
    return;
  }

  FILE* file = platform::openDataFile(name, "rb");
  if (!file) {
    platform::dataFileNotOpened(name);
    platform::fatalMessage("unable to open file: %s\n", name);
  }
  // A refused file ends the program; where that end unwinds (inside the tests)
  // the file is closed with it.
  struct Closer {
    FILE*& file;
    ~Closer() {
      if (file) std::fclose(file);
    }
  } closer{file};
  for (int i = 0; i < kFilePrefixBytes; ++i) std::fgetc(file);
  // Read whole, as a byte-by-byte read would store it: every byte up to the end,
  // and the read that meets the end stores 0xFF too. A file too large for the
  // buffer is a damaged data file like any other, not a fault of the program.
  errno = 0;
  int stored = int(std::fread(buffer, 1, size_t(capacity), file));
  if (stored < capacity) {
    buffer[stored++] = 0xFF;
    if (stored < capacity && std::ferror(file)) {
      platform::dataFileCutShort(file, name, "the picture");
      platform::fatalMessage("error reading file: %s\n:", name);
    }
  }
  if (stored >= capacity || !pictureIsComplete(buffer, stored)) {
    platform::dataFileDamaged(name, damageOf(file, buffer, stored, capacity).c_str());
    platform::fatalMessage("error reading file: %s\n:", name);
  }
  std::fclose(file);
  file = nullptr;
  addToCache(name, buffer, stored);
}

void showPicture(const uint8_t* buffer) { showPicture(buffer, kPictureBufferSize); }

void showPicture(const uint8_t* buffer, int size) {
  if (size < kHeaderBytes) return;
  platform::setBackground(buffer[2]);
  platform::setPalette(buffer[4]);

  Unpacker out;
  out.start = readWord(buffer + 8);
  out.last = readWord(buffer + 10);
  out.width = int16_t(readWord(buffer + 12));
  out.wide = readWord(buffer + 6) != 0;
  out.w = out.start;
  out.room = out.width;
  const uint16_t countLimit = uint16_t(readWord(buffer) - 8);

  int r = kHeaderBytes;
  while (!out.full && r < size) {
    uint8_t c = buffer[r++];
    if (r > countLimit) break;
    if (c < 0x80) {
      for (int i = 0; i <= c && r < size && !out.full; ++i) out.output(buffer[r++]);
    } else {
      if (r >= size) break;
      uint8_t b = buffer[r];
      for (int i = 0; i <= (c & 0x7F) && !out.full; ++i) out.output(b);
      ++r;
    }
  }
}

void clearScreen(uint8_t value) { std::memset(platform::screen, value, platform::kScreenBytes); }

void swapScreen() {
  if (!picdraw.screenSaved) {
    std::memcpy(picdraw.screenSave, platform::screen, platform::kScreenBytes);
    picdraw.screenSaved = true;
  } else {
    std::memcpy(platform::screen, picdraw.screenSave, platform::kScreenBytes);
    picdraw.screenSaved = false;
  }
}

namespace {
// Screen lines 110-165: one run of 28 bank lines in each bank.
constexpr int kBandTop = 110;
constexpr int kBandBytes = 28 * kLineBytes;
constexpr int kBandShift = 2;

uint8_t* bandOfBank(int bank) { return platform::screen + screenOffset(kBandTop + bank, 0); }
}  // namespace

void scrollBandLeft() {
  for (int bank = 0; bank < 2; ++bank) {
    uint8_t* band = bandOfBank(bank);
    std::memmove(band, band + kBandShift, kBandBytes - kBandShift);
  }
}

void scrollBandRight() {
  for (int bank = 0; bank < 2; ++bank) {
    uint8_t* band = bandOfBank(bank);
    std::memmove(band + kBandShift, band, kBandBytes - kBandShift);
  }
}
