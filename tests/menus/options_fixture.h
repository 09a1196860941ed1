// A headless menu environment for the options and key screens: the null
// window, display and input, sheets of a known pattern in a scratch folder,
// a manual clock, and the screens registered.
#pragma once

#include <gtest/gtest.h>
#include <host/input.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/ui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "frame/control.h"
#include "frame/settings.h"
#include "menus/keyset.h"
#include "menus/menu.h"
#include "menus/options.h"
#include "platform/display.h"
#include "platform/input.h"

namespace optfix {

namespace fs = std::filesystem;
namespace ui = host::ui;

inline void writeSheet(const fs::path& path, int w, int h) {
  const int row = w * 3;
  std::vector<uint8_t> d(54 + static_cast<size_t>(row) * h, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, static_cast<uint32_t>(d.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  d[26] = 1;
  d[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &d[54 + static_cast<size_t>(h - 1 - y) * row + x * 3];
      p[0] = static_cast<uint8_t>(y * 3);
      p[1] = static_cast<uint8_t>(x + y);
      p[2] = static_cast<uint8_t>(x * 5);
    }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
}

inline ui::LResult screenProc(ui::Hwnd window, uint32_t msg, ui::WParam w, ui::LParam l) {
  if (settings.currentControl) {
    ui::LResult r = settings.currentControl->HandleMessage(window, msg, w, l);
    if (r != -1) return r;
  }
  return ui::defaultWindowProc(window, msg, w, l);
}

class ScreensTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("bv_options_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writeSheet(dir / "gfx/game32.bmp", 800, 2400);
    writeSheet(dir / "gfx/menu32.bmp", 800, 1200);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  void SetUp() override {
    ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
    host::sys::setClock(&clock);
    oldDir = fs::current_path();
    fs::current_path(dir);
    ASSERT_NE(ui::createMainWindow("Brevorn", screenProc, host::Backend::Null), nullptr);
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(loadSheetBitmaps());
    host::input::test::setJoystickCount(0);
    ASSERT_TRUE(initInput(host::Backend::Null));
    saved = settings.toBytes();
    registerScreen(ScreenId::Menu, &menu);
    registerScreen(ScreenId::Options, &options);
    registerScreen(ScreenId::KeySet, &keys);
    drain();
  }
  void TearDown() override {
    if (settings.currentControl) settings.currentControl->Leave();
    settings.currentControl = nullptr;
    for (ScreenId id : {ScreenId::Menu, ScreenId::Options, ScreenId::KeySet}) registerScreen(id, nullptr);
    releaseInput();
    releaseDisplay();
    ui::test::reset();
    fs::current_path(oldDir);
    host::sys::setClock(nullptr);
    settings.fromBytes(saved);
  }
  void enter(BaseControl& s) {
    settings.currentControl = &s;
    s.Enter();
    s.Frame();  // the first full redraw
    drain();
  }
  void drain() {
    ui::Message m;
    while (ui::peekMessage(m, true))
      if (m.msg != ui::kMsgQuit) ui::dispatchMessage(m);
  }
  void click(int x, int y) {
    ui::test::mouseButton(true, true, x, y);
    ui::test::mouseButton(true, false, x, y);
    drain();
  }
  void centreClick(const Rect& r) { click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  static inline fs::path dir;
  fs::path oldDir;
  std::vector<std::uint8_t> saved;
  host::sys::ManualClock clock{100000};
  MenuControl menu;
  OptionsControl options;
  KeySetControl keys;
};

}  // namespace optfix
