// Keyboard and joystick input: polled once at the start of every Frame into the
// global records below, which screens and player vehicles then test. Also maps
// a player's controller onto the seven player actions and names scan codes.
#pragma once

#include <host/sys.h>

#include <array>
#include <cstdint>

namespace bv {

// The seven actions of a player, in this order.
enum PlayerAction : int {
  ActForward = 0,
  ActRight = 1,
  ActBack = 2,
  ActLeft = 3,
  ActFire = 4,
  ActTurret = 5,
  ActWeapon = 6,
};
inline constexpr int kPlayerActionCount = 7;
using PlayerActions = std::array<bool, kPlayerActionCount>;

// Keyboard scan codes (the numbering the settings file stores) that the game
// itself tests.
inline constexpr int kKeyEsc = 1;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyNumPadEnter = 156;
inline constexpr int kKeyTab = 15;
inline constexpr int kKeyLeftAlt = 56;
inline constexpr int kKeyF5 = 63;
inline constexpr int kKeyF7 = 65;
inline constexpr int kKeyF8 = 66;
inline constexpr int kKeySysRq = 183;

// One byte per scan code; a key is down while bit 7 of its byte is set.
extern std::uint8_t keyState[256];
// True when bit 7 of the key's byte is set; codes outside 0..255 are never down.
bool keyDown(std::int32_t scanCode);

// A joystick button as seen by the game: down while held, pressed only in the
// read in which it went down, previous = down of the last read.
struct JoystickButton {
  std::uint8_t down = 0;
  std::uint8_t pressed = 0;
  std::uint8_t previous = 0;
};

// One joystick: axes in -10..+10 with a 20 % dead zone around the centre, the
// four directions from their signs, and buttons 1..4.
struct JoystickState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t up = 0;
  std::uint8_t down = 0;
  std::uint8_t left = 0;
  std::uint8_t right = 0;
  JoystickButton buttons[4];
};
static_assert(sizeof(JoystickState) == 24);

// Joystick 1 and joystick 2; a slot without a device stays all zero.
extern JoystickState joysticks[2];

// Opens the keyboard and up to two joysticks (the first two the system lists)
// on a back end. On failure reports the message through the start-up failure
// hook (display.h) and returns false.
bool initInput(host::Backend backend);
// Releases the devices (shutdown).
void releaseInput();
// Takes the keyboard and the joysticks again after the application came back
// to the foreground.
void acquireAll();
// Reads the keyboard into keyState; false when there is no keyboard. A key
// held over from the previous screen (holdKeysUntilReleased) reads as up
// until it has been released once.
bool readKeyboard();
// Marks every key now down in keyState as held over and clears it there: a
// new screen does not act on a key still held from the screen before (Fire
// held as a round ends would otherwise start the next round at once).
void holdKeysUntilReleased();
// Reads joystick 1, then joystick 2; false at the first that fails (the
// records then keep their previous values).
bool readJoysticks();

// The actions of one player. Controllers 0..2 are key sets: action i is the
// state of the key in slot i of that key set. Controller 3 is joystick 1, any
// other value joystick 2: forward/right/back/left from the directions, fire =
// button 1, turret = button 3, weapon = button 2.
PlayerActions readPlayerActions(std::int32_t controller, const std::int32_t (*keySets)[kPlayerActionCount]);

// Updates one record from a fresh reading (axes already converted, button
// bytes with bit 7 = down).
void updateJoystickState(JoystickState& state, std::int32_t x, std::int32_t y,
                         const std::uint8_t buttonBytes[4]);

// The key-name table's entry count.
inline constexpr int kKeyNameCount = 105;
// Latin-1 name of a scan code, or nullptr when the code has no name.
const char* keyName(std::int32_t scanCode);

}  // namespace bv
