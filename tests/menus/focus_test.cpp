// The arithmetic of menus without a mouse: which key is which action, where
// the focus goes, the edges of a pad's menu buttons, and which key slots
// share a key.
#include "screens/focus.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/settings.h"
#include "screens/keyset.h"

using namespace bv;

namespace {

namespace ui = host::ui;

TEST(MenuKeys, KeysMapOntoActions) {
  struct Case {
    ui::WParam key;
    ui::LParam flags;
    MenuAction action;
  };
  const Case cases[] = {
      {ui::kVkUp, 0, MenuAction::Up},
      {ui::kVkDown, 0, MenuAction::Down},
      {ui::kVkLeft, 0, MenuAction::Left},
      {ui::kVkRight, 0, MenuAction::Right},
      {ui::kVkTab, 0, MenuAction::Next},
      {ui::kVkTab, ui::kKeyShiftFlag, MenuAction::Previous},
      {ui::kVkReturn, 0, MenuAction::Accept},
      {ui::kVkReturn, ui::kKeyCtrlFlag, MenuAction::Accept},
      {ui::kVkEscape, 0, MenuAction::Back},
      // Alt+Down opens a drop-down list, Alt+Tab is the desktop's.
      {ui::kVkDown, ui::kKeyAltFlag, MenuAction::None},
      {ui::kVkTab, ui::kKeyAltFlag, MenuAction::None},
      {ui::kVkSpace, 0, MenuAction::None},
      {ui::kVkOther, 30, MenuAction::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menuActionForKey(c.key, c.flags), c.action) << "key " << c.key << " flags " << c.flags;
}

// Four buttons on a ring (top, left, bottom, right) and one far off to the
// lower right.
const std::vector<FocusItem> kRing = {
    {10, {412, 69, 612, 199}},   // 0 top
    {11, {80, 319, 280, 449}},   // 1 left
    {12, {412, 569, 612, 699}},  // 2 bottom
    {13, {744, 319, 944, 449}},  // 3 right
    {14, {900, 700, 950, 740}},  // 4 corner
};

TEST(MoveFocus, ArrowsPickTheNearestItemThatWay) {
  struct Case {
    int from;
    MenuAction action;
    int to;
  };
  const Case cases[] = {
      {0, MenuAction::Down, 2},  // straight below beats the two to the sides
      {0, MenuAction::Left, 1},  {0, MenuAction::Right, 3},
      {0, MenuAction::Up, 0},  // nothing above: stays
      {1, MenuAction::Right, 3}, {2, MenuAction::Up, 0},
      {3, MenuAction::Down, 4},  // the corner is close to the right one's column
      {2, MenuAction::Right, 4}, {3, MenuAction::Right, 4},
      {4, MenuAction::Up, 3},    {4, MenuAction::Down, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(moveFocus(kRing, c.from, c.action), c.to)
        << "from " << c.from << " action " << static_cast<int>(c.action);
}

TEST(MoveFocus, ATallItemHandsDownToWhatIsBelowItNotBesideIt) {
  const std::vector<FocusItem> items = {
      {0, {0, 0, 100, 400}},      // a tall list
      {1, {150, 250, 200, 280}},  // a button beside its lower half
      {2, {0, 450, 100, 480}},    // a button below it
      {3, {150, 450, 200, 480}},  // and another, below the first button
  };
  EXPECT_EQ(moveFocus(items, 0, MenuAction::Down), 2);
  EXPECT_EQ(moveFocus(items, 0, MenuAction::Right), 1);
  // Nothing wholly past the button's right edge: the nearest ahead of its centre.
  EXPECT_EQ(moveFocus(items, 2, MenuAction::Right), 3);
  EXPECT_EQ(moveFocus(items, 1, MenuAction::Down), 3);
  EXPECT_EQ(moveFocus(items, 1, MenuAction::Left), 0);
}

TEST(MoveFocus, TabCyclesAndTheFirstMoveLandsOnTheFirstItem) {
  EXPECT_EQ(moveFocus(kRing, 4, MenuAction::Next), 0);
  EXPECT_EQ(moveFocus(kRing, 0, MenuAction::Previous), 4);
  EXPECT_EQ(moveFocus(kRing, 2, MenuAction::Next), 3);
  for (MenuAction a :
       {MenuAction::Up, MenuAction::Down, MenuAction::Left, MenuAction::Next, MenuAction::Previous})
    EXPECT_EQ(moveFocus(kRing, -1, a), 0);
  // A focus left on an item that went away starts again at the first.
  EXPECT_EQ(moveFocus(kRing, 9, MenuAction::Down), 0);
  EXPECT_EQ(moveFocus({}, -1, MenuAction::Next), -1);
  EXPECT_EQ(focusIndexOf(kRing, 12), 2);
  EXPECT_EQ(focusIndexOf(kRing, 99), -1);
}

PadState held(std::initializer_list<PadKey> keys) {
  PadState pad;
  pad.connected = 1;
  for (PadKey k : keys) pad.down = std::uint16_t(pad.down | (1u << k));
  return pad;
}

TEST(PadMenuReader, ButtonsActOnTheirPressAndDirectionsRepeatWhileHeld) {
  PadMenuReader reader;
  reader.holdUntilReleased(held({}));
  std::uint32_t now = 1000;
  using V = std::vector<MenuAction>;
  EXPECT_EQ(reader.read(held({}), now), V{});
  EXPECT_EQ(reader.read(held({PadAccept}), now += 20), V{MenuAction::Accept});
  EXPECT_EQ(reader.read(held({PadAccept}), now += 20), V{});  // still held: once only
  EXPECT_EQ(reader.read(held({PadBack}), now += 20), V{MenuAction::Back});
  EXPECT_EQ(reader.read(held({}), now += 20), V{});
  EXPECT_EQ(reader.read(held({PadStart}), now += 20), V{MenuAction::Accept});
  EXPECT_EQ(reader.read(held({PadStart, PadAccept}), now += 20), V{}) << "A while Start is held adds nothing";

  const std::uint32_t pressed = now += 20;
  EXPECT_EQ(reader.read(held({PadDown}), pressed), V{MenuAction::Down});
  EXPECT_EQ(reader.read(held({PadDown}), pressed + kPadRepeatDelayMs - 1), V{});
  EXPECT_EQ(reader.read(held({PadDown}), pressed + kPadRepeatDelayMs), V{MenuAction::Down});
  EXPECT_EQ(reader.read(held({PadDown}), pressed + kPadRepeatDelayMs + kPadRepeatMs - 1), V{});
  EXPECT_EQ(reader.read(held({PadDown, PadRight}), pressed + kPadRepeatDelayMs + kPadRepeatMs),
            (V{MenuAction::Down, MenuAction::Right}));
  EXPECT_EQ(reader.read(held({}), pressed + 2000), V{});
}

TEST(PadMenuReader, WhatIsHeldWhenAScreenBeginsActsOnlyAfterARelease) {
  PadMenuReader reader;
  reader.holdUntilReleased(held({PadAccept, PadRight}));
  EXPECT_TRUE(reader.read(held({PadAccept, PadRight}), 100).empty());
  EXPECT_TRUE(reader.read(held({PadAccept, PadRight}), 100 + 2 * kPadRepeatDelayMs).empty());  // no repeat
  EXPECT_TRUE(reader.read(held({}), 1200).empty());
  EXPECT_EQ(reader.read(held({PadAccept}), 1220), std::vector<MenuAction>{MenuAction::Accept});
}

TEST(DuplicateKeys, MarksEverySlotSharingAKeyAcrossSetsButNotUnboundOnes) {
  std::int32_t sets[kKeySetCount][kKeySlots];
  for (int s = 0; s < kKeySetCount; ++s)
    for (int a = 0; a < kKeySlots; ++a) sets[s][a] = kDefaultKeySets[s][a];
  auto marked = [&] {
    std::vector<int> out;
    const auto d = duplicateKeySlots(sets);
    for (int i = 0; i < kKeySlotCount; ++i)
      if (d[std::size_t(i)]) out.push_back(i);
    return out;
  };
  EXPECT_EQ(marked(), std::vector<int>{});
  sets[2][4] = sets[0][0];  // key set 3's Fire on key set 1's Forward
  EXPECT_EQ(marked(), (std::vector<int>{0, 18}));
  sets[1][1] = sets[0][0];  // and a third slot
  EXPECT_EQ(marked(), (std::vector<int>{0, 8, 18}));
  sets[1][1] = sets[2][4] = 0;  // unbound twice is no conflict
  EXPECT_EQ(marked(), std::vector<int>{});
}

}  // namespace
