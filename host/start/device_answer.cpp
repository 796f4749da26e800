// The device menu answered at start (--device, or the settings file's device).
#include "host/start/device_answer.h"

#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/pause.h"
#include "machine/pc_keys.h"

namespace platform {

namespace {

constexpr char kEnter = '\r';
constexpr uint8_t kEnterScanCode = 0x1C;

struct Answer {
  std::string keys;
  size_t next = 0;
  Backend inner{};
};
Answer answer;

void answeringPump(uint64_t nextDue, bool waiting, bool mayWait) {
  // The game reads a key here and has everything before it: a player's key
  // (or a script's) waiting still goes first.
  bool give = waiting && waitingForKeyOnly() && !gamePaused() && inputAllTaken(false);
  Backend inner = answer.inner;
  if (give) {
    char c = answer.keys[answer.next++];
    pushKey(c == kEnter ? kEnterScanCode : scanCodeOfCharacter(c), uint8_t(c));
    if (answer.next == answer.keys.size()) setBackend(inner);
  }
  // A key given is taken by the next pump: this one must not sleep first.
  inner.pumpEvents(nextDue, waiting, mayWait && !give);
}

}  // namespace

bool parsePointingDevice(const std::string& name, PointingDevice* device) {
  if (name == "keyboard") return *device = PointingDevice::keyboard, true;
  if (name == "joystick") return *device = PointingDevice::joystick, true;
  if (name == "mouse") return *device = PointingDevice::mouse, true;
  return false;
}

std::string deviceMenuKeys(PointingDevice device) {
  switch (device) {
    case PointingDevice::ask: return "";
    case PointingDevice::keyboard: return std::string("1") + kEnter + " ";
    case PointingDevice::joystick: return std::string("2") + kEnter + "y" + kEnter + " ";
    case PointingDevice::mouse: return std::string("3") + kEnter;
  }
  return "";
}

void answerDeviceMenu(PointingDevice device) {
  answer.keys = deviceMenuKeys(device);
  answer.next = 0;
  if (answer.keys.empty()) return;
  answer.inner = backend();
  Backend front = answer.inner;
  front.pumpEvents = answeringPump;
  setBackend(front);
}

}  // namespace platform
