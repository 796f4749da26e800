// The state dump: each `dump` of a headless script and the end of the program
// add the state as a JSON object; the file is rewritten whole every time, so it
// is complete after any dump, even if the run later ends in a fatal error.
#include "app/state_dump.h"

#include <cstdio>
#include <string>
#include <vector>

#include "clock/timer.h"
#include "core/reset.h"
#include "core/state.h"
#include "host/files/safe_file.h"
#include "machine/machine.h"
#include "port/market.h"

namespace {

struct StateDumpState {
  std::string dumpPath;            // empty: no dumps
  std::vector<std::string> dumps;  // every dump so far, as the file holds them
  bool failed = false;             // a dump could not be written (said once)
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

void writeDumps() {
  std::string text;
  if (stateDump.dumps.size() == 1) {
    text = stateDump.dumps[0] + "\n";
  } else {
    text = "[\n";
    for (size_t i = 0; i < stateDump.dumps.size(); ++i) {
      text += stateDump.dumps[i] + (i + 1 < stateDump.dumps.size() ? ",\n" : "\n");
    }
    text += "]\n";
  }
  // Only a regular file, or nothing, is replaced: a link, a FIFO, a device or
  // a directory put at the path during the run stays as it is.
  std::string why;
  if (platform::writeWholeFile(stateDump.dumpPath, text.data(), text.size(), platform::WriteKind::replace, &why)) {
    return;
  }
  // Reported once; the dumps after it are still tried, and the exit status
  // says that one was lost.
  if (!stateDump.failed) {
    std::fprintf(stderr, "kestrel: cannot write the state dump %s: %s\n", stateDump.dumpPath.c_str(), why.c_str());
    std::fflush(stderr);
  }
  stateDump.failed = true;
  platform::noteOutputLost();
}

// The state now as one JSON object (every voyage field by name, the flags, the
// clock, the market and the generator).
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

}  // namespace

void dumpState() {
  if (stateDump.dumpPath.empty()) return;
  stateDump.dumps.push_back(stateJson());
  writeDumps();
}

bool enableStateDump(const char* path) {
  std::string why;
  if (!path || !*path || !platform::mayReplace(path, &why)) {
    std::fprintf(stderr, "kestrel: --dump-state %s: %s; only a new file or a writable regular one is written\n",
                 path ? path : "", path && *path ? why.c_str() : "no path");
    return false;
  }
  stateDump.dumpPath = path;
  stateDump.dumps.clear();
  stateDump.failed = false;
  platform::atProgramExit(dumpState);
  return true;
}
