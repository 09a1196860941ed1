// Keyboard and joystick devices over host::input.
#include "platform/input.h"

#include <host/input.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"

namespace bv {

namespace {

namespace hin = host::input;

// One joystick slot: the device in it, and the identifier of the last device
// that held it (kept after an unplug so the device gets its slot back).
struct Slot {
  std::unique_ptr<hin::Joystick> device;
  std::int32_t instanceId = -1;
  std::string identifier;
};

struct InputDevices {
  bool open = false;
  Slot slot[2];
  // Devices that could not be opened or set up: not tried again.
  std::set<std::int32_t> refused;
};
InputDevices devices;
// Keys that were down when the current screen was entered and have not been
// seen released since.
bool heldOver[256] = {};

// Sets up one joystick as the game wants it: both axes -10..+10 with a 20 %
// dead zone. False when the device refuses.
bool setUpJoystick(hin::Joystick& j) {
  return j.setRange(hin::Axis::X, -10, 10) == host::kOk && j.setRange(hin::Axis::Y, -10, 10) == host::kOk &&
         j.setDeadZone(hin::Axis::X, 2000) == host::kOk && j.setDeadZone(hin::Axis::Y, 2000) == host::kOk;
}

void emptySlot(int i) {
  devices.slot[i].device.reset();
  devices.slot[i].instanceId = -1;
  joysticks[i] = {};
  pads[i] = {};
}

// Opens a device into slot i; false (and the device is refused for the run)
// when it cannot be opened or set up.
bool fillSlot(int i, const hin::DeviceInfo& d) {
  std::unique_ptr<hin::Joystick> j = hin::openDevice(d.instanceId);
  if (!j || !setUpJoystick(*j)) {
    devices.refused.insert(d.instanceId);
    return false;
  }
  Slot& s = devices.slot[i];
  s.device = std::move(j);
  s.instanceId = d.instanceId;
  s.identifier = d.identifier;
  joysticks[i] = {};
  pads[i] = {};
  pads[i].connected = 1;
  pads[i].isPad = s.device->isPad() ? 1 : 0;
  return true;
}

// Brings the slots in line with the devices attached now (see readJoysticks).
void updateSlots() {
  const std::vector<hin::DeviceInfo> list = hin::listDevices();
  auto attached = [&](std::int32_t id) {
    for (const auto& d : list)
      if (d.instanceId == id) return true;
    return false;
  };
  for (int i = 0; i < 2; ++i)
    if (devices.slot[i].device && !attached(devices.slot[i].instanceId)) emptySlot(i);
  for (auto it = devices.refused.begin(); it != devices.refused.end();)
    it = attached(*it) ? std::next(it) : devices.refused.erase(it);

  std::vector<const hin::DeviceInfo*> waiting;
  for (const auto& d : list)
    if (d.instanceId != devices.slot[0].instanceId && d.instanceId != devices.slot[1].instanceId &&
        !devices.refused.count(d.instanceId))
      waiting.push_back(&d);
  auto isFree = [](int i) { return !devices.slot[i].device; };
  // Returning devices first, into the slot that remembers them.
  std::vector<const hin::DeviceInfo*> fresh;
  for (const hin::DeviceInfo* d : waiting) {
    int target = -1;
    for (int i = 0; i < 2 && target < 0; ++i)
      if (isFree(i) && !devices.slot[i].identifier.empty() && devices.slot[i].identifier == d->identifier)
        target = i;
    if (target < 0)
      fresh.push_back(d);
    else
      fillSlot(target, *d);
  }
  for (const hin::DeviceInfo* d : fresh) {
    int target = -1;
    for (int i = 0; i < 2 && target < 0; ++i)
      if (isFree(i) && devices.slot[i].identifier.empty()) target = i;
    for (int i = 0; i < 2 && target < 0; ++i)
      if (isFree(i)) target = i;
    if (target < 0) break;
    fillSlot(target, *d);
  }
}

}  // namespace

bool initInput(host::Backend backend, const std::string& padMappingFile) {
  if (hin::open(backend) != host::kOk) return reportInitFailure("Failed to create DirectInput object.");
  devices.open = true;
  for (int i = 0; i < 2; ++i) {
    emptySlot(i);
    devices.slot[i].identifier.clear();
  }
  devices.refused.clear();
  if (!padMappingFile.empty()) hin::addPadMappings(padMappingFile);
  updateSlots();
  return true;
}

void releaseInput() {
  for (int i = 0; i < 2; ++i) {
    emptySlot(i);
    devices.slot[i].identifier.clear();
  }
  devices.refused.clear();
  if (devices.open) hin::close();
  devices.open = false;
}

void acquireAll() {
  // The host keeps the devices attached; keys released while the application
  // was away were never seen, so the state starts clean.
  if (devices.open) hin::resetKeyboard();
}

bool readKeyboard() {
  if (!devices.open) return false;
  const bool ok = hin::readKeyboard(keyState) == host::kOk;
  for (int code = 0; code < 256; ++code) {
    if (!heldOver[code]) continue;
    if (keyState[code] & 0x80)
      keyState[code] = 0;
    else
      heldOver[code] = false;
  }
  return ok;
}

void holdKeysUntilReleased() {
  for (int code = 0; code < 256; ++code) {
    if (keyState[code] & 0x80) heldOver[code] = true;
    if (heldOver[code]) keyState[code] = 0;
  }
}

bool readJoysticks() {
  if (!devices.open) return false;
  updateSlots();
  for (int i = 0; i < 2; ++i) {
    hin::Joystick* j = devices.slot[i].device.get();
    if (!j) continue;
    hin::JoystickState raw;
    if (j->poll() != host::kOk || j->read(raw) != host::kOk) return false;
    if (j->isPad()) {
      std::int32_t x = 0, y = 0;
      std::uint8_t buttons[4];
      padToJoystick(raw.x, raw.y, raw.padButtons, x, y, buttons);
      updateJoystickState(joysticks[i], x, y, buttons);
    } else {
      updateJoystickState(joysticks[i], raw.x, raw.y, raw.buttons);
    }
    updatePadState(pads[i], joysticks[i], raw.padButtons, j->isPad());
  }
  return true;
}

}  // namespace bv
