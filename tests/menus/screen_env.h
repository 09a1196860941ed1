// A headless environment for the menu screens: a scratch folder with sheets
// of known colours, the null window, display and input, a manual clock, the
// screens registered by the fixture, and the settings restored after each
// test.
#pragma once

#include <gtest/gtest.h>
#include <host/input.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/ui.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../platform/bmp_file.h"
#include "core/settings.h"
#include "platform/display.h"
#include "platform/input.h"
#include "screens/control.h"
#include "screens/controls.h"

using namespace bv;

namespace screenenv {

namespace fs = std::filesystem;
namespace ui = host::ui;

// The colour (0xRRGGBB) of a sheet pixel.
using SheetColour = std::function<std::uint32_t(int x, int y)>;

// A pattern whose neighbouring pixels differ.
inline std::uint32_t patternColour(int x, int y) {
  return static_cast<std::uint32_t>(((x * 5) & 0xFF) << 16 | ((x + y) & 0xFF) << 8 | ((y * 3) & 0xFF));
}

// A 24-bit bottom-up bitmap file of w x h pixels.
inline void writeSheet(const fs::path& path, int w, int h, const SheetColour& colour = patternColour) {
  bmptest::writeBmp24(path, w, h, colour);
}

// The program's window procedure: the current screen first.
inline ui::LResult screenProc(ui::Hwnd window, std::uint32_t msg, ui::WParam w, ui::LParam l) {
  if (currentControl) {
    ui::LResult r = currentControl->HandleMessage(window, msg, w, l);
    if (r != -1) return r;
  }
  return ui::defaultWindowProc(window, msg, w, l);
}

class ScreenEnv : public testing::Test {
 protected:
  // Makes the suite's scratch folder with its two sheets (the menu sheet
  // `menuHeight` pixels high); called from a fixture's SetUpTestSuite.
  static void MakeFolder(const std::string& name, int menuHeight, const SheetColour& game = patternColour,
                         const SheetColour& menu = patternColour) {
    dir = fs::temp_directory_path() / ("bv_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    writeSheet(dir / "gfx/game32.bmp", 800, 2400, game);
    writeSheet(dir / "gfx/menu32.bmp", 800, menuHeight, menu);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  void SetUp() override {
    // Box glyphs: the screens look the same whatever fonts the machine has.
    host::text::setBackend(host::Backend::Null);
    host::sys::setClock(&clock);
    oldDir = fs::current_path();
    fs::current_path(dir);
    ASSERT_NE(ui::createMainWindow("Brevorn", screenProc, host::Backend::Null), nullptr);
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(loadSheetBitmaps());
    host::input::test::setJoystickCount(0);
    ASSERT_TRUE(initInput(host::Backend::Null));
    saved = settings.toBytes();
  }
  void TearDown() override {
    if (currentControl) currentControl->Leave();
    currentControl = nullptr;
    for (ScreenId id : registered) registerScreen(id, nullptr);
    registered.clear();
    releaseInput();
    releaseDisplay();
    ui::test::reset();
    fs::current_path(oldDir);
    host::sys::setClock(nullptr);
    settings.fromBytes(saved);
    host::text::setBackend(host::Backend::Sdl);
  }

  // Registers a screen for this test (unregistered in TearDown).
  void Register(ScreenId id, BaseControl* screen) {
    registerScreen(id, screen);
    registered.push_back(id);
  }
  // Dispatches every queued message but the quit request.
  void drain() {
    ui::Message m;
    while (ui::peekMessage(m, true))
      if (m.msg != ui::kMsgQuit) ui::dispatchMessage(m);
  }
  // One frame of the current screen after `ms` milliseconds, then its messages.
  void frame(std::uint32_t ms = 50) {
    clock.advance(ms);
    if (currentControl) currentControl->Frame();
    drain();
  }
  // Makes the screen current and draws its first full frame.
  void enter(BaseControl& s) {
    currentControl = &s;
    s.Enter();
    frame(0);
  }
  // A left click at a screen point.
  void click(int x, int y) {
    ui::test::mouseButton(true, true, x, y);
    drain();
    ui::test::mouseButton(true, false, x, y);
    drain();
  }
  void centreClick(const Rect& r) { click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // A click in the middle of a control of the screen.
  void clickChild(BaseControl& s, int id) {
    OComCtrl* c = s.child(id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    centreClick(c->rectangle);
  }

  static inline fs::path dir;
  fs::path oldDir;
  std::vector<std::uint8_t> saved;
  std::vector<ScreenId> registered;
  host::sys::ManualClock clock{100000};
};

}  // namespace screenenv
