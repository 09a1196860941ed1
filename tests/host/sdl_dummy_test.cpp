// The SDL back ends on SDL's dummy video driver: window, presentation, event
// translation and the process-wide SDL settings.
#include <SDL.h>
#include <gtest/gtest.h>
#include <host/input.h>
#include <host/text.h>
#include <host/ui.h>
#include <signal.h>

#include <cstdlib>

using namespace host;
using namespace host::ui;

namespace {

std::vector<Message> gSeen;

LResult proc(Hwnd w, uint32_t msg, WParam wp, LParam lp) {
  gSeen.push_back({w, msg, wp, lp});
  if (msg == WM_DESTROY) postQuitMessage(0);
  return defaultWindowProc(w, msg, wp, lp);
}

void drain() {
  Message m;
  while (peekMessage(m, true))
    if (m.msg != kMsgQuit) dispatchMessage(m);
}

class SdlDummy : public testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override {
    gSeen.clear();
    test::reset();
    ASSERT_EQ(input::open(Backend::Sdl), kOk);
  }
  void TearDown() override {
    test::reset();
    input::close();
  }
};

}  // namespace

TEST_F(SdlDummy, WindowPresentsThePagesAndTranslatesEvents) {
  Hwnd w = createMainWindow("Brevorn \xE4", proc, Backend::Sdl);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  // A killed game must keep its log: SDL leaves the signals alone.
  struct sigaction sa;
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &sa), 0);
  EXPECT_EQ(sa.sa_handler, SIG_DFL);
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &sa), 0);
  EXPECT_EQ(sa.sa_handler, SIG_DFL);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS), "0");

  auto display = video::Display::create(Backend::Sdl);
  ASSERT_NE(display, nullptr);
  display->setRefreshHz(1000);
  ASSERT_EQ(display->setMode({640, 480, 16}), kOk);
  const video::Rect r{10, 10, 20, 20};
  ASSERT_EQ(video::fill(display->back(), &r, display->back()->mapRgb(255, 0, 0)), kOk);
  ASSERT_EQ(display->flip(true), kOk);
  EXPECT_EQ(display->presentCount(), 1u);
  EXPECT_EQ(display->composeVisible()[15 * 640 + 15], 0xFF0000u);
  drain();  // window events of the new window may ask for one more present
  const uint64_t presents = display->presentCount();
  drain();  // nothing changed since: nothing presented
  EXPECT_EQ(display->presentCount(), presents);
  ASSERT_EQ(video::fill(display->primary(), &r, 0), kOk);
  drain();
  EXPECT_EQ(display->presentCount(), presents + 1);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  drain();
  std::vector<uint32_t> msgs;
  for (const auto& m : gSeen) msgs.push_back(m.msg);
  ASSERT_GE(msgs.size(), 4u);
  EXPECT_EQ(msgs[0], WM_ACTIVATEAPP);
  EXPECT_EQ(msgs[1], kMsgKeyDown);
  EXPECT_EQ(gSeen[1].w, kVkEscape);
  EXPECT_EQ(msgs[2], WM_CLOSE);
  EXPECT_EQ(msgs[3], WM_DESTROY);
  EXPECT_FALSE(isWindow(w));
  uint8_t keys[input::kKeyCount];
  ASSERT_EQ(input::readKeyboard(keys), kOk);
  EXPECT_EQ(keys[1], input::kDownBit);
  // The display outlives the window without harm.
  ASSERT_EQ(display->flip(true), kOk);
}

TEST_F(SdlDummy, MessageBoxWithoutADisplayGoesToStderr) {
  Hwnd w = createMainWindow("Brevorn", proc, Backend::Sdl);
  ASSERT_NE(w, nullptr);
  testing::internal::CaptureStderr();
  sys::messageBox("Failed to create DirectDraw object.", "Error", sys::BoxIcon::Stop);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to create DirectDraw object.\n");
}

// Focus lost without a later focus gain (no window manager to send one): the
// window keeps showing its last picture on an expose, and the next key or
// click in it makes the application active again.
TEST_F(SdlDummy, ALostFocusKeepsThePictureAndAKeyOrClickActivatesAgain) {
  Hwnd w = createMainWindow("Brevorn", proc, Backend::Sdl);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  auto display = video::Display::create(Backend::Sdl);
  display->setRefreshHz(1000);
  ASSERT_EQ(display->setMode({640, 480, 32}), kOk);
  ASSERT_EQ(video::fill(display->back(), nullptr, display->back()->mapRgb(0, 0, 255)), kOk);
  ASSERT_EQ(display->flip(true), kOk);
  drain();
  ASSERT_TRUE(isActive());

  struct Case {
    const char* what;
    SDL_Event event;
  };
  SDL_Event key{}, click{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 5;
  click.button.y = 5;
  for (const Case& c : {Case{"key", key}, Case{"click", click}}) {
    SCOPED_TRACE(c.what);
    gSeen.clear();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    drain();
    EXPECT_FALSE(isActive());
    EXPECT_TRUE(display->surfacesLost());
    // An expose while away shows the picture the lost pages still hold.
    const uint64_t presents = display->presentCount();
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    drain();
    EXPECT_EQ(display->presentCount(), presents + 1);
    EXPECT_EQ(display->composeVisible()[100 * 640 + 100], 0x0000FFu);

    SDL_Event press = c.event;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    drain();
    EXPECT_TRUE(isActive());
    bool activated = false;
    for (const auto& m : gSeen) activated |= m.msg == WM_ACTIVATEAPP && m.w == 1;
    EXPECT_TRUE(activated);
    ASSERT_EQ(display->restore(), kOk);
    ASSERT_EQ(video::fill(display->back(), nullptr, display->back()->mapRgb(0, 0, 255)), kOk);
    ASSERT_EQ(display->flip(true), kOk);
  }
  destroyWindow(w);
}
