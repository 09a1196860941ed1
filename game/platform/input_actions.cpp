// The input records and the pure parts of input: player actions and the
// conversion of joystick readings.
#include "platform/input.h"

namespace bv {

std::uint8_t keyState[256] = {};
JoystickState joysticks[2] = {};

bool keyDown(std::int32_t scanCode) {
  if (scanCode < 0 || scanCode > 255) return false;
  return (keyState[scanCode] & 0x80) != 0;
}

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
