// The key configuration screen on the null back ends: clicking a slot and
// pressing a key rebinds it; Esc keeps the old key.
#include "options_fixture.h"

namespace {

using namespace optfix;

class KeySetTest : public ScreensTest {
 protected:
  void press(uint8_t code) {
    ui::test::key(code, true);
    keys.Frame();
    ui::test::key(code, false);
    drain();
  }
};

TEST_F(KeySetTest, SlotsLieOnTheGrid) {
  EXPECT_EQ(KeySetControl::slotRect(0), (Rect{340, 158, 481, 203}));
  EXPECT_EQ(KeySetControl::slotRect(7 + 6), (Rect{532, 578, 673, 623}));  // key set 2, ActWeapon
  EXPECT_EQ(KeySetControl::slotRect(20), (Rect{724, 578, 865, 623}));
}

TEST_F(KeySetTest, ClickingASlotAndPressingAKeyRebindsIt) {
  enter(keys);
  const Rect slot = KeySetControl::slotRect(7 + 4);  // key set 2, ActFire
  centreClick(slot);
  EXPECT_EQ(keys.capturing, 1);
  EXPECT_EQ(keys.selectedSlot, 11);
  keys.Frame();  // nothing held: still waiting
  EXPECT_EQ(keys.capturing, 1);
  press(44);  // Z
  EXPECT_EQ(keys.capturing, 0);
  EXPECT_EQ(settings.keySets[1][4], 44);
}

TEST_F(KeySetTest, EscKeepsTheKeyAndDoesNotLeave) {
  enter(keys);
  clock.advance(600);
  const int32_t old = settings.keySets[0][0];
  centreClick(KeySetControl::slotRect(0));
  ASSERT_EQ(keys.capturing, 1);
  press(kKeyEsc);
  EXPECT_EQ(keys.capturing, 0);
  EXPECT_EQ(settings.keySets[0][0], old);
  EXPECT_EQ(keys.keyReady, 0);
  EXPECT_EQ(currentControl, &keys);
}

TEST_F(KeySetTest, OnlyCodesBelow255AreCaptured) {
  enter(keys);
  centreClick(KeySetControl::slotRect(2));
  ui::test::key(255, true);
  keys.Frame();
  EXPECT_EQ(keys.capturing, 1);
  ui::test::key(30, true);  // A, together with it
  keys.Frame();
  ui::test::key(30, false);
  ui::test::key(255, false);
  EXPECT_EQ(keys.capturing, 0);
  EXPECT_EQ(settings.keySets[0][2], 30);
}

TEST_F(KeySetTest, AClickBeforeTheFirstRedrawHitsNothing) {
  currentControl = &keys;
  keys.Enter();
  centreClick(KeySetControl::slotRect(0));
  EXPECT_EQ(keys.capturing, 0);
}

}  // namespace
