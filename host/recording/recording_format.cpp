// The recording file, written and read.
//
// The file: the eight bytes "KESTREC\x1a", a version byte, a flags byte (bit 0:
// a mouse is present; bit 1: the direct pointer), from version 3 a table byte
// (0: there was no score table; 1: its 220 bytes follow, as the game found
// them), then records, each a tag byte:
//   1 time run: varint delta, varint count (count >= 1): the next count pumps
//     each see the clock delta PIT clocks later than the one before (the first
//     run starts from 0; its first value is the clock before the first pump);
//   2 event: a kind byte and its fields (little-endian), taken at the pump that
//     follows the clock values before it;
//   3 end: the program ended; nothing follows;
//   4 one clock value: a varint z, the zigzag of its delta less the delta of
//     the clock value two before it (0 before the first two);
//   5 data file (version 3 on): a length byte (1-255) and the file's name, a
//     varint (0: it could not be opened; else its size + 1) and, when it could,
//     the 64-bit FNV-1a hash of its bytes (little-endian): a file the game read;
//   16-255 one clock value as record 4 with z = tag - 16, for z below 240.
// A window's pumps come at uneven steps, about one a tick with another just
// after it: each value against the one two back mostly takes one byte.
// Version 1 files (no records 4 and up, no direct pointer) and version 2 files
// (no table, no data files) are read as well.
#include "host/recording/recording_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"

namespace platform::recording::format {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'R', 'E', 'C', '\x1a'};
constexpr uint8_t kFirstVersion = 1;
constexpr uint8_t kTagTime = 1, kTagEvent = 2, kTagEnd = 3, kTagStep = 4, kTagDataFile = 5, kTagShortStep = 16;
constexpr uint8_t kFlagMouse = 1, kFlagDirectPointer = 2;
// Far beyond any session (about 122,000 years of PIT clocks), far from overflow.
constexpr uint64_t kMaxClock = uint64_t(1) << 62;
constexpr uint64_t kFnvOffset = 14695981039346656037u, kFnvPrime = 1099511628211u;

void putVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(uint8_t(value));
}

uint64_t zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
int64_t unzigzag(uint64_t value) { return int64_t(value >> 1) ^ -int64_t(value & 1); }

void put16(std::vector<uint8_t>& out, int16_t value) {
  out.push_back(uint8_t(uint16_t(value)));
  out.push_back(uint8_t(uint16_t(value) >> 8));
}

void putFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

void put64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

bool readEvent(Reader& in, InputEvent* event, std::string* error) {
  uint8_t kind;
  if (!in.byte(&kind)) return false;
  *event = InputEvent{};
  event->kind = InputEvent::Kind(kind);
  uint8_t b = 0;
  switch (kind) {
    case InputEvent::key: return in.byte(&event->scanCode) && in.byte(&event->character);
    case InputEvent::keypadKey:
      if (!in.byte(&b)) return false;
      if (b > 9) {
        *error = "a keypad key that is no digit";
        return false;
      }
      event->digit = int8_t(b);
      return true;
    case InputEvent::mouseMotion: return in.int16(&event->dx) && in.int16(&event->dy);
    case InputEvent::mouseButton:
      if (!in.byte(&b)) return false;
      if (b > 1) {
        *error = "a mouse button neither up nor down";
        return false;
      }
      event->down = b == 1;
      return true;
    case InputEvent::stick:
      if (!in.byte(&b) || !in.real(&event->x) || !in.real(&event->y)) return false;
      if (b > 3 || !std::isfinite(event->x) || !std::isfinite(event->y) || std::fabs(event->x) > 1 ||
          std::fabs(event->y) > 1) {
        *error = "a joystick state out of range";
        return false;
      }
      event->connected = b & 1;
      event->down = b & 2;
      return true;
    case InputEvent::mousePlace:
      if (!in.real(&event->x) || !in.real(&event->y)) return false;
      if (!std::isfinite(event->x) || !std::isfinite(event->y) || event->x < 0 || event->x > 320 || event->y < 0 ||
          event->y > 200) {
        *error = "a mouse place off the picture";
        return false;
      }
      return true;
    case InputEvent::numLockKey:
    case InputEvent::ctrlBreak:
    case InputEvent::quit: return true;
    default: *error = "an unknown kind of event"; return false;
  }
}

}  // namespace

// As one value against the base when it is one (and the version has such records).
void putClock(std::vector<uint8_t>& out, uint64_t delta, uint64_t count, StepBase* base, bool steps) {
  if (count == 1 && steps) {
    uint64_t z = zigzag(int64_t(delta - base->before));
    if (z < 256 - kTagShortStep) {
      out.push_back(uint8_t(kTagShortStep + z));
    } else {
      out.push_back(kTagStep);
      putVarint(out, z);
    }
  } else {
    out.push_back(kTagTime);
    putVarint(out, delta);
    putVarint(out, count);
  }
  base->add(delta, count);
}

void putEvent(std::vector<uint8_t>& out, const InputEvent& event) {
  out.push_back(kTagEvent);
  out.push_back(uint8_t(event.kind));
  switch (event.kind) {
    case InputEvent::key:
      out.push_back(event.scanCode);
      out.push_back(event.character);
      break;
    case InputEvent::keypadKey: out.push_back(uint8_t(event.digit)); break;
    case InputEvent::mouseMotion:
      put16(out, event.dx);
      put16(out, event.dy);
      break;
    case InputEvent::mouseButton: out.push_back(event.down ? 1 : 0); break;
    case InputEvent::stick:
      out.push_back(uint8_t((event.connected ? 1 : 0) | (event.down ? 2 : 0)));
      putFloat(out, event.x);
      putFloat(out, event.y);
      break;
    case InputEvent::mousePlace:
      putFloat(out, event.x);
      putFloat(out, event.y);
      break;
    case InputEvent::numLockKey:
    case InputEvent::ctrlBreak:
    case InputEvent::quit: break;
  }
}

bool usableName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  size_t start = 0;
  for (;;) {
    size_t end = std::min(name.find('/', start), name.size());
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    }
    if (end == name.size()) return true;
    start = end + 1;
  }
}

void putDataFile(std::vector<uint8_t>& out, const DataFile& file) {
  out.push_back(kTagDataFile);
  out.push_back(uint8_t(file.name.size()));
  out.insert(out.end(), file.name.begin(), file.name.end());
  putVarint(out, file.present ? file.size + 1 : 0);
  if (file.present) put64(out, file.hash);
}

bool Decoder::begin(const uint8_t* data, size_t size, Header* header, std::string* error) {
  *this = Decoder{};
  *header = Header{};
  if (size < 10 || std::memcmp(data, kMagic, 8) != 0) {
    *error = "not a recording";
    return false;
  }
  version_ = data[8];
  if (version_ < kFirstVersion || version_ > kVersion) {
    *error = "a recording of version " + std::to_string(version_) + ", not " + std::to_string(kFirstVersion) + " to " +
             std::to_string(kVersion);
    return false;
  }
  const uint8_t knownFlags = version_ == 1 ? kFlagMouse : kFlagMouse | kFlagDirectPointer;
  if (data[9] & ~knownFlags) {
    *error = "unknown flags in the header";
    return false;
  }
  header->version = version_;
  header->mousePresent = data[9] & kFlagMouse;
  header->directPointer = data[9] & kFlagDirectPointer;
  in_ = Reader{data, size, 10};
  if (version_ >= 3) {
    uint8_t mark;
    if (!in_.byte(&mark) || (mark == 1 && size - in_.at < kScoreTableBytes)) {
      *error = "it ends inside its header (cut short)";
      return false;
    }
    if (mark > 1) {
      *error = "a damaged score table mark";
      return false;
    }
    if (mark == 1) {
      header->hasTable = true;
      header->table = data + in_.at;
      in_.at += kScoreTableBytes;
    }
  }
  return true;
}

bool Decoder::clockRecord(uint8_t tag, Record* record, std::string* error) {
  const bool step = tag != kTagTime;
  uint64_t z = tag >= kTagShortStep ? uint64_t(tag - kTagShortStep) : 0;
  bool read = !step ? in_.varint(&record->delta) && in_.varint(&record->count) : tag >= kTagShortStep || in_.varint(&z);
  if (!read) {
    *error = in_.used() ? "it ends inside a record (cut short)" : "a damaged clock record";
    return false;
  }
  if (step) {
    // Told against the value two back. One that comes out before it wraps
    // round to far beyond any session and is refused with those below.
    record->delta = base_.before + uint64_t(unzigzag(z));
    record->count = 1;
  }
  const uint64_t delta = record->delta, count = record->count;
  if (count == 0 || (delta > 0 && count > kMaxClock / delta) || clock_ + delta * count > kMaxClock) {
    *error = "a damaged clock record";
    return false;
  }
  // A frozen clock the game would pump against for ever, or pumps closer
  // together than any machine runs them: no game made these.
  frozen_ = delta == 0 ? frozen_ + count : 0;
  if (frozen_ > kMaxFrozenPumps) {
    *error = "a clock that stands still for more pumps than a game makes";
    return false;
  }
  clock_ += delta * count;
  pumps_ += count;
  if (pumps_ > clock_ + kMaxFrozenPumps) {
    *error = "more pumps than the clock they cover has room for";
    return false;
  }
  base_.add(delta, count);
  anyClock_ = true;
  record->kind = Record::clockRun;
  return true;
}

bool Decoder::dataFileRecord(Record* record, std::string* error) {
  record->file = DataFile{};
  uint8_t length = 0;
  uint64_t size = 0;
  bool whole = in_.byte(&length) && in_.size - in_.at >= length;
  if (whole) {
    record->file.name.assign(reinterpret_cast<const char*>(in_.data + in_.at), length);
    in_.at += length;
    whole = in_.varint(&size) && (size == 0 || in_.word64(&record->file.hash));
  }
  if (!whole) {
    *error = in_.used() ? "it ends inside a record (cut short)" : "a damaged data file record";
    return false;
  }
  if (!usableName(record->file.name)) {
    *error = "a damaged data file record";
    return false;
  }
  if (++dataFiles_ > kMaxDataFiles) {
    *error = "more data files than a game reads";
    return false;
  }
  record->file.present = size > 0;
  record->file.size = size > 0 ? size - 1 : 0;
  record->kind = Record::dataFile;
  return true;
}

bool Decoder::next(Record* record, std::string* error) {
  record->kind = Record::endMark;  // each kind sets its own fields
  uint8_t tag;
  if (!in_.byte(&tag)) {
    *error = "it ends before its end mark (cut short)";
    return false;
  }
  if (tag == kTagEnd) return true;
  if (tag == kTagTime || (version_ > 1 && (tag == kTagStep || tag >= kTagShortStep))) {
    return clockRecord(tag, record, error);
  }
  if (tag == kTagEvent) {
    if (!anyClock_) {
      *error = "an event before the first clock value";
      return false;
    }
    std::string reason;
    if (!readEvent(in_, &record->event, &reason)) {
      *error = reason.empty() ? "it ends inside a record (cut short)" : reason;
      return false;
    }
    record->kind = Record::input;
    return true;
  }
  if (tag == kTagDataFile && version_ >= 3) return dataFileRecord(record, error);
  *error = "an unknown record (damaged)";
  return false;
}

bool readAll(const std::vector<uint8_t>& bytes, Header* header, std::vector<DataFile>* files,
             std::vector<Recording::Item>* items, std::string* error, bool* ended) {
  Decoder decoder;
  if (!decoder.begin(bytes.data(), bytes.size(), header, error)) return false;
  if (ended) *ended = true;
  for (Record record;;) {
    if (ended && decoder.atEnd()) {
      *ended = false;
      break;
    }
    if (!decoder.next(&record, error)) return false;
    if (record.kind == Record::endMark) break;
    if (record.kind == Record::dataFile) {
      files->push_back(record.file);
    } else if (items) {
      Recording::Item item;
      item.isEvent = record.kind == Record::input;
      if (item.isEvent) {
        item.event = record.event;
      } else {
        item.delta = record.delta;
        item.count = record.count;
      }
      items->push_back(item);
    }
  }
  if ((!ended || *ended) && decoder.bytesAfterEnd()) {
    *error = "bytes after its end mark";
    return false;
  }
  if (!decoder.anyClock()) {
    *error = "no clock values";
    return false;
  }
  return true;
}

// Opened without waiting, so that a FIFO or a device is refused, not read.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat info;
  bool ok = false;
  if (fstat(fd, &info) != 0) {
    *error = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    *error = std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    *error = "not a regular file";
  } else if (uint64_t(info.st_size) > kMaxFileBytes) {
    *error = "more than any game records (" + std::to_string(info.st_size) + " bytes, of at most " +
             std::to_string(kMaxFileBytes >> 20) + " MB)";
  } else {
    bytes->assign(size_t(info.st_size), 0);
    size_t have = 0;
    ok = true;
    while (have < bytes->size()) {
      ssize_t n = read(fd, bytes->data() + have, bytes->size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::strerror(errno);
        ok = false;
      }
      if (n <= 0) break;
      have += size_t(n);
    }
    bytes->resize(have);  // shorter when the file was cut meanwhile
  }
  close(fd);
  if (!ok) *bytes = {};
  return ok;
}

DataFile fingerprint(const std::string& name) {
  DataFile file;
  file.name = name;
  FILE* in = openDataFile(name.c_str(), "rb");
  if (!in) return file;
  uint64_t hash = kFnvOffset, size = 0;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * kFnvPrime;
    size += n;
  }
  bool failed = std::ferror(in);
  std::fclose(in);
  if (failed) return file;  // as if it could not be opened: the game could not read it either
  file.present = true;
  file.size = size;
  file.hash = hash;
  return file;
}

void putHeader(std::vector<uint8_t>& out, uint8_t version, bool mousePresent, bool directPointer,
               const std::vector<uint8_t>* table) {
  out.insert(out.end(), kMagic, kMagic + 8);
  out.push_back(version);
  out.push_back(uint8_t((mousePresent ? kFlagMouse : 0) | (version > 1 && directPointer ? kFlagDirectPointer : 0)));
  if (version < 3) return;
  out.push_back(table ? 1 : 0);
  if (table) out.insert(out.end(), table->begin(), table->end());
}

void putEnd(std::vector<uint8_t>& out) { out.push_back(kTagEnd); }

}  // namespace platform::recording::format

namespace platform::recording {

bool parse(const std::vector<uint8_t>& bytes, Recording* out, std::string* error) {
  *out = Recording{};
  format::Header header;
  if (!format::readAll(bytes, &header, &out->dataFiles, &out->items, error)) return false;
  out->version = header.version;
  out->mousePresent = header.mousePresent;
  out->directPointer = header.directPointer;
  out->hasTable = header.hasTable;
  if (header.hasTable) out->table.assign(header.table, header.table + kScoreTableBytes);
  return true;
}

std::vector<uint8_t> serialize(const Recording& recording) {
  const uint8_t version =
      recording.version >= format::kFirstVersion && recording.version <= kVersion ? recording.version : kVersion;
  std::vector<uint8_t> out;
  const bool table = recording.hasTable && recording.table.size() == kScoreTableBytes;
  format::putHeader(out, version, recording.mousePresent, recording.directPointer, table ? &recording.table : nullptr);
  if (version >= 3) {
    for (const DataFile& file : recording.dataFiles) {
      if (format::usableName(file.name)) format::putDataFile(out, file);
    }
  }
  format::StepBase base;
  for (const Recording::Item& item : recording.items) {
    if (item.isEvent) {
      format::putEvent(out, item.event);
    } else {
      format::putClock(out, item.delta, item.count, &base, version > 1);
    }
  }
  format::putEnd(out);
  return out;
}

}  // namespace platform::recording
