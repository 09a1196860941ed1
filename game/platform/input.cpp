// Keyboard and joystick devices over host::input.
#include "platform/input.h"

#include <host/input.h>

#include <memory>

#include "platform/display.h"

namespace bv {

namespace {

namespace hin = host::input;

struct InputDevices {
  bool open = false;
  std::unique_ptr<hin::Joystick> joystick[2];
};
InputDevices devices;
// Keys that were down when the current screen was entered and have not been
// seen released since.
bool heldOver[256] = {};

// Sets up one joystick as the game wants it: both axes -10..+10 with a 20 %
// dead zone. Returns the failure message, or nullptr.
const char* setUpJoystick(hin::Joystick& j) {
  if (j.setRange(hin::Axis::X, -10, 10) != host::kOk) return "Failed to set joystick X-axis range.";
  if (j.setRange(hin::Axis::Y, -10, 10) != host::kOk) return "Failed to set joystick Y-axis range.";
  if (j.setDeadZone(hin::Axis::X, 2000) != host::kOk) return "Failed to set joystick X-axis dead zone.";
  if (j.setDeadZone(hin::Axis::Y, 2000) != host::kOk) return "Failed to set joystick Y-axis dead zone.";
  return nullptr;
}

}  // namespace

bool initInput(host::Backend backend) {
  if (hin::open(backend) != host::kOk) return reportInitFailure("Failed to create DirectInput object.");
  devices.open = true;
  joysticks[0] = {};
  joysticks[1] = {};
  const char* error = nullptr;
  const int count = hin::joystickCount();
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<hin::Joystick> j = hin::openJoystick(i);
    if (!j) {
      error = "Failed to create joystick device.";
      continue;
    }
    if (const char* e = setUpJoystick(*j)) {
      error = e;
      break;
    }
    // Only the first two joysticks found are used.
    if (!devices.joystick[0])
      devices.joystick[0] = std::move(j);
    else if (!devices.joystick[1])
      devices.joystick[1] = std::move(j);
  }
  if (error) return reportInitFailure(error);
  return true;
}

void releaseInput() {
  devices.joystick[0].reset();
  devices.joystick[1].reset();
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
  for (int i = 0; i < 2; ++i) {
    hin::Joystick* j = devices.joystick[i].get();
    if (!j) continue;
    hin::JoystickState raw;
    if (j->poll() != host::kOk || j->read(raw) != host::kOk) return false;
    updateJoystickState(joysticks[i], raw.x, raw.y, raw.buttons);
  }
  return true;
}

}  // namespace bv
