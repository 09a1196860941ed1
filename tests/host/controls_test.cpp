// The edit, combo box and scroll bar of host::ui on the null back ends,
// driven by injected mouse, key and text events with a recording parent.
#include <gtest/gtest.h>
#include <host/text.h>
#include <host/ui.h>

#include <string>
#include <vector>

using namespace host;
using namespace host::ui;

namespace {

// One message the parent window received, kept for later checks.
struct Seen {
  uint32_t msg;
  WParam w;
  LParam l;
};
// Cleared in SetUp and again after start-up, so each test sees only its own traffic.
std::vector<Seen> gSeen;
// When set, the parent destroys this window on the next close-up notification and clears the
// variable, so the destroy happens once.
Hwnd gDestroyOnCloseUp = nullptr;

// Parent window procedure. It answers the edit colour request with orange {255, 150, 20} on black,
// which the paint test finds as 0xFF9614, and returns -1 for list-box colours. Every other message
// is recorded before defaultWindowProc handles it.
LResult parentProc(Hwnd window, uint32_t msg, WParam w, LParam l) {
  if (msg == WM_CTLCOLOREDIT) {
    auto* r = reinterpret_cast<ColorRequest*>(l);
    r->text = {255, 150, 20};
    r->back = {0, 0, 0};
    return 1;
  }
  if (msg == WM_CTLCOLORLISTBOX) return -1;  // defaults
  gSeen.push_back({msg, w, l});
  if (msg == WM_COMMAND && hiWord(w) == kNotifyCloseUp && gDestroyOnCloseUp) {
    // std::exchange clears the global before the destroy runs, so a close-up raised during the
    // destroy cannot destroy the window a second time.
    destroyWindow(std::exchange(gDestroyOnCloseUp, nullptr));
  }
  return defaultWindowProc(window, msg, w, l);
}

// Dispatches everything queued. A quit message is skipped rather than ending the loop, so the
// queue is always emptied.
void drain() {
  Message m;
  while (peekMessage(m, true))
    if (m.msg != kMsgQuit) dispatchMessage(m);
}

// (message, code) pairs of what the parent got, without the mouse traffic.
std::vector<std::pair<uint32_t, uint32_t>> notes() {
  // WM_COMMAND contributes its notification code from the high word of w, and WM_HSCROLL its
  // request code from the low word.
  std::vector<std::pair<uint32_t, uint32_t>> v;
  for (const Seen& s : gSeen)
    if (s.msg == WM_COMMAND)
      v.push_back({s.msg, hiWord(s.w)});
    else if (s.msg == WM_HSCROLL)
      v.push_back({s.msg, loWord(s.w)});
  return v;
}

class ControlsTest : public testing::Test {
 protected:
  // Order matters here. The font alias file must be loaded before the fixture's font is used, and
  // test state is reset before any window exists. The start-up messages from creating the window
  // and setting the mode are drained and forgotten.
  void SetUp() override {
    ASSERT_TRUE(text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
    test::reset();
    gSeen.clear();
    // Controls read time through this manual clock, so repeats advance only when a test calls
    // advance.
    sys::setClock(&clock);
    main = createMainWindow("t", parentProc, Backend::Null);
    ASSERT_NE(main, nullptr);
    display = video::Display::create(Backend::Null);
    ASSERT_EQ(display->setMode({1024, 768, 16}), kOk);
    drain();
    gSeen.clear();
  }
  void TearDown() override {
    test::reset();
    // The clock is unhooked before the fixture's own clock member is destroyed.
    sys::setClock(nullptr);
  }
  // A full press and release at one point, then every queued message is dispatched.
  void click(int32_t x, int32_t y) {
    test::mouseButton(true, true, x, y);
    test::mouseButton(true, false, x, y);
    drain();
  }
  void key(uint8_t code) {
    test::key(code, true);
    test::key(code, false);
    drain();
  }
  // Control id 3, placed at (100, 100) with the given size and the fixture's font.
  Hwnd edit(uint32_t style, int32_t width, int32_t height = 20) {
    Hwnd e = createEdit(main, 3, style);
    moveWindow(e, 100, 100, width, height, false);
    setFont(e, &font, false);
    return e;
  }

  sys::ManualClock clock{1000};
  text::Font font{text::FontSpec{"verdana", 12, 8, 400}};
  Hwnd main = nullptr;
  std::unique_ptr<video::Display> display;
};

TEST_F(ControlsTest, EditTakesLatin1PrintableTextAndRefusesTheRest) {
  Hwnd e = edit(kEditAutoHScroll, 200);
  click(110, 110);
  EXPECT_EQ(focus(), e);
  // Typed UTF-8 is converted to cp1252: Å becomes 0xC5 and € becomes 0x80, while the tab and Ω are
  // dropped.
  test::typeText("Åke €5\tΩ");  // Ω is not in cp1252, a tab is a control character
  // The literal is split so that "\x80" and "5" stay apart; written together, the hex escape would
  // swallow the 5.
  EXPECT_EQ(getText(e, 255),
            "\xC5ke \x80"
            "5");
  // The change notification is nonzero, never a click.
  for (const Seen& s : gSeen)
    if (s.msg == WM_COMMAND) {
      EXPECT_EQ(hiWord(s.w), kNotifyEditChange);
    }
}

TEST_F(ControlsTest, EditHoldsAtMost254CharactersAndScrollsToTheCaret) {
  Hwnd e = edit(kEditAutoHScroll, 60, 14);
  click(110, 105);
  test::typeText(std::string(300, 'x'));
  // Typing 300 characters stops at kEditMaxChars.
  EXPECT_EQ(getText(e, 1000).size(), kEditMaxChars);
  // The caret sits at the end, so the first visible character moves far to the right.
  EXPECT_GT(editFirstVisible(e), 200);  // the caret at the end stays in view
  key(199);                             // Home
  EXPECT_EQ(editFirstVisible(e), 0);
  setText(e, std::string(400, 'y'));
  EXPECT_EQ(getText(e, 1000).size(), kEditMaxChars);
  // The size passed counts the terminating zero, so a size of 11 copies 10 characters.
  EXPECT_EQ(getText(e, 11), std::string(10, 'y'));  // the buffer size limits the copy
}

TEST_F(ControlsTest, EditWithoutAutoScrollRefusesWhatDoesNotFitAndNumberEditTakesDigits) {
  // Without kEditAutoHScroll the edit keeps only what fits in its 40-pixel width.
  Hwnd narrow = edit(0, 40);
  click(105, 105);
  test::typeText(std::string(50, 'W'));
  const std::string kept = getText(narrow, 255);
  EXPECT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), 10u);
  EXPECT_LE(text::measureText(font, kept).cx, 40);

  Hwnd digits = createEdit(main, 4, kEditNumber | kEditCenter);
  moveWindow(digits, 300, 100, 100, 20, false);
  click(350, 110);
  ASSERT_EQ(focus(), digits);
  test::typeText("1a2-3 ");
  // Letters, the minus sign and the space are refused by a number edit.
  EXPECT_EQ(getText(digits, 255), "123");
}

TEST_F(ControlsTest, EditKeysEditAndSelectAndLeaveOtherKeysToTheWindow) {
  Hwnd e = edit(kEditAutoHScroll, 200);
  click(110, 110);
  test::typeText("abcdef");
  // The caret starts after 'f', and Left moves it between 'e' and 'f'.
  key(203);  // Left
  key(14);   // Backspace: deletes 'e'
  EXPECT_EQ(getText(e, 255), "abcdf");
  key(199);  // Home
  key(211);  // Delete
  EXPECT_EQ(getText(e, 255), "bcdf");
  test::key(42, true);  // Shift + End selects everything after the caret
  key(207);
  test::key(42, false);
  int32_t a = 0, b = 0;
  editGetSelection(e, a, b);
  EXPECT_EQ(a, 0);
  // The selection runs from the caret at 0 to the end at 4.
  EXPECT_EQ(b, 4);
  test::typeText("Z");  // typing replaces the selection
  EXPECT_EQ(getText(e, 255), "Z");

  gSeen.clear();
  key(1);   // Esc
  key(28);  // Enter
  size_t keyDowns = 0;
  for (const Seen& s : gSeen) keyDowns += s.msg == kMsgKeyDown;
  // The edit does not use Esc or Enter, so each reaches the parent as one key-down.
  EXPECT_EQ(keyDowns, 2u);
  // Backspace was used by the edit, so the window never saw it.
  gSeen.clear();
  key(14);
  for (const Seen& s : gSeen) EXPECT_NE(s.msg, kMsgKeyDown);
}

TEST_F(ControlsTest, EditWithoutFocusTakesNoText) {
  Hwnd e = edit(kEditAutoHScroll, 200);
  click(110, 110);
  setFocus(main);  // what the options screen does on Enter
  test::paintControls();
  test::typeText("abc");
  // The edit lost focus to main, so the typed text goes nowhere.
  EXPECT_EQ(getText(e, 255), "");
}

Hwnd makeCombo(Hwnd main) {
  Hwnd c = createCombo(main, 5);
  // Combo id 5 at (100, 100) with a 20-pixel field, so the dropped list begins at y = 120.
  moveWindow(c, 100, 100, 115, 150, false);
  comboSetFieldHeight(c, 20);
  // Five items, indexes 0..4, with "Keyboard 1" selected.
  for (const char* s : {"Keyboard 1", "Keyboard 2", "Keyboard 3", "Joystick 1", "Joystick 2"}) comboAdd(c, s);
  comboSetSel(c, 0);
  return c;
}

TEST_F(ControlsTest, ComboOpensSelectsAndNotifiesInOrder) {
  Hwnd c = makeCombo(main);
  click(150, 110);
  ASSERT_TRUE(comboIsOpen(c));
  const video::Rect list = comboListRect(c);
  EXPECT_EQ(list.top, 120);
  // The list has a one-pixel border at top and bottom and five equal rows.
  const int32_t itemH = (list.height() - 2) / 5;
  ASSERT_GT(itemH, 0);
  // The 1 skips the border, three rows are passed, and half a row lands in the middle of index 3.
  click(150, list.top + 1 + 3 * itemH + itemH / 2);  // "Joystick 1"
  EXPECT_FALSE(comboIsOpen(c));
  EXPECT_EQ(comboGetSel(c), 3);
  using P = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(notes(), (std::vector<P>{{WM_COMMAND, kNotifyDropDown},
                                     {WM_COMMAND, kNotifyCloseUp},
                                     {WM_COMMAND, kNotifySelChange}}));
  for (const Seen& s : gSeen)
    if (s.msg == WM_COMMAND) {
      // The low word carries the combo id 5.
      EXPECT_EQ(loWord(s.w), 5u);
    }
}

// The click that closes the list is swallowed. The button at (400, 400) gets no mouse-down and no
// drawing, the selection stays 0, and the only command sent is the close-up.
TEST_F(ControlsTest, ComboClickOutsideClosesTheListAndGoesNowhereElse) {
  Hwnd c = makeCombo(main);
  Hwnd button = createControl(ControlKind::Button, main, 9);
  moveWindow(button, 400, 400, 50, 50, false);
  click(150, 110);
  ASSERT_TRUE(comboIsOpen(c));
  gSeen.clear();
  click(420, 420);
  EXPECT_FALSE(comboIsOpen(c));
  EXPECT_EQ(comboGetSel(c), 0);
  for (const Seen& s : gSeen) {
    EXPECT_NE(s.msg, uint32_t(WM_DRAWITEM));
    EXPECT_NE(s.msg, kMsgLButtonDown);
    if (s.msg == WM_COMMAND) {
      EXPECT_EQ(hiWord(s.w), kNotifyCloseUp);
    }
  }
}

TEST_F(ControlsTest, ComboKeys) {
  Hwnd c = makeCombo(main);
  click(150, 110);
  // A second click on the field closes the list but leaves the focus on the combo, so keys go to
  // it.
  click(150, 110);  // open and close again: focused, closed
  ASSERT_FALSE(comboIsOpen(c));
  gSeen.clear();
  key(208);  // Down
  // While the list is closed, arrow keys and End change the selection at once.
  EXPECT_EQ(comboGetSel(c), 1);
  key(207);  // End
  EXPECT_EQ(comboGetSel(c), 4);
  key(62);  // F4 opens
  ASSERT_TRUE(comboIsOpen(c));
  key(200);  // Up moves the highlight only
  EXPECT_EQ(comboGetSel(c), 4);
  key(1);  // Esc cancels
  EXPECT_FALSE(comboIsOpen(c));
  EXPECT_EQ(comboGetSel(c), 4);
  key(62);
  key(200);
  key(28);  // Enter accepts
  // After reopening, Up moves the highlight from 4 to 3, and Enter makes that the selection.
  EXPECT_EQ(comboGetSel(c), 3);
}

// The parent destroys the combo from inside the close-up raised by the item click. isWindow turns
// false at once, the record is freed at the next paint, and the stale handle then reads a
// selection of -1.
TEST_F(ControlsTest, ComboDestroyedInsideItsCloseUpNotification) {
  Hwnd c = makeCombo(main);
  click(150, 110);
  gDestroyOnCloseUp = c;
  const video::Rect list = comboListRect(c);
  click(150, list.top + 5);
  EXPECT_FALSE(isWindow(c));
  test::paintControls();  // the dead record is freed here
  EXPECT_EQ(comboGetSel(c), -1);
}

Hwnd makeBar(Hwnd main, int32_t min, int32_t max, int32_t pos, int32_t page) {
  Hwnd b = createScrollBar(main, 14);
  // Scroll bar id 14, horizontal, 100 x 16 at (100, 300); the clicks use y = 305, inside it.
  moveWindow(b, 100, 300, 100, 16, false);
  scrollSetRange(b, min, max, false);
  scrollSetPos(b, pos, false);
  scrollSetPage(b, page, false);
  return b;
}

// Worked: for 0..23 with page 4 the position can reach at most 23 - 4 + 1 = 20, and for 5..20 with
// page 2 at most 19. A value below min gives min, and page 0 caps at max itself, 10. makeBar sets
// the position before the page, and setting it again after the page gives the same result.
TEST_F(ControlsTest, ScrollPositionIsClampedToMaxMinusPagePlusOne) {
  struct Case {
    int32_t min, max, page, asked, kept;
  } cases[] = {
      {0, 23, 4, 23, 20}, {0, 23, 4, -5, 0}, {5, 20, 2, 20, 19}, {5, 20, 2, 3, 5}, {0, 10, 0, 10, 10}};
  for (const Case& k : cases) {
    Hwnd b = makeBar(main, k.min, k.max, k.asked, k.page);
    EXPECT_EQ(scrollGet(b).pos, k.kept) << k.min << ".." << k.max << " page " << k.page;
    scrollSetPos(b, k.asked, true);
    EXPECT_EQ(scrollGet(b).pos, k.kept);
    destroyWindow(b);
  }
  // A larger page pulls the position back.
  Hwnd b = makeBar(main, 0, 23, 20, 1);
  EXPECT_EQ(scrollGet(b).pos, 20);
  scrollSetPage(b, 8, true);
  // Page 8 lowers the limit to 23 - 8 + 1 = 16.
  EXPECT_EQ(scrollGet(b).pos, 16);
}

TEST_F(ControlsTest, ScrollArrowsAndPagesRequestAndEndEveryRelease) {
  Hwnd b = makeBar(main, 0, 23, 10, 4);
  const ScrollParts parts = scrollParts(b);
  click(parts.leftArrow.left + 2, 305);
  click(parts.rightArrow.left + 2, 305);
  // Two pixels either side of the thumb hits the track, which pages.
  click(parts.thumb.left - 2, 305);
  click(parts.thumb.right + 2, 305);
  using P = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(notes(), (std::vector<P>{{WM_HSCROLL, SB_LINELEFT},
                                     {WM_HSCROLL, SB_ENDSCROLL},
                                     {WM_HSCROLL, SB_LINERIGHT},
                                     {WM_HSCROLL, SB_ENDSCROLL},
                                     {WM_HSCROLL, SB_PAGELEFT},
                                     {WM_HSCROLL, SB_ENDSCROLL},
                                     {WM_HSCROLL, SB_PAGERIGHT},
                                     {WM_HSCROLL, SB_ENDSCROLL}}));
  for (const Seen& s : gSeen)
    if (s.msg == WM_HSCROLL) {
      // lParam carries the bar's own handle.
      EXPECT_EQ(reinterpret_cast<Hwnd>(s.l), b);
    }
  EXPECT_EQ(scrollGet(b).pos, 10);  // the bar never moves itself
}

TEST_F(ControlsTest, ScrollArrowRepeatsWhileHeld) {
  Hwnd b = makeBar(main, 0, 23, 10, 4);
  const ScrollParts parts = scrollParts(b);
  // The press sends one LINERIGHT at once; repeats come from paint passes reading the manual
  // clock.
  test::mouseButton(true, true, parts.rightArrow.left + 2, 305);
  test::paintControls();
  clock.advance(kScrollRepeatDelayMs - 1);
  test::paintControls();
  // One tick short of the delay, there is still only the first request.
  EXPECT_EQ(notes().size(), 1u);
  clock.advance(1);
  test::paintControls();
  // One repeat fires at the delay and another after kScrollRepeatMs, and the release then ends
  // with ENDSCROLL.
  clock.advance(kScrollRepeatMs);
  test::paintControls();
  test::mouseButton(true, false, parts.rightArrow.left + 2, 305);
  using P = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(notes(), (std::vector<P>{{WM_HSCROLL, SB_LINERIGHT},
                                     {WM_HSCROLL, SB_LINERIGHT},
                                     {WM_HSCROLL, SB_LINERIGHT},
                                     {WM_HSCROLL, SB_ENDSCROLL}}));
}

TEST_F(ControlsTest, ScrollThumbDragTracksThenEnds) {
  Hwnd b = makeBar(main, 0, 23, 0, 4);
  const ScrollParts parts = scrollParts(b);
  const int32_t grab = parts.thumb.left + 2;
  test::mouseButton(true, true, grab, 305);
  // The drag overshoots, and the tracked position is clamped to 23 - 4 + 1 = 20.
  test::mouseMove(grab + 200, 305);  // far right: the last position
  test::mouseButton(true, false, grab + 200, 305);
  std::vector<std::pair<uint32_t, int32_t>> got;
  for (const Seen& s : gSeen)
    if (s.msg == WM_HSCROLL) got.push_back({loWord(s.w), int16_t(hiWord(s.w))});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<uint32_t, int32_t>{SB_THUMBTRACK, 20}));
  EXPECT_EQ(got[1], (std::pair<uint32_t, int32_t>{SB_THUMBPOSITION, 20}));
  EXPECT_EQ(got[2].first, SB_ENDSCROLL);
}

TEST_F(ControlsTest, ControlsArePaintedOverTheShownPageInTheParentsColours) {
  Hwnd e = edit(0, 200);
  setText(e, "abc");
  test::paintControls();
  std::vector<uint32_t> shown = display->composeVisible();
  // The null display is 1024 pixels wide, so pixel (x, y) sits at y * 1024 + x.
  auto at = [&](int32_t x, int32_t y) { return shown[size_t(y) * 1024 + x]; };
  // The parent answered black on orange text; a pixel near the right end is background.
  EXPECT_EQ(at(290, 102), 0x000000u);
  // The page is filled white both before and after a flip, yet the edit's black still shows at
  // (290, 102), so controls are composed over whichever page is shown.
  video::fill(display->primary(), nullptr, display->primary()->mapRgb(255, 255, 255));
  display->flip(false);
  video::fill(display->primary(), nullptr, display->primary()->mapRgb(255, 255, 255));
  shown = display->composeVisible();
  EXPECT_EQ(at(290, 102), 0x000000u);  // still over the page after a flip
  EXPECT_EQ(at(50, 50), 0xFFFFFFu);
  // Some pixel in the edit's first 40 x 20 pixels must have the orange text colour.
  bool orange = false;
  for (int32_t x = 100; x < 140; ++x)
    for (int32_t y = 100; y < 120; ++y) orange = orange || at(x, y) == 0xFF9614u;
  EXPECT_TRUE(orange);
  destroyWindow(e);
  test::paintControls();
  shown = display->composeVisible();
  EXPECT_EQ(at(290, 102), 0xFFFFFFu);  // gone with its window
}

TEST_F(ControlsTest, ScrollArrowsLightUnderThePointerAndSinkWhenPressed) {
  Hwnd b = makeBar(main, 0, 23, 10, 4);
  const ScrollParts parts = scrollParts(b);
  const video::Rect arrow = parts.rightArrow;
  // The arrow box's lit top-left edge, one pixel in from its outline.
  auto edge = [&] {
    test::paintControls();
    const std::vector<uint32_t> shown = display->composeVisible();
    return shown[size_t(arrow.top + 1) * 1024 + size_t(arrow.left + 1)];
  };
  // Idle, hovered and pressed must give three different colours at this pixel, and hovering the
  // left arrow must restore the right arrow's idle colour.
  const uint32_t normal = edge();
  test::mouseMove(arrow.left + 3, arrow.top + 3);
  const uint32_t hovered = edge();
  EXPECT_NE(hovered, normal);
  test::mouseMove(parts.leftArrow.left + 3, parts.leftArrow.top + 3);  // the other arrow lights instead
  EXPECT_EQ(edge(), normal);
  test::mouseMove(arrow.left + 3, arrow.top + 3);
  test::mouseButton(true, true, arrow.left + 3, arrow.top + 3);
  const uint32_t pressed = edge();
  EXPECT_NE(pressed, normal);
  EXPECT_NE(pressed, hovered);
  test::mouseButton(true, false, arrow.left + 3, arrow.top + 3);
  test::mouseMove(10, 10);  // off every control
  EXPECT_EQ(edge(), normal);
}

}  // namespace
