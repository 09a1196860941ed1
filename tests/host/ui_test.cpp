/*
 * Tests the window and message layer on the null back end: queue order for posted against sent
 * messages, closing through the default procedure, keys reaching both the queue and the keyboard
 * state, Alt shortcuts, activation, registered messages, owner-drawn controls and mouse routing.
 * recordingProc logs every message into gSeen, returns gAnswer for kMsgUser + 7, and either
 * forwards to defaultWindowProc or answers 0, depending on gPassToDefault. Each fixture test
 * starts after test::reset, with input open and a main window whose start-up messages have already
 * been drained and forgotten. The test:: calls inject raw events, and the next drain turns them
 * into procedure calls.
 */
#include <gtest/gtest.h>
#include <host/input.h>
#include <host/ui.h>

using namespace host;
using namespace host::ui;

namespace {

// One delivered message; drawState and drawRect are filled only for WM_DRAWITEM, copied out of the
// DrawItem at once instead of keeping the lParam pointer.
struct Seen {
  uint32_t msg;
  WParam w;
  LParam l;
  uint32_t drawState = 0;
  video::Rect drawRect;
};
std::vector<Seen> gSeen;
// The value recordingProc answers to kMsgUser + 7, used to check that sendMessage passes the
// procedure's result back.
LResult gAnswer = 0;
// When false, recordingProc answers 0 itself, which lets a test see what happens without default
// handling, such as the cursor staying as it is.
bool gPassToDefault = true;

LResult recordingProc(Hwnd window, uint32_t msg, WParam w, LParam l) {
  Seen s{msg, w, l, 0, {}};
  if (msg == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DrawItem*>(l);
    s.drawState = item->state;
    s.drawRect = item->item;
  }
  gSeen.push_back(s);
  // WM_DRAWITEM is answered here and never reaches defaultWindowProc.
  if (msg == WM_DRAWITEM) return 1;
  if (msg == kMsgUser + 7) return gAnswer;
  // Like a real game, destroying the window posts the quit message, so drain records kMsgQuit
  // right after WM_DESTROY.
  if (msg == WM_DESTROY) postQuitMessage(0);
  return gPassToDefault ? defaultWindowProc(window, msg, w, l) : 0;
}

// Runs the loop until the queue is empty, dispatching everything.
void drain() {
  Message m;
  while (peekMessage(m, true)) {
    // The quit message is recorded instead of ending the loop, so the queue is always emptied
    // completely and the quit's position among the other messages can be checked.
    if (m.msg == kMsgQuit) {
      gSeen.push_back({kMsgQuit, m.w, 0, 0, {}});
      continue;
    }
    translateMessage(m);
    dispatchMessage(m);
  }
}

// only = 0 keeps every message; any other value keeps just that message, in order.
std::vector<uint32_t> messages(uint32_t only = 0) {
  std::vector<uint32_t> v;
  for (const auto& s : gSeen)
    if (!only || s.msg == only) v.push_back(s.msg);
  return v;
}

class UiTest : public testing::Test {
 protected:
  void SetUp() override {
    test::reset();
    gSeen.clear();
    gPassToDefault = true;
    ASSERT_EQ(input::open(Backend::Null), kOk);
    // Draining and clearing after creation hides the start-up WM_ACTIVATEAPP, so each test sees
    // only the messages it caused itself.
    main_ = createMainWindow("Brevorn", recordingProc, Backend::Null);
    ASSERT_NE(main_, nullptr);
    drain();
    gSeen.clear();
  }
  void TearDown() override {
    test::reset();
    input::close();
  }
  Hwnd main_ = nullptr;
};

}  // namespace

// No fixture here, so the test resets by hand at both ends; only one main window may exist, and
// creating it activates the application at once, sending WM_ACTIVATEAPP with w = 1.
TEST(UiWindow, ShownWindowIsActiveAtOnce) {
  test::reset();
  gSeen.clear();
  Hwnd w = createMainWindow("Brevorn", recordingProc, Backend::Null);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(createMainWindow("Second", recordingProc, Backend::Null), nullptr);
  EXPECT_TRUE(isActive());
  drain();
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].msg, WM_ACTIVATEAPP);
  EXPECT_EQ(gSeen[0].w, 1u);
  test::reset();
}

TEST_F(UiTest, SendRunsAtOncePostsKeepTheirOrder) {
  gAnswer = 77;
  ASSERT_TRUE(postMessage(main_, kMsgUser + 1, 1, 0));
  ASSERT_TRUE(postMessage(main_, kMsgUser + 2, 2, 0));
  // sendMessage calls the procedure at once and skips the queue, so the two earlier posts are
  // still waiting.
  EXPECT_EQ(sendMessage(main_, kMsgUser + 7, 3, 0), 77);
  EXPECT_EQ(messages(), (std::vector<uint32_t>{kMsgUser + 7}));
  Message peeked;
  // Peeking without removal leaves kMsgUser + 1 at the head for the loop below.
  ASSERT_TRUE(peekMessage(peeked, false));
  EXPECT_EQ(peeked.msg, kMsgUser + 1);
  // Posted before kMsgUser + 3, yet the quit comes last; getMessage then returns false, leaving
  // the quit message in m.
  postQuitMessage(5);
  ASSERT_TRUE(postMessage(main_, kMsgUser + 3, 0, 0));
  Message m;
  std::vector<uint32_t> order;
  while (getMessage(m)) {
    order.push_back(m.msg);
    dispatchMessage(m);
  }
  EXPECT_EQ(m.msg, kMsgQuit);
  EXPECT_EQ(m.w, 5u);
  // The quit message comes after everything that was posted.
  EXPECT_EQ(order, (std::vector<uint32_t>{kMsgUser + 1, kMsgUser + 2, kMsgUser + 3}));
  Message none;
  EXPECT_FALSE(peekMessage(none, true));
}

TEST_F(UiTest, CloseDestroysTheWindowThroughTheDefaultProcedure) {
  test::closeRequest();
  drain();
  EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY, kMsgQuit}));
  EXPECT_FALSE(isWindow(main_));
  EXPECT_EQ(mainWindow(), nullptr);
  // Once the window is destroyed, posting fails and sending returns 0 without calling the
  // procedure.
  EXPECT_FALSE(postMessage(main_, kMsgUser, 0, 0));
  EXPECT_EQ(sendMessage(main_, kMsgUser + 7, 0, 0), 0);
}

TEST_F(UiTest, AltF4ClosesAndAltEnterTogglesFullscreen) {
  auto display = video::Display::create(Backend::Null);
  ASSERT_EQ(display->setMode({640, 480, 16}), kOk);
  const bool wasFull = display->fullscreen();
  test::key(56, true);  // left Alt
  test::key(28, true);  // Enter
  test::key(28, false);
  // Alt+Enter toggles at the moment the key is injected, before any drain.
  EXPECT_EQ(display->fullscreen(), !wasFull);
  uint8_t keys[input::kKeyCount];
  ASSERT_EQ(input::readKeyboard(keys), kOk);
  EXPECT_EQ(keys[28], 0);  // the game never sees that Enter
  test::key(62, true);     // F4
  test::key(62, false);    // all released before the loop gets to them
  test::key(56, false);
  drain();
  ASSERT_GE(gSeen.size(), 2u);
  // Two system key-downs are expected: Alt first, then F4, which carries scan code 62 and the Alt
  // flag in lParam.
  EXPECT_EQ(gSeen[0].msg, kMsgSysKeyDown);
  EXPECT_EQ(gSeen[0].w, kVkAlt);
  EXPECT_EQ(messages(kMsgSysKeyDown).size(), 2u);
  const auto f4 = std::find_if(gSeen.begin(), gSeen.end(),
                               [](const Seen& m) { return m.msg == kMsgSysKeyDown && m.w == kVkF1 + 3; });
  ASSERT_NE(f4, gSeen.end());
  EXPECT_EQ(keyCodeOf(f4->l), 62);
  EXPECT_TRUE(f4->l & kKeyAltFlag);
  // F4 was released before draining, yet the queued key-down still closes the window exactly once.
  EXPECT_EQ(messages(WM_CLOSE).size(), 1u);
  EXPECT_EQ(messages(WM_DESTROY).size(), 1u);
}

TEST_F(UiTest, KeysReachBothTheQueueAndTheKeyboardState) {
  test::key(1, true);
  test::key(1, false);
  test::key(209, true);
  drain();
  ASSERT_EQ(gSeen.size(), 3u);
  EXPECT_EQ(gSeen[0].msg, kMsgKeyDown);
  EXPECT_EQ(gSeen[0].w, kVkEscape);
  EXPECT_EQ(gSeen[0].l, 1);
  EXPECT_EQ(gSeen[1].msg, kMsgKeyUp);
  EXPECT_EQ(gSeen[2].w, kVkPageDown);
  uint8_t keys[input::kKeyCount];
  ASSERT_EQ(input::readKeyboard(keys), kOk);
  // Pressed and released before the read, the tap still shows as down once.
  EXPECT_EQ(keys[1], input::kDownBit);  // the tap shows once
  EXPECT_EQ(keys[209], input::kDownBit);
}

TEST_F(UiTest, DeactivationLosesPagesAndForgetsKeys) {
  auto display = video::Display::create(Backend::Null);
  ASSERT_EQ(display->setMode({640, 480, 16}), kOk);
  test::key(30, true);
  test::focus(false);
  test::focus(false);  // no change, no message
  drain();
  // A second focus(false) with no change adds no second WM_ACTIVATEAPP.
  EXPECT_EQ(messages(WM_ACTIVATEAPP).size(), 1u);
  EXPECT_TRUE(display->surfacesLost());
  EXPECT_FALSE(isActive());
  uint8_t keys[input::kKeyCount];
  ASSERT_EQ(input::readKeyboard(keys), kOk);
  // Key 30 was held when focus went, and it reads as released afterwards.
  EXPECT_EQ(keys[30], 0);
  gSeen.clear();
  test::focus(true);
  drain();
  ASSERT_EQ(gSeen.size(), 1u);
  // Focus returning gives one WM_ACTIVATEAPP with w = 1.
  EXPECT_EQ(gSeen[0].w, 1u);
}

TEST_F(UiTest, RegisteredMessagesAreStablePerName) {
  const uint32_t a = registerMessage("commctrl_DragListMsg");
  const uint32_t b = registerMessage("other");
  EXPECT_GE(a, kMsgRegisteredFirst);
  EXPECT_NE(a, b);
  // Asking for the same name again returns the same id.
  EXPECT_EQ(registerMessage("commctrl_DragListMsg"), a);
}

TEST_F(UiTest, ButtonDrawsOncePerChangeAndClicksOnReleaseInside) {
  // Buttons and check boxes behave alike here: both owner-drawn, both sending WM_COMMAND.
  for (ControlKind kind : {ControlKind::Button, ControlKind::CheckBox}) {
    gSeen.clear();
    Hwnd b = createControl(kind, main_, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(controlId(b), 3u);
    // Placed without repaint: no drawing yet.
    ASSERT_TRUE(moveWindow(b, 100, 50, 200, 130, false));
    drain();
    EXPECT_TRUE(gSeen.empty());

    test::mouseButton(true, true, 150, 100);   // press
    test::mouseMove(160, 110);                 // inside: no change
    test::mouseMove(400, 110);                 // out: drawn released
    test::mouseMove(299, 179);                 // back in: drawn pressed
    test::mouseButton(true, false, 299, 179);  // release inside
    drain();
    std::vector<std::pair<uint32_t, uint32_t>> seq;
    for (const auto& s : gSeen)
      if (s.msg == WM_DRAWITEM || s.msg == WM_COMMAND)
        seq.push_back({s.msg, s.msg == WM_DRAWITEM ? s.drawState : static_cast<uint32_t>(s.w)});
    // Each visible change is drawn once: pressed, released on leaving, pressed on re-entry,
    // released on letting go, then the click with id 3.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{WM_DRAWITEM, kStateSelected},
                                                             {WM_DRAWITEM, 0},
                                                             {WM_DRAWITEM, kStateSelected},
                                                             {WM_DRAWITEM, 0},
                                                             {WM_COMMAND, makeWParam(3, kNotifyClicked)}};
    EXPECT_EQ(seq, want);
    EXPECT_EQ(gSeen.front().drawRect, (video::Rect{100, 50, 300, 180}));
    EXPECT_TRUE(messages(kMsgLButtonDown).empty());  // the control took the press

    // Released outside: no click.
    gSeen.clear();
    test::mouseButton(true, true, 101, 51);
    test::mouseMove(5, 5);
    test::mouseButton(true, false, 5, 5);
    drain();
    // Two draws (pressed, then released on leaving), and no WM_COMMAND because the button went up
    // outside.
    EXPECT_EQ(messages(WM_DRAWITEM).size(), 2u);
    EXPECT_TRUE(messages(WM_COMMAND).empty());

    // Invalidations coalesce into one repaint when the queue runs dry.
    gSeen.clear();
    invalidate(b);
    invalidate(b);
    EXPECT_TRUE(gSeen.empty());
    drain();
    // Two invalidations are merged into one WM_DRAWITEM, sent only once the queue is empty.
    EXPECT_EQ(messages(WM_DRAWITEM).size(), 1u);
    gSeen.clear();
    ASSERT_TRUE(moveWindow(b, 10, 10, 50, 20, true));
    drain();
    ASSERT_EQ(messages(WM_DRAWITEM).size(), 1u);
    // With repaint requested, the move draws once at the new rect {10, 10, 60, 30}.
    EXPECT_EQ(gSeen[0].drawRect, (video::Rect{10, 10, 60, 30}));

    // Hidden (0 x 0): never drawn, never hit.
    gSeen.clear();
    ASSERT_TRUE(moveWindow(b, 0, 0, 0, 0, false));
    invalidate(b);
    test::mouseButton(true, true, 0, 0);
    test::mouseButton(true, false, 0, 0);
    drain();
    EXPECT_TRUE(messages(WM_DRAWITEM).empty());
    // A 0 x 0 control takes no hits, so the press at 0,0 goes to the main window as
    // kMsgLButtonDown.
    EXPECT_EQ(messages(kMsgLButtonDown).size(), 1u);
    destroyWindow(b);
    EXPECT_FALSE(isWindow(b));
  }
}

TEST_F(UiTest, MouseOutsideControlsGoesToTheWindow) {
  gPassToDefault = false;
  test::mouseMove(12, 34);
  test::mouseButton(true, true, 12, 34);
  test::mouseButton(false, false, 13, 35);
  drain();
  // kMsgSetCursor comes before each mouse move, and buttons outside every control reach the window
  // procedure unchanged.
  EXPECT_EQ(messages(),
            (std::vector<uint32_t>{kMsgSetCursor, kMsgMouseMove, kMsgLButtonDown, kMsgRButtonUp}));
  EXPECT_EQ(lParamX(gSeen[2].l), 12);
  EXPECT_EQ(lParamY(gSeen[2].l), 34);
  // The cursor position follows button events too: the right-button release at 13,35 moved it.
  EXPECT_EQ(cursorPos().x, 13);
}

TEST_F(UiTest, CursorFollowsTheSetCursorAnswer) {
  setCursor(Cursor::Hidden);
  gPassToDefault = true;  // default handling sets the arrow
  test::mouseMove(1, 1);
  // After default handling of kMsgSetCursor the cursor is the arrow, even though it was hidden
  // before.
  EXPECT_EQ(cursor(), Cursor::Arrow);
  setCursor(Cursor::Hidden);
  gPassToDefault = false;  // a handler that keeps its own cursor
  test::mouseMove(2, 2);
  EXPECT_EQ(cursor(), Cursor::Hidden);
  // Normalized coordinates are turned into pixel positions for the cursor.
  moveMouseNormalized(32767, 13107);
  EXPECT_EQ(cursorPos().x, 511);
  EXPECT_EQ(cursorPos().y, 153);
}
