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
// Joysticks: the first ones found at open(), in the order SDL lists them; no
// hot-plugging.

enum class Axis { X, Y };

struct JoystickState {
  int32_t x = 0, y = 0;      // in the axis ranges set, 0 in the dead zone
  uint8_t buttons[32] = {};  // 0x80 while down; buttons[0] is button 1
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
  // Updates the device's values (SDL pumps joystick events here).
  virtual Status poll() = 0;
  // The values after the last poll, mapped.
  virtual Status read(JoystickState& out) = 0;
};

// Number of joysticks found by open().
int joystickCount();
// Opens joystick `index` (0-based); nullptr when there is none.
std::unique_ptr<Joystick> openJoystick(int index);

// Test injection on the null back end.
namespace test {
// Sets how many virtual joysticks open() finds (call before open()).
void setJoystickCount(int count);
// Raw axes (-32768..32767) and a button mask (bit i = button i+1) of a
// virtual joystick.
void setJoystick(int index, int16_t rawX, int16_t rawY, uint32_t buttons);
}  // namespace test

}  // namespace host::input
