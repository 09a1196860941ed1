// The main menu on the null back ends: layout on the ellipse, drawing from the
// sheets, pressing buttons and the commands.
#include "screens/menu.h"

#include <gtest/gtest.h>
#include <host/input.h>
#include <host/sys.h>
#include <host/ui.h>
#include <host/video.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../support/outside.h"
#include "backdrop_expect.h"
#include "core/settings.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "screen_env.h"
#include "screens/control.h"
#include "screens/controls.h"

using namespace bv;

namespace {

namespace fs = std::filesystem;
namespace ui = host::ui;

struct Box {
  int left, top, right, bottom;
};
Box box(const Rect& r) {
  return {r.left, r.top, r.right, r.bottom};
}
bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

TEST(MenuLayout, FourButtonsAt1024OnTheEllipse) {
  // New game on top, Help left, Quit at the bottom, Options right.
  EXPECT_EQ(box(menuButtonRect(1024, 1, 4)), (Box{412, 69, 612, 199}));
  EXPECT_EQ(box(menuButtonRect(1024, 2, 4)), (Box{80, 319, 280, 449}));
  EXPECT_EQ(box(menuButtonRect(1024, 3, 4)), (Box{412, 569, 612, 699}));
  EXPECT_EQ(box(menuButtonRect(1024, 4, 4)), (Box{744, 319, 944, 449}));
}

TEST(MenuLayout, FiveButtonsStartAtTheTopAndTurnCounterClockwise) {
  // Play at the top; 72-degree steps: 162, 234, 306, 378 degrees.
  EXPECT_EQ(box(menuButtonRect(1024, 0, 5)), (Box{412, 69, 612, 199}));
  // 162 deg: cx = 512 - trunc(-0.9511 x 332.5 x -1)... = 512 - 316 = 196, cy = 384 - trunc(77.25) = 307.
  EXPECT_EQ(box(menuButtonRect(1024, 1, 5)), (Box{96, 242, 296, 372}));
  // 234 deg: cx = 512 - trunc(195.44) = 317, cy = 384 + 202 = 586.
  EXPECT_EQ(box(menuButtonRect(1024, 2, 5)), (Box{217, 521, 417, 651}));
  // 306 deg: cx = 512 + 195 = 707, cy = 586.
  EXPECT_EQ(box(menuButtonRect(1024, 3, 5)), (Box{607, 521, 807, 651}));
  // 18 deg: cx = 512 + 316 = 828, cy = 384 - 77 = 307.
  EXPECT_EQ(box(menuButtonRect(1024, 4, 5)), (Box{728, 242, 928, 372}));
}

TEST(MenuLayout, ScaledAt800Wide) {
  // New game: centre (scale 512, scale 134) = (400, 105); size 156 x 102.
  EXPECT_EQ(box(menuButtonRect(800, 1, 4)), (Box{322, 54, 478, 156}));
  // Options: centre (scale 844, scale 384) = (659, 300).
  EXPECT_EQ(box(menuButtonRect(800, 4, 4)), (Box{581, 249, 737, 351}));
}

// ---------------------------------------------------------------------------

// Every region of the game sheet gets a colour of its own so a copy can be
// traced back to where it came from; the left column of each button picture
// is cyan (transparent).
uint32_t gameSheetColour(int x, int y) {
  if (y >= 1440 && y < 1700 && (x % 200) < 10) return 0x00FFFF;
  if (y >= 2120 && y < 2380 && x < 360 && (x + y) % 17 == 0) return 0x00FFFF;
  return static_cast<uint32_t>(((x * 3) & 0xF8) << 16 | ((y * 7) & 0xFC) << 8 | ((x ^ y) & 0xF8));
}
uint32_t menuSheetColour(int x, int y) {
  return static_cast<uint32_t>(((x + 2 * y) & 0xF8) << 16 | ((x * 5) & 0xFC) << 8 | ((y * 3) & 0xF8));
}

class MenuTest : public screenenv::ScreenEnv {
 protected:
  static void SetUpTestSuite() { MakeFolder("menu_test", 1200, gameSheetColour, menuSheetColour); }

  void SetUp() override {
    ScreenEnv::SetUp();
    if (HasFatalFailure()) return;
    settings.menuWidth = 1024;
    settings.menuHeight = 768;
    settings.menuDepth = 16;
    menu = std::make_unique<MenuControl>();
    Register(ScreenId::Menu, menu.get());
    drain();
    menu->Enter();
    currentControl = menu.get();
  }
  void TearDown() override {
    currentControl = nullptr;
    menu.reset();
    ScreenEnv::TearDown();
  }
  // The colour a sheet pixel has after conversion to the page.
  static uint32_t sheetPixel(Surface* sheet, int x, int y) { return sheet->pixel(x, y); }

  std::unique_ptr<MenuControl> menu;
};

TEST_F(MenuTest, FirstStartShowsFourButtonsOverTheTiledBackground) {
  ASSERT_EQ(menu->childCount, 5);
  EXPECT_EQ(menu->child(MenuPlay), nullptr);
  for (int id : {MenuNewGame, MenuQuit, MenuOptions, MenuHelp}) {
    OComCtrl* c = menu->child(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(box(c->rectangle), box(menuButtonRect(1024, kMenuButtons[id].slot, 4))) << id;
    auto* b = dynamic_cast<OButton*>(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->backgroundSurface, display.menuBitmap.get());
  }
  menu->Frame();  // the pending full redraw, then a flip
  Surface* page = display.primary;
  Surface* game = display.gameBitmap.get();
  Surface* menuSheet = display.menuBitmap.get();
  const uint32_t key = game->colorKey();
  // Buttons: their picture where opaque, the lit backdrop where keyed, and
  // in their shadow below and to the right of them.
  for (int id : {MenuNewGame, MenuQuit, MenuOptions, MenuHelp}) {
    Rect r = menuButtonRect(1024, kMenuButtons[id].slot, 4);
    const Rect& img = kMenuButtons[id].normal;
    int shaded = 0;
    for (int dy = 0; dy < 130; dy += 7)
      for (int dx = 0; dx < 200; dx += 3) {
        uint32_t s = game->pixel(img.left + dx, img.top + dy);
        int x = r.left + dx, y = r.top + dy;
        if (s != key) {
          ASSERT_EQ(page->pixel(x, y), s) << "button " << id << " at " << dx << "," << dy;
        } else {
          ASSERT_TRUE(test::showsBackdrop(page->pixel(x, y), x, y))
              << "button " << id << " at " << dx << "," << dy;
          shaded += page->pixel(x, y) != test::litBackdrop(x, y);
        }
      }
    for (int y = r.bottom; y < r.bottom + 4; ++y)
      shaded += page->pixel((r.left + r.right) / 2, y) != test::litBackdrop((r.left + r.right) / 2, y);
    EXPECT_GT(shaded, 0) << "button " << id << " casts no shadow";
  }
  // The emblem, centred, with the lit backdrop and its shadow showing through
  // its keyed pixels.
  int shaded = 0;
  for (int dy = 0; dy < 260; dy += 5)
    for (int dx = 0; dx < 360; dx += 5) {
      uint32_t s = game->pixel(dx, 2120 + dy);
      int x = 332 + dx, y = 254 + dy;
      if (s != key) {
        ASSERT_EQ(page->pixel(x, y), s) << "emblem at " << dx << "," << dy;
      } else {
        ASSERT_TRUE(test::showsBackdrop(page->pixel(x, y), x, y)) << "emblem at " << dx << "," << dy;
        shaded += page->pixel(x, y) != test::litBackdrop(x, y);
      }
    }
  EXPECT_GT(shaded, 0) << "the emblem casts no shadow";
  // The credits strip in the bottom-right corner.
  EXPECT_EQ(page->pixel(1014 - 308, 758 - 24), menuSheet->pixel(0, 511));
  EXPECT_EQ(page->pixel(1013, 757), menuSheet->pixel(307, 534));
  // The outermost three pixels are the raised bevel: lighter at the top-left
  // than the tile they shade.
  uint32_t tilePixel = menuSheet->pixel(1, 601);
  EXPECT_NE(page->pixel(1, 1), tilePixel);
  EXPECT_EQ(page->pixel(5, 5), test::litBackdrop(5, 5));
}

TEST_F(MenuTest, At800x600EverythingIsScaled) {
  menu->Leave();
  settings.menuWidth = 800;
  settings.menuHeight = 600;
  menu->Enter();
  EXPECT_EQ(display.screenWidth, 800);
  for (int id : {MenuNewGame, MenuQuit, MenuOptions, MenuHelp})
    EXPECT_EQ(box(menu->child(id)->rectangle), box(menuButtonRect(800, kMenuButtons[id].slot, 4))) << id;
  menu->Frame();
  // Stretched copies: a screen pixel shows a picture pixel next to its
  // proportional place (the exact rounding of the stretch is the copy's).
  auto fromNear = [](Surface* page, int x, int y, Surface* sheet, double sx, double sy) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (page->pixel(x, y) == sheet->pixel(static_cast<int>(sx) + dx, static_cast<int>(sy) + dy))
          return true;
    return false;
  };
  // The emblem on (259,198)-(540,401), the credits strip on (551,573)-(792,592).
  Surface* game = display.gameBitmap.get();
  for (int y = 200; y < 400; y += 23) {
    for (int x = 262; x < 538; x += 19) {
      const double sx = (x - 259) * 360.0 / 281, sy = 2120 + (y - 198) * 260.0 / 203;
      if (game->pixel(static_cast<int>(sx), static_cast<int>(sy)) == game->colorKey()) continue;
      EXPECT_TRUE(fromNear(display.primary, x, y, game, sx, sy)) << x << "," << y;
    }
  }
  EXPECT_TRUE(fromNear(display.primary, 791, 591, display.menuBitmap.get(), 306.5, 534));
  EXPECT_TRUE(fromNear(display.primary, 552, 574, display.menuBitmap.get(), 1, 512));
}

TEST_F(MenuTest, PressingAButtonShowsThePressedPictureAndReleaseShowsNormal) {
  menu->Frame();
  Rect r = menuButtonRect(1024, kMenuButtons[MenuOptions].slot, 4);
  Surface* game = display.gameBitmap.get();
  const Rect& pressedImg = kMenuButtons[MenuOptions].pressed;
  const Rect& normalImg = kMenuButtons[MenuOptions].normal;
  const int px = r.left + 100, py = r.top + 60;
  ui::test::mouseButton(true, true, px, py);
  drain();
  EXPECT_EQ(display.primary->pixel(px, py), game->pixel(pressedImg.left + 100, pressedImg.top + 60));
  ui::test::mouseButton(true, false, px, py);
  drain();
  EXPECT_EQ(display.primary->pixel(px, py), game->pixel(normalImg.left + 100, normalImg.top + 60));
  // Options has no screen yet: the menu stays current with its buttons.
  EXPECT_EQ(currentControl, menu.get());
  EXPECT_NE(menu->child(MenuOptions), nullptr);
}

TEST_F(MenuTest, QuitLeavesTheMenuAndClosesTheWindow) {
  menu->Frame();
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MenuQuit, 0), 0);
  ui::Message m;
  ASSERT_TRUE(ui::peekMessage(m, true));
  ui::dispatchMessage(m);
  EXPECT_EQ(currentControl, nullptr);
  EXPECT_EQ(menu->child(MenuQuit), nullptr);  // children deleted by Leave
  // WM_CLOSE was posted; the default procedure destroys the window.
  bool sawClose = false;
  while (ui::peekMessage(m, true)) {
    sawClose |= m.msg == ui::WM_CLOSE;
    ui::dispatchMessage(m);
  }
  EXPECT_TRUE(sawClose);
}

TEST_F(MenuTest, CommandsOutsideTheMenuAndWithoutScreensAreIgnored) {
  menu->Frame();
  for (int id : {0, 2, 3, 4, 7, 300}) {
    ui::sendMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(static_cast<uint32_t>(id), 0), 0);
    EXPECT_EQ(currentControl, menu.get()) << id;
  }
  EXPECT_NE(menu->child(MenuHelp), nullptr);
}

// Help that cannot show the page says so, naming the page: at once when the
// page is missing or the opener cannot start, on a later frame when the
// opener ends in failure (no application for the page); never on success.
TEST_F(MenuTest, HelpThatCannotOpenThePageSaysSoNamingThePage) {
  std::vector<std::string> boxes;
  host::sys::setMessageBoxHandler(
      [&](std::string_view text, std::string_view, host::sys::BoxIcon) { boxes.emplace_back(text); });
  const auto help = [&] {
    ui::sendMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MenuHelp, 0), 0);
  };
  // Frames until a box shows or two seconds pass (the opener runs apart).
  const auto framesUntilABox = [&] {
    for (int i = 0; i < 200 && boxes.empty(); ++i) {
      menu->Frame();
      usleep(10000);
    }
  };
  const std::string page =
      (std::filesystem::temp_directory_path() / ("menu_help_" + std::to_string(::getpid()) + ".html"))
          .string();
  menu->helpPage = page;
  menu->Frame();
  help();  // no page there
  EXPECT_FALSE(menu->helpOpened);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], helpFailureText(page));
  EXPECT_NE(boxes[0].find(page), std::string::npos);

  std::ofstream(page) << "<p>help</p>";
  struct Case {
    const char* opener;
    bool failureShown;
  };
  for (const Case c : {Case{"true", false}, Case{"false", true}}) {
    SCOPED_TRACE(c.opener);
    boxes.clear();
    menu->openDocument = [&](const std::string& p, host::sys::ProgramEnded ended) {
      return host::sys::spawnDetached(outside::checked(c.opener), {p}, std::move(ended));
    };
    help();
    EXPECT_TRUE(menu->helpOpened);
    EXPECT_TRUE(boxes.empty());
    framesUntilABox();
    EXPECT_EQ(boxes.size(), c.failureShown ? 1u : 0u);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0], helpFailureText(page));
    }
  }
  // An opener that cannot be started at all.
  boxes.clear();
  menu->openDocument = [](const std::string& p, host::sys::ProgramEnded ended) {
    return host::sys::spawnDetached("/nonexistent/opener", {p}, std::move(ended));
  };
  help();
  EXPECT_FALSE(menu->helpOpened);
  EXPECT_EQ(boxes.size(), 1u);
  std::filesystem::remove(page);
  host::sys::setMessageBoxHandler(nullptr);
}

TEST_F(MenuTest, FiveButtonsWithPlayOnTopWhenAMatchIsUnderWay) {
  menu->Leave();
  menu->link.matchUnderWay = [] { return true; };
  menu->Enter();
  for (int id = 0; id < 5; ++id) {
    ASSERT_NE(menu->child(id), nullptr) << id;
    EXPECT_EQ(box(menu->child(id)->rectangle), box(menuButtonRect(1024, kMenuButtons[id].slot, 5))) << id;
  }
  EXPECT_EQ(menu->child(MenuPlay)->rectangle.top, 69);
}

TEST_F(MenuTest, PlayDuringAGameResumesItAfterOneSecond) {
  host::sys::ManualClock clock(100000);
  host::sys::setClock(&clock);
  bool inGame = true;
  int resumed = 0;
  menu->Leave();
  menu->link.gameInProgress = [&] { return inGame; };
  menu->link.resumeGame = [&] { ++resumed; };
  menu->Enter();
  // Over the game picture: no background for the buttons.
  auto* play = dynamic_cast<OButton*>(menu->child(MenuPlay));
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->backgroundSurface, nullptr);
  menu->Frame();
  ui::sendMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MenuPlay, 0), 0);
  clock.advance(600);
  menu->Frame();
  EXPECT_EQ(resumed, 0);
  // Play again restarts the one-second wait.
  ui::sendMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(MenuPlay, 0), 0);
  clock.advance(600);
  menu->Frame();
  EXPECT_EQ(resumed, 0);
  clock.advance(500);
  menu->Frame();
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(menu->child(MenuPlay), nullptr);  // left
  host::sys::setClock(nullptr);
}

TEST_F(MenuTest, CheckBoxTogglesItsByteAndDrawsAtOnceUnlessDisabled) {
  menu->Frame();  // the control surface is now the visible page
  std::uint8_t value = 0;
  const Rect unchecked{0, 1440, 200, 1570}, checked{400, 1440, 600, 1570};
  const Rect tileRect{0, 1700, 100, 1750};
  OCheckBox box(300, 300, 500, 430, 0, ui::mainWindow(), unchecked, checked, display.gameBitmap.get(), &value,
                &tileRect);
  Surface* game = display.gameBitmap.get();
  const uint32_t key = game->colorKey();
  auto shows = [&](const Rect& img) {
    for (int dy = 0; dy < 130; dy += 9)
      for (int dx = 0; dx < 200; dx += 7) {
        const uint32_t s = game->pixel(img.left + dx, img.top + dy);
        const int x = 300 + dx, y = 300 + dy;
        const uint32_t expected = s != key ? s : game->pixel(x % 100, 1700 + y % 50);
        if (display.primary->pixel(x, y) != expected) return false;
      }
    return true;
  };
  box.Click();
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(shows(checked));
  box.Click();
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(shows(unchecked));
  box.enabled = 0;
  box.Click();
  EXPECT_EQ(value, 0);
  value = 1;  // the byte changes elsewhere; a draw request shows it
  box.Draw(nullptr, display.primary);
  EXPECT_TRUE(shows(checked));
}

// A stand-in for the pre-game screen: counts its Enter calls.
class PreGameStub : public BaseControl {
 public:
  PreGameStub() : BaseControl(7) {}
  void Enter() override {
    BaseControl::Enter();
    ++entered;
  }
  int entered = 0;
};

TEST_F(MenuTest, EnterHeldPastHalfASecondStartsANewGame) {
  host::sys::ManualClock clock(50000);
  host::sys::setClock(&clock);
  PreGameStub preGame;
  registerScreen(ScreenId::PreGame, &preGame);
  int newMatches = 0;
  menu->Leave();
  menu->link.startNewMatch = [&] { ++newMatches; };
  menu->Enter();
  host::input::keyEvent(kKeyEnter, true);
  for (int i = 0; i < 4; ++i) {  // within the first 500 ms: nothing
    clock.advance(100);
    menu->Frame();
    drain();
  }
  EXPECT_EQ(currentControl, menu.get());
  clock.advance(150);
  menu->Frame();
  drain();
  EXPECT_EQ(currentControl, &preGame);
  EXPECT_EQ(preGame.entered, 1);
  EXPECT_EQ(newMatches, 1);
  EXPECT_EQ(menu->child(MenuNewGame), nullptr);  // the menu was left
  host::input::keyEvent(kKeyEnter, false);
  currentControl = menu.get();
  registerScreen(ScreenId::PreGame, nullptr);
  host::sys::setClock(nullptr);
}

}  // namespace
