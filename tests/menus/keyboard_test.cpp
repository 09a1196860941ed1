// The main menu, options and key screens worked with the keyboard alone on
// the null back ends: the focus ring moves with Tab and the arrows, Return
// presses what it rests on, the pointer gets its own highlight, and the key
// screen's headings, duplicate marks and Defaults buttons.
#include <host/video.h>

#include <algorithm>

#include "options_fixture.h"
#include "platform/input.h"
#include "screens/syscontrols.h"

namespace {

using namespace optfix;

class KeyboardMenus : public ScreensTest {
 protected:
  // A key pressed and released with the messages it makes dispatched, then
  // one frame (debounced keys need the time of a frame between them).
  void tap(std::uint8_t code, std::uint32_t ms = 600) {
    ui::test::key(code, true);
    drain();
    ui::test::key(code, false);
    drain();
    frame(ms);
  }
  void tapWith(std::uint8_t modifier, std::uint8_t code) {
    ui::test::key(modifier, true);
    tap(code);
    ui::test::key(modifier, false);
    drain();
  }
  // Pixels of `r` on the shown page whose red clearly outweighs green and blue.
  int redPixels(const Rect& r) {
    Surface* page = display.primary;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        std::uint8_t red = 0, green = 0, blue = 0;
        page->unmapRgb(page->pixel(x, y), red, green, blue);
        if (red > 200 && green < 90 && blue < 90) ++n;
      }
    return n;
  }
  static constexpr std::uint8_t kTab = 15, kReturn = 28, kDown = 208, kRight = 205, kShift = 42, kZ = 44;
};

TEST_F(KeyboardMenus, TabMovesAFocusRingAroundTheMenuAndReturnPressesTheFocusedButton) {
  enter(menu);
  EXPECT_EQ(menu.focusedId, -1);
  EXPECT_EQ(ui::markRect(kFocusMarkSlot).width(), 0) << "no ring before the focus moved";
  tap(kTab);
  EXPECT_EQ(menu.focusedId, MenuNewGame);
  const Rect ring = ui::markRect(kFocusMarkSlot);
  const Rect button = menu.child(MenuNewGame)->rectangle;
  EXPECT_TRUE(ring.left < button.left && ring.top < button.top && ring.right > button.right &&
              ring.bottom > button.bottom);
  tap(kTab);
  EXPECT_EQ(menu.focusedId, MenuOptions);
  tapWith(kShift, kTab);
  EXPECT_EQ(menu.focusedId, MenuNewGame);
  tap(kTab);
  tap(kReturn);
  EXPECT_EQ(currentControl, &options);
  EXPECT_EQ(options.focusedId, -1) << "a new screen starts without a focus";
  EXPECT_EQ(ui::markRect(kFocusMarkSlot).width(), 0);
}

TEST_F(KeyboardMenus, ThePointerLightsTheButtonUnderItWithoutMovingTheFocus) {
  enter(menu);
  const Rect quit = menu.child(MenuQuit)->rectangle;
  ui::test::mouseMove((quit.left + quit.right) / 2, (quit.top + quit.bottom) / 2);
  drain();
  EXPECT_EQ(menu.hoverId, MenuQuit);
  const Rect hover = ui::markRect(kHoverMarkSlot);
  EXPECT_TRUE(hover.left <= quit.left && hover.right >= quit.right);
  EXPECT_EQ(menu.focusedId, -1);
  ui::test::mouseMove(5, 5);
  drain();
  EXPECT_EQ(menu.hoverId, -1);
  EXPECT_EQ(ui::markRect(kHoverMarkSlot).width(), 0);
}

TEST_F(KeyboardMenus, OptionsAreUsableByKeys) {
  enter(options);
  // The first item is player 1's check box: Return switches it.
  const std::uint8_t before = settings.playerSetups[0].active;
  tap(kTab);
  ASSERT_EQ(options.focusedId, 1);
  tap(kReturn);
  EXPECT_NE(settings.playerSetups[0].active, before);
  // On the name field the keyboard types into it; Return passes on.
  tap(kTab);
  ASSERT_EQ(options.focusedId, 0);
  auto* name = dynamic_cast<OEdit*>(options.child(0));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(ui::focus(), name->window);
  ui::editSetSelection(name->window, 0, 254);
  ui::test::typeText("Kai");
  EXPECT_EQ(name->getText(), "Kai");
  tap(kReturn);
  EXPECT_EQ(options.focusedId, 2);  // the controller list
  EXPECT_EQ(ui::focus(), options.child(2)->window);
  // The arrows change a focused drop-down list; Tab leaves it.
  const int controller = settings.controllerOf(0);
  tap(kDown);
  EXPECT_EQ(dynamic_cast<OCombo*>(options.child(2))->getSelection(), std::min(controller + 1, 4));
  EXPECT_EQ(options.focusedId, 2);
  // A volume bar moves with Left and Right.
  options.setFocusTo(OptMusicVolume);
  const std::int32_t volume = settings.musicVolume;
  tap(kRight);
  EXPECT_EQ(settings.musicVolume, std::min(volume + 1, 20));
  EXPECT_EQ(ui::focus(), ui::mainWindow()) << "a bar takes no typing";
  // Keys, by the focus, then Escape back.
  options.setFocusTo(OptKeys);
  tap(kReturn);
  EXPECT_EQ(currentControl, &keys);
}

TEST_F(KeyboardMenus, AClickIntoAFieldTakesTheFocusThere) {
  enter(options);
  tap(kTab);
  clickChild(options, 3);  // player 2's name
  frame();
  EXPECT_EQ(options.focusedId, 3);
}

TEST_F(KeyboardMenus, ReturnOnAKeySlotWaitsForTheNextKeyNotTheReturnItself) {
  enter(keys);
  tap(kTab);
  ASSERT_EQ(keys.focusedId, kKeySlotFocusBase + 0);
  tap(kDown);
  ASSERT_EQ(keys.focusedId, kKeySlotFocusBase + 1);  // key set 1, Turn right
  ui::test::key(kReturn, true);
  drain();
  EXPECT_EQ(keys.capturing, 1);
  frame();
  frame();
  EXPECT_EQ(keys.capturing, 1) << "the Return that started the wait is not bound";
  ui::test::key(kReturn, false);
  drain();
  frame();
  // Keys that would move the focus are keys to bind now.
  ui::test::key(kTab, true);
  drain();
  frame();
  ui::test::key(kTab, false);
  drain();
  EXPECT_EQ(keys.capturing, 0);
  EXPECT_EQ(settings.keySets[0][1], kTab);
  EXPECT_EQ(keys.focusedId, kKeySlotFocusBase + 1);
}

TEST_F(KeyboardMenus, AKeyBoundTwiceIsRedWithAMessageAndDefaultsRestoresTheSet) {
  enter(keys);
  frame();
  const Rect slot0 = KeySetControl::slotRect(0), slot18 = KeySetControl::slotRect(18);
  const Rect note{60, 696, 426, 748};
  // The test sheet's background has reddish pixels of its own.
  const int plain0 = redPixels(slot0), plain1 = redPixels(KeySetControl::slotRect(1)),
            plainNote = redPixels(note);
  // Key set 3's Fire on key set 1's Forward key, by mouse this time.
  centreClick(slot18);
  frame();
  ui::test::key(std::uint8_t(settings.keySets[0][0]), true);
  frame();
  ui::test::key(std::uint8_t(settings.keySets[0][0]), false);
  frame();
  frame();
  EXPECT_EQ(settings.keySets[2][4], settings.keySets[0][0]);
  EXPECT_GT(redPixels(slot0), plain0 + 40);
  EXPECT_GT(redPixels(slot18), 40);
  EXPECT_EQ(redPixels(KeySetControl::slotRect(1)), plain1);
  EXPECT_GT(redPixels(note), plainNote + 40) << "the line that explains the red keys";

  // Defaults of key set 3, reached by the focus.
  keys.setFocusTo(KeySetDefaults1 + 2);
  frame(600);  // Return acts once the screen's keys are ready
  tap(kReturn);
  frame();
  for (int a = 0; a < kKeySlots; ++a) EXPECT_EQ(settings.keySets[2][a], kDefaultKeySets[2][a]);
  EXPECT_EQ(redPixels(slot0), plain0);
  EXPECT_EQ(redPixels(note), plainNote);
}

TEST_F(KeyboardMenus, EveryColumnHasAHeadingAndADefaultsButton) {
  enter(keys);
  frame();
  // Text leaves its black shadow: the band above each column holds some,
  // the same band left of the first column (where no heading is) none.
  Surface* page = display.primary;
  auto shadowPixels = [&](const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        std::uint8_t red = 0, green = 0, blue = 0;
        page->unmapRgb(page->pixel(x, y), red, green, blue);
        if (red < 16 && green < 16 && blue < 16) ++n;
      }
    return n;
  };
  const int empty = shadowPixels({60, 84, 240, 114});
  for (int set = 0; set < kKeySetCount; ++set) {
    const Rect slot = KeySetControl::slotRect(set * kKeySlots);
    EXPECT_GT(shadowPixels({slot.left - 20, 84, slot.right + 20, 114}), empty + 50)
        << "heading of key set " << set + 1;
    const OComCtrl* defaults = keys.child(KeySetDefaults1 + set);
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(defaults->rectangle.left == slot.left && defaults->rectangle.top >= 114 &&
                defaults->rectangle.bottom <= slot.top)
        << "under its heading, above the column's first slot";
  }
}

}  // namespace
