// The state dump: each `dump` of a headless script and the end of the program
// add the state as a JSON object; the file is rewritten whole every time, so it
// is complete after any dump, even if the run later ends in a fatal error.
#include "app/state_dump.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/reset.h"
#include "core/state.h"
#include "machine/machine.h"
#include "port/market.h"
#include "clock/timer.h"

namespace {

struct StateDumpState {
  std::string dumpPath;            // empty: no dumps
  std::vector<std::string> dumps;  // every dump so far, as the file holds them
};
StateDumpState stateDump;

[[maybe_unused]] const bool registered = registerReset([] { stateDump = StateDumpState{}; });

void addField(std::string& out, const char* name, long long value) {
  if (out.size() > 1) out += ", ";
  out += '"';
  out += name;
  out += "\": ";
  out += std::to_string(value);
}

template <typename T>
std::string jsonArray(const T* values, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += std::to_string(static_cast<long long>(values[i]));
  }
  return out + "]";
}

void addRaw(std::string& out, const char* name, const std::string& json) {
  if (out.size() > 1) out += ", ";
  out += '"';
  out += name;
  out += "\": ";
  out += json;
}

std::string priceTableJson() {
  std::string out = "[";
  for (int row = 0; row < kPriceRows; ++row) {
    int8_t values[1 + kPortColumns];
    values[0] = market.priceTable[row].multiplier;
    for (int c = 0; c < kPortColumns; ++c) values[1 + c] = market.priceTable[row].value[c];
    if (row) out += ", ";
    out += jsonArray(values, 1 + kPortColumns);
  }
  return out + "]";
}

std::string dickerLimitJson() {
  std::string out = "[";
  for (int row = 0; row < kPriceRows; ++row) {
    if (row) out += ", ";
    out += jsonArray(market.dickerLimit[row], kPortColumns);
  }
  return out + "]";
}

// Only a regular file, or nothing, may be replaced by the dump: a symbolic
// link, a FIFO, a device or a directory there stays as it is.
bool replaceable(const std::string& path, std::string* why) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    *why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(info.st_mode)) return true;
  *why = "not a regular file";
  return false;
}

void writeDumps() {
  std::string why;
  if (!replaceable(stateDump.dumpPath, &why)) {
    std::fprintf(stderr, "kestrel: cannot write the state dump %s: %s\n", stateDump.dumpPath.c_str(), why.c_str());
    return;
  }
  // A fresh file of our own beside the dump (never one that was already there,
  // which could be a link elsewhere), renamed over it once complete.
  std::string temporary = stateDump.dumpPath + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file) {
    std::fprintf(stderr, "cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
    if (fd >= 0) {
      close(fd);
      std::remove(temporary.c_str());
    }
    return;
  }
  if (stateDump.dumps.size() == 1) {
    std::fprintf(file, "%s\n", stateDump.dumps[0].c_str());
  } else {
    std::fprintf(file, "[\n");
    for (size_t i = 0; i < stateDump.dumps.size(); ++i) {
      std::fprintf(file, "%s%s\n", stateDump.dumps[i].c_str(), i + 1 < stateDump.dumps.size() ? "," : "");
    }
    std::fprintf(file, "]\n");
  }
  bool written = std::fflush(file) == 0;
  // The new file gets the permissions a plain create would give it.
  mode_t mask = umask(0);
  umask(mask);
  written = fchmod(fileno(file), 0666 & ~mask) == 0 && written;
  written = std::fclose(file) == 0 && written;
  // Looked at again just before the rename: the path may have changed meanwhile.
  if (written && !replaceable(stateDump.dumpPath, &why)) {
    std::fprintf(stderr, "kestrel: cannot write the state dump %s: %s\n", stateDump.dumpPath.c_str(), why.c_str());
    std::remove(temporary.c_str());
    return;
  }
  if (!written || std::rename(temporary.c_str(), stateDump.dumpPath.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", stateDump.dumpPath.c_str());
    std::remove(temporary.c_str());
  }
}

}  // namespace

std::string stateJson() {
  const VoyageState& v = voyage;
  std::string out = "{";
  addField(out, "day", v.day);
  addField(out, "port", v.port);
  addField(out, "destination", v.destination);
  addField(out, "men", v.men);
  addField(out, "food", v.food);
  addField(out, "gold", v.gold);
  addField(out, "shot", v.shot);
  addField(out, "holdRoom", v.holdRoom);
  addRaw(out, "cargo", jsonArray(v.cargo, kGoodsCount));
  addField(out, "hullDamage", v.hullDamage);
  addRaw(out, "gunState", jsonArray(v.gunState, kGunCount + 1));
  addField(out, "selectedGun", v.selectedGun);
  addField(out, "elevation", v.elevation);
  addField(out, "newsPrice", v.newsPrice);
  addField(out, "clueIndex", v.clueIndex);
  addField(out, "treasureIsland", v.treasureIsland);
  addField(out, "kidnapperIsland", v.kidnapperIsland);
  addField(out, "gameStatus", v.gameStatus);
  addField(out, "ransomSunk", v.ransomSunk);
  addField(out, "quitFlag", quitFlag);
  addField(out, "clockTicks", timer.clockTicks);
  addRaw(out, "priceTable", priceTableJson());
  addRaw(out, "dickerLimit", dickerLimitJson());
  addField(out, "lastRumour", market.lastRumour);
  addField(out, "randState", randomState());
  addField(out, "lastSeed", lastRandomSeed());
  return out + "}";
}

void dumpState() {
  if (stateDump.dumpPath.empty()) return;
  stateDump.dumps.push_back(stateJson());
  writeDumps();
}

bool enableStateDump(const char* path) {
  std::string why;
  if (!path || !*path || !replaceable(path, &why)) {
    std::fprintf(stderr, "kestrel: --dump-state %s: %s; only a regular file or a new one is written\n",
                 path ? path : "", path && *path ? why.c_str() : "no path");
    return false;
  }
  stateDump.dumpPath = path;
  stateDump.dumps.clear();
  platform::atProgramExit(dumpState);
  return true;
}
