// The input records and the pure parts of input: player actions and the
// conversion of joystick readings.
#include "platform/input.h"

#include <host/input.h>

namespace bv {

// Filled by readKeyboard once per read, one byte per scan code with bit 7 meaning down; keyDown
// tests that bit and refuses codes outside 0..255.
std::uint8_t keyState[256] = {};
JoystickState joysticks[2] = {};
// Both tables are zeroed by the slot code in input.cpp whenever a slot is emptied or newly filled,
// so a slot without a device reads as all zero here.
PadState pads[2] = {};

namespace {

namespace hin = host::input;

// Mask with bit b set; b must stay below 32, and the pad-key masks stored in PadState use only
// bits 0..6.
constexpr std::uint32_t bit(int b) {
  return 1u << b;
}

// Pad buttons behind the game's joystick buttons 1..4.
constexpr std::uint32_t kPadForButton[4] = {
    bit(hin::kPadA) | bit(hin::kPadRightShoulder),  // 1: fire
    bit(hin::kPadB) | bit(hin::kPadY),              // 2: weapon
    bit(hin::kPadX) | bit(hin::kPadLeftShoulder),   // 3: turret
    0,                                              // 4: unused by the game
};

}  // namespace

// The stick values pass through unless a d-pad direction is held, which forces that axis to full
// deflection; right is tested after left and down after up, so with both held x = 10 or y = 10.
// Example: stickX = 3 with d-pad left gives x = -10. Button 4's mask is 0, so its byte is always
// 0.
void padToJoystick(std::int32_t stickX, std::int32_t stickY, std::uint32_t padButtons, std::int32_t& x,
                   std::int32_t& y, std::uint8_t buttonBytes[4]) {
  x = stickX;
  y = stickY;
  if (padButtons & bit(hin::kPadLeft)) x = -10;
  if (padButtons & bit(hin::kPadRight)) x = 10;
  if (padButtons & bit(hin::kPadUp)) y = -10;
  if (padButtons & bit(hin::kPadDown)) y = 10;
  for (int i = 0; i < 4; ++i) buttonBytes[i] = (padButtons & kPadForButton[i]) ? 0x80 : 0;
}

// Must run after updateJoystickState for the same reading, since the directions come from j.
// Example: state.down was Up and now Up and Accept are held, so pressed = Accept only.
void updatePadState(PadState& state, const JoystickState& j, std::uint32_t padButtons, bool isPad) {
  std::uint16_t down = 0;
  if (j.up) down |= bit(PadUp);
  if (j.down) down |= bit(PadDown);
  if (j.right) down |= bit(PadRight);
  if (j.left) down |= bit(PadLeft);
  if (isPad) {
    if (padButtons & bit(hin::kPadA)) down |= bit(PadAccept);
    if (padButtons & bit(hin::kPadB)) down |= bit(PadBack);
    if (padButtons & bit(hin::kPadStart)) down |= bit(PadStart);
  } else {
    if (j.buttons[0].down) down |= bit(PadAccept);
    if (j.buttons[1].down) down |= bit(PadBack);
  }
  state.connected = 1;
  state.isPad = isPad ? 1 : 0;
  state.pressed = static_cast<std::uint16_t>(down & ~state.down);
  state.down = down;
}

// Any negative slot means either joystick.
bool padPressed(int slot, PadKey key) {
  if (key < 0 || key >= kPadKeyCount) return false;
  if (slot < 0) return padPressed(0, key) || padPressed(1, key);
  if (slot > 1) return false;
  return (pads[slot].pressed & bit(key)) != 0;
}

bool keyDown(std::int32_t scanCode) {
  if (scanCode < 0 || scanCode > 255) return false;
  return (keyState[scanCode] & 0x80) != 0;
}

// keySets must hold a row for each key-set controller used. Controller 3 reads joysticks[0]; every
// other value outside 0..2, negatives included, reads joysticks[1].
PlayerActions readPlayerActions(std::int32_t controller, const std::int32_t (*keySets)[kPlayerActionCount]) {
  PlayerActions actions{};
  if (controller >= 0 && controller <= 2) {
    for (int i = 0; i < kPlayerActionCount; ++i) actions[i] = keyDown(keySets[controller][i]);
    return actions;
  }
  const JoystickState& j = joysticks[controller == 3 ? 0 : 1];
  actions[ActForward] = j.up != 0;
  actions[ActRight] = j.right != 0;
  actions[ActBack] = j.down != 0;
  actions[ActLeft] = j.left != 0;
  actions[ActFire] = j.buttons[0].down != 0;
  actions[ActTurret] = j.buttons[2].down != 0;
  actions[ActWeapon] = j.buttons[1].down != 0;
  return actions;
}

// previous is taken before down is overwritten, so pressed is 1 only in the read where the byte's
// bit 7 first appears. The four directions come only from the signs of the axes, so x = 0 sets
// neither left nor right.
void updateJoystickState(JoystickState& state, std::int32_t x, std::int32_t y,
                         const std::uint8_t buttonBytes[4]) {
  state.x = x;
  state.y = y;
  for (int i = 0; i < 4; ++i) {
    JoystickButton& b = state.buttons[i];
    b.previous = b.down;
    b.down = (buttonBytes[i] & 0x80) ? 1 : 0;
    b.pressed = (b.down && !b.previous) ? 1 : 0;
  }
  state.up = y < 0;
  state.down = y > 0;
  state.left = x < 0;
  state.right = x > 0;
}

}  // namespace bv
