// host::input — the keyboard state and joysticks.
//
// The keyboard state has 256 bytes indexed by the key codes that the settings
// file stores (1 Esc, 28 Enter, 57 Space, 156 NumPad Enter, 200 Up Arrow, ...);
// bit 7 is set while a key is down. It is built from key events, so a key
// pressed and released between two reads still shows as down in the next read.
#pragma once

#include <host/sys.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::input {

constexpr int kKeyCount = 256;
constexpr uint8_t kDownBit = 0x80;

// Key codes the program tests by itself (the rest come from the settings).
enum KeyCode : uint8_t {
  kKeyEscape = 1,
  kKeyEnter = 28,
  kKeyTab = 15,
  kKeyLeftAlt = 56,
  kKeyF5 = 63,
  kKeyF7 = 65,
  kKeyF8 = 66,
  kKeyNumPadEnter = 156,
  kKeySysRq = 183,
};

// The key code of an SDL scan code (a physical key position, independent of
// layout and NumLock); 0 when the key has no code.
uint8_t keyCodeFromScancode(int sdlScancode);

// Starts input on a back end: Sdl opens SDL's joystick subsystem (lazily,
// once); Null uses only what tests inject. Key events reach the keyboard state
// through host::ui's event pump on either back end.
Status open(Backend backend);
// Closes the joysticks and forgets the keyboard state.
void close();

// Copies the keyboard state: bit 7 for every key down now or pressed since the
// previous read. Fails with E_FAIL before open().
Status readKeyboard(uint8_t (&state)[kKeyCount]);
// Forgets every key (deactivation: key releases are not seen while away).
void resetKeyboard();
// Feeds one key event (host::ui calls this for every SDL key event).
void keyEvent(uint8_t keyCode, bool down);

// ---------------------------------------------------------------------------
// Joysticks and pads. A device is a joystick SDL lists; one that SDL's
// game-controller mappings know (the mappings SDL carries plus any added with
// addPadMappings) is read as a pad: a left stick, a d-pad and named buttons.
// Others are read as plain joysticks: axes 0 and 1 and numbered buttons.
// Devices come and go at any time: listDevices() shows the current set.

enum class Axis { X, Y };

// Named buttons of a pad, one bit each in JoystickState::padButtons
// (bit = 1 << PadButton). The layout is positional (kPadA is the bottom face
// button whatever the pad prints on it).
enum PadButton : int {
  kPadA = 0,  // bottom face button
  kPadB,      // right face button
  kPadX,      // left face button
  kPadY,      // top face button
  kPadBack,
  kPadGuide,
  kPadStart,
  kPadLeftStick,
  kPadRightStick,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadUp,  // d-pad
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadButtonCount,
};

struct JoystickState {
  int32_t x = 0, y = 0;      // in the axis ranges set, 0 in the dead zone
  uint8_t buttons[32] = {};  // 0x80 while down; buttons[0] is button 1
  // Pads only (zero for plain joysticks): held named buttons, and x/y above
  // come from the left stick. Levels only: a reader that wants presses (a
  // menu moving on d-pad up, accepting on A, backing out on B, Start) keeps
  // the previous reading and looks for bits that were clear and are set now;
  // the game does this once per frame for its two joystick slots (bv::pads,
  // bv::padPressed in game/platform/input.h).
  uint32_t padButtons = 0;
};

// Maps a raw axis value (-32768..32767) onto lo..hi: values within the dead
// zone (in 1/10000 of the half range around the centre) give the centre
// value; beyond it the rest of the travel is scaled onto the rest of the
// range, rounded, and any deflection past the dead zone moves at least one
// step away from the centre.
int32_t mapAxis(int32_t raw, int32_t lo, int32_t hi, int32_t deadZonePer10000);

class Joystick {
 public:
  virtual ~Joystick() = default;
  // Range of an axis (default -1000..1000) and its dead zone (default 0).
  virtual Status setRange(Axis axis, int32_t lo, int32_t hi) = 0;
  virtual Status setDeadZone(Axis axis, int32_t per10000) = 0;
  // Updates the device's values (SDL pumps joystick events here). E_FAIL once
  // the device has been unplugged: its values then stay as last read.
  virtual Status poll() = 0;
  // The values after the last poll, mapped.
  virtual Status read(JoystickState& out) = 0;
  // True when the device is read as a pad (it has a mapping).
  virtual bool isPad() const = 0;
};

// One attached device.
struct DeviceInfo {
  // Unique for the run: a device unplugged and plugged back gets a new one.
  // Ids grow in the order devices were connected.
  int32_t instanceId = -1;
  // Identifier of the device model (32 hex digits): the same after a
  // re-plug, and shared by two pads of the same model.
  std::string identifier;
  std::string name;
  bool pad = false;  // has a mapping: read as a pad
};

// The devices attached now, in the order they were connected (ascending
// instanceId). Checks for plugged and unplugged devices first. Empty before
// open().
std::vector<DeviceInfo> listDevices();
// Opens a listed device; nullptr when it is gone or cannot be opened (a
// device the system lists but refuses to open, or one the test seam below
// refuses).
std::unique_ptr<Joystick> openDevice(int32_t instanceId);
// Adds game-controller mappings from a text file (one mapping a line, in
// SDL's mapping format). Returns how many were added; 0 when the file is
// absent or holds none; -1 without the Sdl back end open.
int addPadMappings(const std::string& file);

// Number of devices attached at open() (null back end: the injected ones).
int joystickCount();
// Opens joystick `index` (0-based) of those found at open(); nullptr when
// there is none.
std::unique_ptr<Joystick> openJoystick(int index);

// Test injection on the null back end, and the open seam on both.
namespace test {
// Sets how many virtual joysticks open() finds (call before open()).
void setJoystickCount(int count);
// Raw axes (-32768..32767) and a button mask (bit i = button i+1) of a
// virtual joystick.
void setJoystick(int index, int16_t rawX, int16_t rawY, uint32_t buttons);
// Makes openDevice() refuse every device whose name equals `deviceName`, as
// the system refuses a device it lists but cannot open (virtual devices
// always open). An empty name refuses none.
void refuseDevice(const std::string& deviceName);
}  // namespace test

}  // namespace host::input
