// The list box behind SDL's event translation (dummy video driver): pointer
// motion, wheel and buttons pushed as SDL events reach the list as the
// injected ones do.
#include <SDL.h>
#include <gtest/gtest.h>
#include <host/input.h>
#include <host/listbox.h>
#include <host/ui.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace host;
using namespace host::ui;

namespace {

// Every message proc forwards, apart from WM_MEASUREITEM, is recorded here so the test can count
// wheel messages that reached the main window.
std::vector<uint32_t> gSeen;

// Answering the measure request with 10 makes each row 10 px high. A list placed at y 100 then has
// row n starting at 100 + 10n.
LResult proc(Hwnd w, uint32_t msg, WParam wp, LParam lp) {
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MeasureItem*>(lp)->itemHeight = 10;
    return 1;
  }
  gSeen.push_back(msg);
  return defaultWindowProc(w, msg, wp, lp);
}

void drain() {
  Message m;
  while (peekMessage(m, true))
    if (m.msg != kMsgQuit) dispatchMessage(m);
}

// SDL_PushEvent takes a non-const pointer, hence the copy. It returns 1 when the event was queued.
void push(const SDL_Event& e) {
  SDL_Event copy = e;
  ASSERT_EQ(SDL_PushEvent(&copy), 1);
}

void motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  push(e);
}

void wheel(int steps) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = steps;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(e);
}

void button(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

}  // namespace

TEST(ListBoxSdl, WheelAndClicksFromSdlReachTheListUnderThePointer) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  test::reset();
  ASSERT_EQ(input::open(Backend::Sdl), kOk);
  Hwnd main = createMainWindow("t", proc, Backend::Sdl);
  ASSERT_NE(main, nullptr) << SDL_GetError();
  Hwnd list = createListBox(main, 1, 0);
  moveWindow(list, 100, 100, 200, 50, false);
  for (int i = 0; i < 20; ++i) listAddString(list, "x");
  drain();
  gSeen.clear();

  // The pointer is inside the list, so the wheel scrolls it. A click at y 125 is row (125 - 100) /
  // 10 = 2 below the new top.
  motion(110, 110);
  wheel(-1);
  drain();
  EXPECT_EQ(listTopIndex(list), kListWheelRows);
  button(true, 110, 125);
  button(false, 110, 125);
  drain();
  EXPECT_EQ(listGetCurSel(list), kListWheelRows + 2);
  EXPECT_EQ(focus(), list);

  // With the pointer outside the list, the wheel must leave the top index alone and go to the main
  // window exactly once.
  motion(500, 400);
  wheel(1);
  drain();
  EXPECT_EQ(listTopIndex(list), kListWheelRows);
  EXPECT_EQ(std::count(gSeen.begin(), gSeen.end(), kMsgMouseWheel), 1);
  test::reset();
  input::close();
}
