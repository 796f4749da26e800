/*
 * Answers file opens and whole-file writes from memory, through one shared state keyed by
 * canonical name. Bytes stored by replace or setFile are served by open as a read-only stream,
 * while setMissing makes it report no such file. With keepWrites off, open and replace return
 * false and leave the request to the caller. Call keepWritesInMemory before setFile or setMissing,
 * because it drops what they stored.
 */
#include "machine/data_overlay.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace platform::overlay {

namespace {

struct Kept {
  bool missing = false;
  const std::vector<uint8_t>* bytes = nullptr;
};

struct State {
  bool keepWrites = false;
  std::map<std::string, Kept> files;
  // Every buffer handed out stays until the overlay is cleared: a file the game
  // still reads from keeps its bytes when the game replaces it meanwhile.
  std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers;
  ReadObserver observer = nullptr;
};

State state;

bool forReading(const char* mode) { return std::strchr(mode, 'r') && !std::strchr(mode, '+'); }

void keep(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Each vector has its own heap block, so the pointer put in files stays good when buffers grows.
  // Storing a name again only repoints its entry.
  state.buffers.push_back(std::make_unique<std::vector<uint8_t>>(bytes));
  state.files[name] = Kept{false, state.buffers.back().get()};
}

}  // namespace

std::string canonicalName(const char* dosName) {
  std::string name, part;
  auto flush = [&] {
    // Empty parts are dropped too: a\b//c becomes a/b/c.
    if (!part.empty() && part != ".") name += (name.empty() ? "" : "/") + part;
    part.clear();
  };
  for (const char* p = dosName; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      flush();
    } else {
      part += *p;
    }
  }
  flush();
  return name;
}

bool open(const char* dosName, const char* mode, FILE** file) {
  const bool reading = forReading(mode);
  if (!state.observer && !state.keepWrites) return false;
  const std::string name = canonicalName(dosName);
  // Comes before the keepWrites test, so reads left to the caller are observed too.
  if (reading && state.observer) state.observer(name);
  if (!state.keepWrites) return false;
  if (!reading) {
    *file = std::fopen("/dev/null", mode);
    return true;
  }
  auto found = state.files.find(name);
  if (found == state.files.end()) return false;
  const Kept& kept = found->second;
  if (kept.missing) {
    *file = nullptr;
    errno = ENOENT;
  } else if (kept.bytes->empty()) {
    *file = std::fopen("/dev/null", "rb");  // a memory stream needs at least one byte
  } else {
    *file = fmemopen(const_cast<uint8_t*>(kept.bytes->data()), kept.bytes->size(), "rb");
  }
  return true;
}

bool replace(const char* dosName, const void* data, size_t size, bool* written) {
  if (!state.keepWrites) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  keep(canonicalName(dosName), std::vector<uint8_t>(bytes, bytes + size));
  *written = true;
  return true;
}

void keepWritesInMemory() {
  // clear resets the observer with the rest, so it is carried across.
  ReadObserver observer = state.observer;
  clear();
  state.observer = observer;
  state.keepWrites = true;
}

bool keepsWrites() { return state.keepWrites; }

void setFile(const char* dosName, const std::vector<uint8_t>& bytes) { keep(canonicalName(dosName), bytes); }

void setMissing(const char* dosName) { state.files[canonicalName(dosName)] = Kept{true, nullptr}; }

void observeReads(ReadObserver observer) { state.observer = observer; }

// Frees the buffers, so streams that open made over them must be closed first, also before
// keepWritesInMemory.
void clear() { state = State{}; }

}  // namespace platform::overlay
