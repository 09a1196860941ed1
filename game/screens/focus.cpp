/*
 * Turns keyboard messages and pad buttons into menu actions and moves a focus index among laid-out
 * items. menuActionForKey maps one key message, and moveFocus picks the next index either in Tab
 * order or by the items' geometry for the arrows. PadMenuReader keeps per-input held and blocked
 * state between calls, so read reports each press once and repeats held directions after a delay.
 * holdUntilReleased silences inputs that are already down until they are released. moveFocus works
 * on indices, and focusIndexOf turns an id into one.
 */
#include "screens/focus.h"

#include <cstdint>
#include <limits>

namespace bv {

namespace ui = host::ui;

MenuAction menuActionForKey(ui::WParam w, ui::LParam l) {
  // A key with the Alt flag gives no action, so Alt combinations are left to other handling.
  if (l & ui::kKeyAltFlag) return MenuAction::None;
  switch (w) {
    case ui::kVkUp:
      return MenuAction::Up;
    case ui::kVkDown:
      return MenuAction::Down;
    case ui::kVkLeft:
      return MenuAction::Left;
    case ui::kVkRight:
      return MenuAction::Right;
    case ui::kVkTab:
      // Shift+Tab steps backwards through the items.
      return (l & ui::kKeyShiftFlag) ? MenuAction::Previous : MenuAction::Next;
    case ui::kVkReturn:
      return MenuAction::Accept;
    case ui::kVkEscape:
      return MenuAction::Back;
    default:
      return MenuAction::None;
  }
}

int focusIndexOf(const std::vector<FocusItem>& items, int id) {
  for (int i = 0; i < int(items.size()); ++i)
    if (items[std::size_t(i)].id == id) return i;
  return -1;
}

int moveFocus(const std::vector<FocusItem>& items, int current, MenuAction action) {
  const int n = int(items.size());
  // An empty list leaves nowhere to put the focus.
  if (n == 0) return -1;
  // An out-of-range current, including -1 (no focus yet), puts the focus on the first item
  // whatever the action.
  if (current < 0 || current >= n) return 0;
  switch (action) {
    case MenuAction::Next:
      // Next and Previous wrap around: with 3 items, Next from 2 gives 0 and Previous from 0 gives
      // 2.
      return (current + 1) % n;
    case MenuAction::Previous:
      return (current + n - 1) % n;
    case MenuAction::Up:
    case MenuAction::Down:
    case MenuAction::Left:
    case MenuAction::Right:
      break;
    default:
      // Accept, Back and None leave the focus where it is.
      return current;
  }
  // Centres doubled, so halves stay whole.
  auto cx = [](const Rect& r) { return std::int64_t(r.left) + r.right; };
  auto cy = [](const Rect& r) { return std::int64_t(r.top) + r.bottom; };
  const Rect& from = items[std::size_t(current)].rect;
  const bool vertical = action == MenuAction::Up || action == MenuAction::Down;
  const int sign = (action == MenuAction::Down || action == MenuAction::Right) ? 1 : -1;
  // The edge of the current item the arrow points past (doubled, like the centres).
  const std::int64_t edge = vertical ? 2 * std::int64_t(sign > 0 ? from.bottom : from.top)
                                     : 2 * std::int64_t(sign > 0 ? from.right : from.left);
  // Stays at current when no item lies ahead in the arrow's direction.
  int best = current;
  // First only items whose centre lies past that edge (so a tall list hands
  // the focus to what is below it, not beside it), then any item ahead.
  for (const bool pastEdge : {true, false}) {
    std::int64_t bestScore = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < n; ++i) {
      if (i == current) continue;
      const Rect& to = items[std::size_t(i)].rect;
      const std::int64_t dx = cx(to) - cx(from), dy = cy(to) - cy(from);
      const std::int64_t along = (vertical ? dy : dx) * sign;
      const std::int64_t across = vertical ? dx : dy;
      // Only items whose centre is strictly ahead in the arrow's direction are candidates.
      if (along <= 0) continue;
      if (pastEdge && ((vertical ? cy(to) : cx(to)) - edge) * sign <= 0) continue;
      // Sideways distance weighs double. Moving Down from centre (0,0), an item at (0,10) scores
      // 10 and one at (4,6) scores 6+8=14, so the item straight below wins. On a tie the strict <
      // keeps the earlier index.
      const std::int64_t score = along + 2 * (across < 0 ? -across : across);
      if (score < bestScore) {
        bestScore = score;
        best = i;
      }
    }
    // The second, looser pass runs only when the first found nothing.
    if (best != current) break;
  }
  return best;
}

namespace {

constexpr int kDirections = 4;

// Indices 0 to 3 are the directions, in the order of kDirectionActions. Index 4 is accept, from
// either Accept or Start. Any other index is Back.
bool padInput(const PadState& pad, int i) {
  auto down = [&](PadKey key) { return (pad.down & (1u << key)) != 0; };
  switch (i) {
    case 0:
      return down(PadUp);
    case 1:
      return down(PadDown);
    case 2:
      return down(PadLeft);
    case 3:
      return down(PadRight);
    case 4:
      return down(PadAccept) || down(PadStart);
    default:
      return down(PadBack);
  }
}

}  // namespace

void PadMenuReader::holdUntilReleased(const PadState& pad) {
  for (int i = 0; i < kInputs; ++i) {
    // Inputs that are down now count as held and blocked, so read reports neither a press nor a
    // repeat for them until each is released.
    held_[i] = padInput(pad, i);
    blocked_[i] = held_[i];
  }
}

std::vector<MenuAction> PadMenuReader::read(const PadState& pad, std::uint32_t nowMs) {
  static constexpr MenuAction kDirectionActions[kDirections] = {MenuAction::Up, MenuAction::Down,
                                                                MenuAction::Left, MenuAction::Right};
  std::vector<MenuAction> out;
  bool pressed[kInputs] = {};
  for (int i = 0; i < kInputs; ++i) {
    const bool now = padInput(pad, i);
    // Releasing an input clears its block.
    if (!now) blocked_[i] = false;
    // A press is a rising edge of an input that is not blocked.
    pressed[i] = now && !held_[i] && !blocked_[i];
    held_[i] = now;
  }
  for (int i = 0; i < kDirections; ++i) {
    if (pressed[i]) {
      // A fresh press starts both the repeat-delay clock and the repeat clock.
      heldSince_[i] = lastRepeat_[i] = nowMs;
      out.push_back(kDirectionActions[i]);
    } else if (held_[i] && !blocked_[i] && nowMs - heldSince_[i] >= kPadRepeatDelayMs &&
               nowMs - lastRepeat_[i] >= kPadRepeatMs) {
      // After kPadRepeatDelayMs of holding, a direction repeats at most once per kPadRepeatMs. The
      // unsigned subtraction stays correct when the tick count wraps.
      lastRepeat_[i] = nowMs;
      out.push_back(kDirectionActions[i]);
    }
  }
  // Accept and Back fire only on the press, never on a repeat. The output lists directions first,
  // in Up, Down, Left, Right order, then Accept, then Back.
  if (pressed[kDirections]) out.push_back(MenuAction::Accept);
  if (pressed[kDirections + 1]) out.push_back(MenuAction::Back);
  return out;
}

}  // namespace bv
