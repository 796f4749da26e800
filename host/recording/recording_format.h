// The bytes of a recording file: what the recorder writes, and the decoder
// that reads them back record by record, each checked against those before
// it. Internal to the recording. The bytes and their versions, for people:
// docs/recording-format.md (a change of the format is written there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/recording/recording.h"
#include "machine/input_stream.h"

namespace platform::recording::format {

// Far more data files than the game has (35).
constexpr size_t kMaxDataFiles = 1024;

// The deltas of the last two clock values, which a single value is told
// against.
struct StepBase {
  uint64_t before = 0, last = 0;
  void add(uint64_t delta, uint64_t count) {
    before = count >= 2 ? delta : last;
    last = delta;
  }
};

// The header of a file of this version; table: the score table's bytes, or
// nullptr for none (version 3 on).
void putHeader(std::vector<uint8_t>& out, uint8_t version, bool mousePresent, bool directPointer,
               const std::vector<uint8_t>* table);
// A run of clock values; steps: the version has records of one value.
void putClock(std::vector<uint8_t>& out, uint64_t delta, uint64_t count, StepBase* base, bool steps);
void putEvent(std::vector<uint8_t>& out, const InputEvent& event);
void putDataFile(std::vector<uint8_t>& out, const DataFile& file);
void putEnd(std::vector<uint8_t>& out);

// A data file's name as the reader takes it: path components of letters,
// digits, '.', '_' and '-', none of them "." or "..", so that a recording can
// name no file outside the data directory.
bool usableName(const std::string& name);
// The data file as the game would read it now.
DataFile fingerprint(const std::string& name);

struct Header {
  uint8_t version = 0;
  bool mousePresent = true;
  bool directPointer = false;
  bool hasTable = false;
  const uint8_t* table = nullptr;  // kScoreTableBytes in the file's bytes
};

struct Record {
  enum Kind { endMark, clockRun, input, dataFile } kind = endMark;
  uint64_t delta = 0, count = 0;  // clockRun
  InputEvent event;               // input
  DataFile file;                  // dataFile
};

// The bytes of a file, read in order.
struct Reader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  bool byte(uint8_t* value) {
    if (at >= size) return false;
    *value = data[at++];
    return true;
  }
  bool varint(uint64_t* value) {
    uint64_t result = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      uint8_t b;
      if (!byte(&b)) return false;
      result |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        *value = result;
        return true;
      }
    }
    return false;  // longer than any value the writer makes
  }
  bool int16(int16_t* value) {
    uint8_t lo, hi;
    if (!byte(&lo) || !byte(&hi)) return false;
    *value = int16_t(uint16_t(lo | hi << 8));
    return true;
  }
  bool real(float* value) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(&b)) return false;
      bits |= uint32_t(b) << (8 * i);
    }
    std::memcpy(value, &bits, 4);
    return true;
  }
  bool word64(uint64_t* value) {
    if (size - at < 8) {
      at = size;  // cut short
      return false;
    }
    *value = 0;
    for (int i = 0; i < 8; ++i) *value |= uint64_t(data[at++]) << (8 * i);
    return true;
  }
  bool used() const { return at >= size; }
};

// Reads a recording record by record, each checked against those before it:
// a whole file is checked before the game starts, and played later from the
// same bytes, with nothing held but the file.
class Decoder {
 public:
  // False with the reason when the bytes start no recording of a version read.
  bool begin(const uint8_t* data, size_t size, Header* header, std::string* error);
  // The next record: false with the reason when it is damaged, cut short, or
  // none a game makes after those before it.
  bool next(Record* record, std::string* error);
  // After the end mark.
  bool bytesAfterEnd() const { return !in_.used(); }
  bool anyClock() const { return anyClock_; }
  // Between records with nothing left: a file whose end mark never came.
  bool atEnd() const { return in_.used(); }

 private:
  bool clockRecord(uint8_t tag, Record* record, std::string* error);
  bool dataFileRecord(Record* record, std::string* error);
  Reader in_;
  uint8_t version_ = 0;
  uint64_t clock_ = 0;   // the clock after the values so far
  uint64_t pumps_ = 0;   // the clock values so far
  uint64_t frozen_ = 0;  // the values in a row that left the clock where it was
  size_t dataFiles_ = 0;
  bool anyClock_ = false;
  StepBase base_;
};

// Every record of a file, checked; the items too unless items is nullptr. With
// ended given, a file that stops between two records without its end mark (a
// run's own recording put there while the run went on) is whole too, and
// *ended says whether the end mark came.
bool readAll(const std::vector<uint8_t>& bytes, Header* header, std::vector<DataFile>* files,
             std::vector<Recording::Item>* items, std::string* error, bool* ended = nullptr);
// A whole file, unless it is no regular file or larger than any recording.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace platform::recording::format
