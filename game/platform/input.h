// Keyboard and joystick input: polled once at the start of every Frame into the
// global records below, which screens and player vehicles then test. Also maps
// a player's controller onto the seven player actions and names scan codes.
#pragma once

#include <host/sys.h>

#include <array>
#include <cstdint>
#include <string>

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

// Keys of a joystick slot for the menus, one bit each in PadState (1 << key).
// On a pad: the d-pad or the left stick, A (accept), B (back) and Start. On a
// plain joystick: the axes, button 1 (accept) and button 2 (back); no Start.
enum PadKey : int {
  PadUp = 0,
  PadDown,
  PadRight,
  PadLeft,
  PadAccept,
  PadBack,
  PadStart,
  kPadKeyCount,
};

// Menu view of one joystick slot, updated with `joysticks` by readJoysticks.
struct PadState {
  std::uint8_t connected = 0;  // a device holds the slot
  std::uint8_t isPad = 0;      // the device has a pad mapping
  std::uint16_t down = 0;      // keys held
  std::uint16_t pressed = 0;   // keys that went down in the last read
};
extern PadState pads[2];
// True in the one read in which `key` went down on joystick slot `slot`
// (0 = joystick 1, 1 = joystick 2, -1 = either).
bool padPressed(int slot, PadKey key);

// Which pad buttons give the game's joystick buttons 1..3 (fire, weapon,
// turret in readPlayerActions): fire = A or the right shoulder, weapon = B or
// Y, turret = X or the left shoulder. The left stick and the d-pad steer (the
// d-pad, when held, wins over the stick on its axis).
void padToJoystick(std::int32_t stickX, std::int32_t stickY, std::uint32_t padButtons,
                   std::int32_t& x, std::int32_t& y, std::uint8_t buttonBytes[4]);

// Updates a slot's menu view after its joystick record `j` was updated from
// the same reading (`padButtons`: host::input::PadButton bits, pads only).
void updatePadState(PadState& state, const JoystickState& j, std::uint32_t padButtons, bool isPad);

// Opens the keyboard and the joysticks on a back end. Joystick 1 and
// joystick 2 are the first two devices in the order they were connected;
// devices plugged and unplugged later are taken up and let go by
// readJoysticks (see there). A device that cannot be opened is skipped.
// `padMappingFile`, when not empty, names a file of extra pad mappings read
// before the devices are looked at (absent is fine). On failure reports the
// message through the start-up failure hook (display.h) and returns false.
bool initInput(host::Backend backend, const std::string& padMappingFile = {});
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
// Takes up plugged and lets go unplugged devices, then reads joystick 1,
// then joystick 2; false at the first that fails (the records then keep
// their previous values). A slot whose device is unplugged is emptied (its
// records zero) and remembers the device's identifier for the rest of the
// run. A device that comes is placed, returning devices first:
//  - into a free slot that remembers its identifier (the lower one when
//    both do: two pads of one model share an identifier, so the first of
//    them back takes joystick 1);
//  - else into the lowest free slot that remembers nobody;
//  - else into the lowest free slot;
//  - else (both slots held) it waits, unused, until a slot is free.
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

// The names of the seven actions, in action order, as the key configuration
// screen labels its rows and the help page names them.
inline constexpr const char* kActionNames[kPlayerActionCount] = {
    "Forward", "Turn right", "Reverse", "Turn left", "Fire", "Turret", "Weapon"};
// The names of the five controllers (0-2 the key sets, 3-4 the joysticks),
// as the options screen lists them, indexed by controller number.
inline constexpr const char* kControllerNames[5] = {"Keyboard 1", "Keyboard 2", "Keyboard 3", "Joystick 1",
                                                    "Joystick 2"};

// The key-name table's entry count.
inline constexpr int kKeyNameCount = 105;
// Latin-1 name of a scan code, or nullptr when the code has no name.
const char* keyName(std::int32_t scanCode);

}  // namespace bv
