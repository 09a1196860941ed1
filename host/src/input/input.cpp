// host::input: keyboard state from key events, joysticks through SDL or
// injected values.
#include <SDL.h>
#include <host/input.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "../sys/sdl_support.h"

namespace host::input {

namespace {

// One row of the table below: an SDL scan code and the key code that keyEvent and readKeyboard use
// for it.
struct ScanMap {
  SDL_Scancode scancode;
  uint8_t code;
};

// SDL scan codes (physical positions) to the settings' key codes. Keys on the
// same position carry the code of that position whatever the layout prints.
constexpr ScanMap kScanMap[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// Builds at compile time a lookup array indexed by SDL scan code; scan codes absent from kScanMap
// keep 0, which keyEvent ignores. Two scan codes may share one key code, as the two entries for
// code 43 show.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> makeScanTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (const auto& m : kScanMap) t[m.scancode] = m.code;
  return t;
}
// kScanTable turns keyCodeFromScancode into one bounds check and one array read instead of a
// search through kScanMap.
constexpr auto kScanTable = makeScanTable();

// Per-axis output range and dead zone in hundredths of a percent; by default a centred stick reads
// 0 and full deflection reads -1000 or 1000.
struct AxisSetting {
  int32_t lo = -1000, hi = 1000, deadZone = 0;
};

// The injected values of one joystick on the null back end, written by test::setJoystick and
// copied by VirtualJoystick::poll.
struct VirtualStick {
  int16_t x = 0, y = 0;
  uint32_t buttons = 0;
};

// All module state sits in one object behind one mutex, because key events, keyboard reads and
// joystick polls may come from different threads.
struct State {
  std::mutex mutex;
  bool open = false;
  Backend backend = Backend::Null;
  // Keys: down now, and pressed since the last read (so short taps count).
  std::array<bool, kKeyCount> down{};
  // Set on every key-down and cleared only by readKeyboard, so a press and release between two
  // reads still reports the key down once.
  std::array<bool, kKeyCount> pressedSinceRead{};
  // Null back end: injected joysticks.
  int virtualCount = 0;
  // Sized from virtualCount at open(), so a test::setJoystickCount call takes effect only at the
  // next open().
  std::vector<VirtualStick> sticks;
  // Sdl back end: device indexes found at open().
  std::vector<int> sdlIndexes;
  // Open seam: devices of this name are refused.
  std::string refusedName;
};

// A function-local static, so the state is built on first use and shared by every function in this
// file.
State& state() {
  static State s;
  return s;
}

// Shared behaviour of every joystick: poll() in the subclasses stores raw values, and read() turns
// them into the caller's ranges and button bits. Each axis keeps its own range and dead zone.
class StickBase : public Joystick {
 public:
  // An empty or reversed range is refused here; mapAxis would otherwise return lo for every
  // position. Any axis other than X selects the second setting.
  Status setRange(Axis axis, int32_t lo, int32_t hi) override {
    if (lo >= hi) return E_INVALIDARG;
    auto& a = axes_[axis == Axis::X ? 0 : 1];
    a.lo = lo;
    a.hi = hi;
    return kOk;
  }
  // Accepts 0 (no dead zone) through 10000 (the whole travel, which holds the axis at the centre).
  Status setDeadZone(Axis axis, int32_t per10000) override {
    if (per10000 < 0 || per10000 > 10000) return E_INVALIDARG;
    axes_[axis == Axis::X ? 0 : 1].deadZone = per10000;
    return kOk;
  }
  // Reports the values of the last poll() without touching the device; call poll() first. The
  // output is reset so fields not set below read as zero, and each of the 32 raw button bits
  // becomes kDownBit or 0.
  Status read(JoystickState& out) override {
    out = JoystickState{};
    out.x = mapAxis(rawX_, axes_[0].lo, axes_[0].hi, axes_[0].deadZone);
    out.y = mapAxis(rawY_, axes_[1].lo, axes_[1].hi, axes_[1].deadZone);
    for (int i = 0; i < 32; ++i) out.buttons[i] = (buttons_ >> i) & 1 ? kDownBit : 0;
    out.padButtons = padButtons_;
    return kOk;
  }
  bool isPad() const override { return false; }

 protected:
  AxisSetting axes_[2];
  int32_t rawX_ = 0, rawY_ = 0;
  uint32_t buttons_ = 0;
  uint32_t padButtons_ = 0;
};

class VirtualJoystick final : public StickBase {
 public:
  explicit VirtualJoystick(int index) : index_(index) {}
  // Takes the injected values under the module mutex. It fails when a later open() left fewer
  // virtual sticks than this index.
  Status poll() override {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index_ >= static_cast<int>(s.sticks.size())) return E_FAIL;
    rawX_ = s.sticks[index_].x;
    rawY_ = s.sticks[index_].y;
    buttons_ = s.sticks[index_].buttons;
    return kOk;
  }

 private:
  int index_;
};

// A plain joystick: axes 0 and 1, buttons by number.
class SdlJoystick final : public StickBase {
 public:
  // Takes ownership of the handle and closes it in the destructor.
  explicit SdlJoystick(SDL_Joystick* j) : joy_(j) {}
  ~SdlJoystick() override { SDL_JoystickClose(joy_); }
  // An explicit update is needed because open() turns SDL joystick events off, so the state SDL
  // reports only changes here. An axis the device lacks reads 0, which maps to the centre of the
  // range.
  Status poll() override {
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joy_)) return E_FAIL;
    rawX_ = SDL_JoystickNumAxes(joy_) > 0 ? SDL_JoystickGetAxis(joy_, 0) : 0;
    rawY_ = SDL_JoystickNumAxes(joy_) > 1 ? SDL_JoystickGetAxis(joy_, 1) : 0;
    buttons_ = readButtons(joy_);
    return kOk;
  }

  // Only the first 32 buttons fit the mask; button i sets bit i.
  static uint32_t readButtons(SDL_Joystick* j) {
    uint32_t mask = 0;
    const int n = std::min(32, SDL_JoystickNumButtons(j));
    for (int i = 0; i < n; ++i)
      if (SDL_JoystickGetButton(j, i)) mask |= 1u << i;
    return mask;
  }

 private:
  SDL_Joystick* joy_;
};

// A device with a game-controller mapping: the left stick and named buttons.
class SdlPad final : public StickBase {
 public:
  explicit SdlPad(SDL_GameController* c) : pad_(c) {}
  ~SdlPad() override { SDL_GameControllerClose(pad_); }
  // The left stick supplies the two axes. The raw buttons of the underlying joystick are read as
  // well as the named buttons. padButtons_ is rebuilt from 0 on each poll so released buttons
  // clear.
  Status poll() override {
    SDL_GameControllerUpdate();
    if (!SDL_GameControllerGetAttached(pad_)) return E_FAIL;
    rawX_ = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
    rawY_ = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY);
    buttons_ = SdlJoystick::readButtons(SDL_GameControllerGetJoystick(pad_));
    padButtons_ = 0;
    for (int b = 0; b < kPadButtonCount; ++b)
      if (SDL_GameControllerGetButton(pad_, kPadToSdl[b])) padButtons_ |= 1u << b;
    return kOk;
  }
  bool isPad() const override { return true; }

 private:
  // Bit b of padButtons_ stands for the SDL button at position b here, so this order must match
  // the pad button numbering that callers use.
  static constexpr SDL_GameControllerButton kPadToSdl[kPadButtonCount] = {
      SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,           SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_GUIDE,
      SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
      SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
      SDL_CONTROLLER_BUTTON_DPAD_DOWN,   SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
  };
  SDL_GameController* pad_;
};

// The SDL device index of an instance id, or -1 when it is not attached.
int sdlDeviceIndex(int32_t instanceId) {
  // Instance ids stay the same while device indexes shift as devices come and go. A linear search
  // therefore maps the id back to the index that the SDL open and query calls take.
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == instanceId) return i;
  return -1;
}

// The name the null back end gives the stick at `index`, counted from 1; openDevice compares it
// against the refused name.
std::string virtualName(int index) {
  return "Virtual joystick " + std::to_string(index + 1);
}

}  // namespace

// Negative or too large scan codes give 0, the same as unmapped keys, so callers can pass any int.
uint8_t keyCodeFromScancode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return kScanTable[static_cast<size_t>(sdlScancode)];
}

// Resets key state and virtual sticks before the back end starts. If SDL initialisation fails,
// E_FAIL is returned with open still false, so every read afterwards fails or returns nothing. The
// SDL list holds the device indexes 0..n-1 present at this moment.
Status open(Backend backend) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.backend = backend;
  s.down.fill(false);
  s.pressedSinceRead.fill(false);
  s.sdlIndexes.clear();
  s.sticks.assign(static_cast<size_t>(s.virtualCount), VirtualStick{});
  if (backend == Backend::Sdl) {
    if (!host::detail::initSdl(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) return E_FAIL;
    // Polled explicitly (device changes too, by listDevices); no joystick or
    // controller events needed in the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) s.sdlIndexes.push_back(i);
  }
  s.open = true;
  return kOk;
}

// Clears keys and the SDL index list, but not the virtual sticks. Joystick objects already handed
// out are not closed, and a VirtualJoystick keeps polling the injected values.
void close() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.open = false;
  s.down.fill(false);
  s.pressedSinceRead.fill(false);
  s.sdlIndexes.clear();
}

// Fails while closed. A key reads kDownBit if it is held or was pressed since the previous call,
// and this call consumes the pressed flags.
Status readKeyboard(uint8_t (&out)[kKeyCount]) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return E_FAIL;
  for (int i = 0; i < kKeyCount; ++i) out[i] = (s.down[i] || s.pressedSinceRead[i]) ? kDownBit : 0;
  s.pressedSinceRead.fill(false);
  return kOk;
}

// Releases every key without closing, so keys held while input was elsewhere do not stay down.
void resetKeyboard() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.down.fill(false);
  s.pressedSinceRead.fill(false);
}

// Code 0 means an unmapped key and is dropped. A release clears only `down`, so the press stays
// visible until the next read.
void keyEvent(uint8_t keyCode, bool down) {
  if (keyCode == 0) return;
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.down[keyCode] = down;
  if (down) s.pressedSinceRead[keyCode] = true;
}

// Maps a raw position to lo..hi around their midpoint. Example with -1000..1000 and 1000 (10%):
// raw 16384 gives a ≈ 0.50002, and (0.50002 − 0.1) / 0.9 × 1000 ≈ 444.46, which returns 444. Raw
// -32768 returns -1000. Raw 3280 scales to 0.11, which rounds to 0 but is raised to 1.
int32_t mapAxis(int32_t raw, int32_t lo, int32_t hi, int32_t deadZonePer10000) {
  if (lo >= hi) return lo;
  raw = std::clamp(raw, -32768, 32767);
  // Position in -1..1 around the centre (the negative side is one step longer).
  const double a = raw < 0 ? raw / 32768.0 : raw / 32767.0;
  const double dz = std::clamp(deadZonePer10000, 0, 10000) / 10000.0;
  const double centre = (static_cast<double>(lo) + hi) / 2.0;
  const double half = (static_cast<double>(hi) - lo) / 2.0;
  const double mag = std::fabs(a);
  // Inside the dead zone, or when it covers the whole travel, the result is the centre. For
  // 0..65535 the centre is 32767.5, which lround makes 32768.
  if (mag <= dz || dz >= 1.0) return static_cast<int32_t>(std::lround(centre));
  const double scaled = (mag - dz) / (1.0 - dz) * half;
  // Past the dead zone the stick always gives a direction, however small.
  const double step = std::max(1.0, std::round(scaled));
  const double v = a < 0 ? centre - step : centre + step;
  return static_cast<int32_t>(std::lround(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))));
}

// Counts the devices found at open() on SDL, or the virtual sticks; 0 while closed.
int joystickCount() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return 0;
  return s.backend == Backend::Sdl ? static_cast<int>(s.sdlIndexes.size())
                                   : static_cast<int>(s.sticks.size());
}

// Opens by position in the list taken at open(). On SDL it always gives a plain joystick, even for
// a device with a controller mapping, and it does not check the refused name.
std::unique_ptr<Joystick> openJoystick(int index) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open || index < 0) return nullptr;
  if (s.backend == Backend::Sdl) {
    if (index >= static_cast<int>(s.sdlIndexes.size())) return nullptr;
    SDL_Joystick* j = SDL_JoystickOpen(s.sdlIndexes[static_cast<size_t>(index)]);
    if (!j) return nullptr;
    return std::make_unique<SdlJoystick>(j);
  }
  if (index >= static_cast<int>(s.sticks.size())) return nullptr;
  return std::make_unique<VirtualJoystick>(index);
}

// On the null back end the instance id is the index, and the identifier is 31 zeros followed by a
// digit: '1' for index 0, '3' for index 2.
std::vector<DeviceInfo> listDevices() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<DeviceInfo> out;
  if (!s.open) return out;
  if (s.backend != Backend::Sdl) {
    for (size_t i = 0; i < s.sticks.size(); ++i) {
      DeviceInfo d;
      d.instanceId = static_cast<int32_t>(i);
      d.identifier = std::string(31, '0') + static_cast<char>('1' + i % 9);
      d.name = virtualName(static_cast<int>(i));
      out.push_back(std::move(d));
    }
    return out;
  }
  // Detects plugged and unplugged devices (SDL checks on every update).
  SDL_JoystickUpdate();
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    DeviceInfo d;
    d.instanceId = SDL_JoystickGetDeviceInstanceID(i);
    // A negative id means the device at this index could not be queried, so it is left out.
    if (d.instanceId < 0) continue;
    // 33 bytes hold the 32-character GUID string and its terminator.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
    d.identifier = guid;
    const char* name = SDL_JoystickNameForIndex(i);
    d.name = name ? name : "";
    d.pad = SDL_IsGameController(i) == SDL_TRUE;
    out.push_back(std::move(d));
  }
  // Sorting by instance id keeps the list in a stable order while device indexes shift.
  std::sort(out.begin(), out.end(),
            [](const DeviceInfo& a, const DeviceInfo& b) { return a.instanceId < b.instanceId; });
  return out;
}

// Opens a device by the instance id from listDevices. Devices with a controller mapping become an
// SdlPad (isPad true); others become an SdlJoystick. A device whose name equals the refused name
// gives nullptr, as if opening had failed.
std::unique_ptr<Joystick> openDevice(int32_t instanceId) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open || instanceId < 0) return nullptr;
  if (s.backend != Backend::Sdl) {
    if (instanceId >= static_cast<int32_t>(s.sticks.size())) return nullptr;
    if (!s.refusedName.empty() && virtualName(instanceId) == s.refusedName) return nullptr;
    return std::make_unique<VirtualJoystick>(instanceId);
  }
  const int index = sdlDeviceIndex(instanceId);
  if (index < 0) return nullptr;
  if (!s.refusedName.empty()) {
    const char* name = SDL_JoystickNameForIndex(index);
    if (name && s.refusedName == name) return nullptr;
  }
  if (SDL_IsGameController(index)) {
    if (SDL_GameController* c = SDL_GameControllerOpen(index)) return std::make_unique<SdlPad>(c);
    return nullptr;
  }
  if (SDL_Joystick* j = SDL_JoystickOpen(index)) return std::make_unique<SdlJoystick>(j);
  return nullptr;
}

// Returns -1 unless SDL input is open, and 0 when the file cannot be opened or SDL rejects it;
// otherwise it returns SDL's count of mappings added. The 1 passed to SDL makes SDL close the
// stream.
int addPadMappings(const std::string& file) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open || s.backend != Backend::Sdl) return -1;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return 0;
  const int added = SDL_GameControllerAddMappingsFromRW(rw, 1);
  return added < 0 ? 0 : added;
}

namespace test {

// An empty name refuses nothing; any other name makes openDevice fail for a device of exactly that
// name.
void refuseDevice(const std::string& deviceName) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.refusedName = deviceName;
}

// Negative counts become 0. The new count is applied to the stick list at the next open().
void setJoystickCount(int count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.virtualCount = std::max(0, count);
}

// Indexes outside the sticks created at open() are ignored. The new values are seen at the stick's
// next poll().
void setJoystick(int index, int16_t rawX, int16_t rawY, uint32_t buttons) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (index < 0 || index >= static_cast<int>(s.sticks.size())) return;
  s.sticks[static_cast<size_t>(index)] = {rawX, rawY, buttons};
}

}  // namespace test

}  // namespace host::input
