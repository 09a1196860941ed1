// Menus without a mouse: the abstract actions the keyboard and a gamepad
// give the menu screens, and the arithmetic of a keyboard focus that moves
// between the controls of a screen.
//
// A screen lists its focusable items (usually its child controls, by id, with
// their rectangles in screen pixels) in Tab order. Tab and Shift+Tab walk that
// order; the arrows move to the nearest item in their direction, so the
// movement follows whatever layout the screen has at the current mode.
#pragma once

#include <host/ui.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"

namespace bv {

enum class MenuAction { None, Up, Down, Left, Right, Next, Previous, Accept, Back };

// The action of a key message (w = VKey, l = code and modifier flags):
// arrows, Tab / Shift+Tab, Return (also the keypad's), Escape; None for any
// other key and for keys with Alt held.
MenuAction menuActionForKey(host::ui::WParam w, host::ui::LParam l);

// One item the focus can rest on. `id` is the screen's own number for it
// (a child control id, or a number past the child table for items that are
// no control, such as the key slots).
struct FocusItem {
  int id = 0;
  Rect rect;
};

// Where the focus goes from item index `current` (-1: the focus has not been
// placed yet) on `action`. Next/Previous cycle through the list; an arrow
// picks the nearest item whose centre lies past the current item's edge in
// that direction, or failing that merely ahead of its centre (distance along
// the arrow's axis, the distance across it counting double), and stays when
// there is none. Without a current item every movement lands on the first
// item.
// Returns an index into `items`, or -1 for an empty list.
int moveFocus(const std::vector<FocusItem>& items, int current, MenuAction action);

// The index of the item with `id`, or -1.
int focusIndexOf(const std::vector<FocusItem>& items, int id);

// Edges of one pad's menu keys (the menu view of a joystick slot that
// readJoysticks fills): the d-pad or stick directions, Accept (A, also
// Start) and Back (B). A held direction repeats after kPadRepeatDelayMs,
// then every kPadRepeatMs; Accept and Back act once per press.
inline constexpr std::uint32_t kPadRepeatDelayMs = 400;
inline constexpr std::uint32_t kPadRepeatMs = 150;

class PadMenuReader {
 public:
  // The actions of this read of `pad` at tick `nowMs`, directions first,
  // then accept, then back.
  std::vector<MenuAction> read(const PadState& pad, std::uint32_t nowMs);
  // What is held now acts only once it has been released (a screen just
  // entered).
  void holdUntilReleased(const PadState& pad);

 private:
  static constexpr int kInputs = 6;  // up, down, left, right, accept, back
  bool held_[kInputs] = {};
  bool blocked_[kInputs] = {};  // held when the screen began: ignored until released
  std::uint32_t heldSince_[4] = {};
  std::uint32_t lastRepeat_[4] = {};
};

}  // namespace bv
