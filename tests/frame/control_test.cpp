// Screen controls on the null back ends with a manual clock: the switch
// sequence, the debounced F5 and Print Screen keys, the child table's bounds,
// and the full redraw.
#include "screens/control.h"

#include <gtest/gtest.h>
#include <host/input.h>
#include <host/sys.h>
#include <host/ui.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/display.h"
#include "platform/input.h"
#include "screens/controls.h"

using namespace bv;

namespace fs = std::filesystem;
namespace ui = host::ui;

namespace {

std::vector<std::string> journal;

// A screen that writes each operation, and which screen was current then.
class JournalScreen : public BaseControl {
 public:
  JournalScreen(const char* name, int slots) : BaseControl(slots), name_(name) {}
  void Enter() override {
    BaseControl::Enter();
    journal.push_back(std::string("Enter ") + name_ + current());
  }
  void Leave() override {
    journal.push_back(std::string("Leave ") + name_ + current());
    BaseControl::Leave();
  }
  void Redraw() override { journal.push_back(std::string("Redraw ") + name_); }

 private:
  std::string current() const {
    return currentControl == this ? " (current)" : currentControl ? " (other)" : " (none)";
  }
  const char* name_;
};

// A wrapper without a window that records what the screen asks of it.
class ProbeControl : public OComCtrl {
 public:
  ProbeControl(int id, bool ownerDrawn) : OComCtrl(10, 20, 110, 70, id, ownerDrawn ? 1 : 0) {}
  ~ProbeControl() override { journal.push_back("delete " + std::to_string(id)); }
  void Draw(const ui::DrawItem* item, Surface* target) override {
    journal.push_back("Draw " + std::to_string(id) + (item ? " item" : " whole") +
                      (target == display.back      ? " back"
                       : target == display.primary ? " front"
                                                   : " other"));
  }
  void Click() override { journal.push_back("Click " + std::to_string(id)); }
};

class ScreenControls : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    std::string tmpl = (fs::temp_directory_path() / "bv-control-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    oldDir = fs::current_path();
    fs::current_path(dir);
    host::sys::setClock(&clock);
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(initInput(host::Backend::Null));
    currentControl = nullptr;
  }
  void TearDown() override {
    currentControl = nullptr;
    releaseInput();
    releaseDisplay();
    host::sys::setClock(nullptr);
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  void holdKey(int code) { host::input::keyEvent(std::uint8_t(code), true); }
  int screenshotsTaken() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("snapshot", 0) == 0) ++n;
    return n;
  }

  host::sys::ManualClock clock{100000};
  fs::path dir, oldDir;
};

}  // namespace

// Start-up makes the first screen current; until then there is none.
TEST(CurrentScreen, NoScreenIsCurrentBeforeStartUp) {
  EXPECT_EQ(currentControl, nullptr);
}

TEST_F(ScreenControls, SwitchLeavesTheOldScreenBeforeEnteringTheNew) {
  JournalScreen a("A", 0), b("B", 0);
  switchTo(&a);
  switchTo(&b);
  switchTo(nullptr);
  const std::vector<std::string> expected = {"Enter A (current)", "Leave A (current)", "Enter B (current)",
                                             "Leave B (current)"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(currentControl, nullptr);
}

TEST_F(ScreenControls, PrintScreenHeldTakesOneShotPer500Ms) {
  JournalScreen s("S", 0);
  switchTo(&s);
  holdKey(kKeySysRq);
  // Not before 500 ms have passed since Enter, then at most once per 500 ms.
  struct Step {
    std::uint64_t advanceMs;
    int shots;
  };
  const Step steps[] = {{0, 0}, {250, 0}, {250, 0}, {1, 1}, {1, 1}, {499, 1}, {1, 2}, {100, 2}, {500, 3}};
  for (const Step& step : steps) {
    clock.advance(step.advanceMs);
    s.Frame();
    EXPECT_EQ(screenshotsTaken(), step.shots) << "after " << clock.nowMs() - 100000 << " ms";
  }
}

TEST_F(ScreenControls, F5IsDebouncedAndHonouredOnlyWhenEnabled) {
  JournalScreen s("S", 0);
  switchTo(&s);
  holdKey(kKeyF5);
  clock.advance(501);
  s.Frame();
  EXPECT_EQ(s.lastKeyTick, host::sys::tickCount()) << "F5 accepted";
  EXPECT_EQ(s.keyReady, 0);
  const std::uint32_t accepted = s.lastKeyTick;
  clock.advance(300);
  s.Frame();
  EXPECT_EQ(s.lastKeyTick, accepted) << "F5 within 500 ms";
  // A screen that handles F5 itself switches the common action off.
  s.musicKeyEnabled = 0;
  clock.advance(1000);
  s.Frame();
  EXPECT_EQ(s.lastKeyTick, accepted);
  EXPECT_EQ(s.keyReady, 1);
  EXPECT_EQ(screenshotsTaken(), 0);
}

TEST_F(ScreenControls, CommandsAndDrawRequestsStayInsideTheChildTable) {
  JournalScreen s("S", 3);
  switchTo(&s);
  s.setChild(1, std::make_unique<ProbeControl>(1, true));
  journal.clear();
  // Ids beyond the table, empty slots and negative ids are ignored.
  for (ui::WParam id : {ui::WParam(0), ui::WParam(2), ui::WParam(3), ui::WParam(5), ui::WParam(0xFFFF)}) {
    EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_COMMAND, ui::makeWParam(std::uint32_t(id), 0), 0), -1);
    EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_DRAWITEM, id, 0), -1);
  }
  EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_DRAWITEM, ui::WParam(-1), 0), -1);
  EXPECT_TRUE(journal.empty());
  // A click reaches the child and still returns -1 for the screen's own handler.
  EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_COMMAND, ui::makeWParam(1, ui::kNotifyClicked), 0), -1);
  // Other notifications are not clicks.
  EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_COMMAND, ui::makeWParam(1, 5), 0), -1);
  ui::DrawItem item;
  EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_DRAWITEM, 1, reinterpret_cast<ui::LParam>(&item)), 1);
  const std::vector<std::string> expected = {"Click 1", "Draw 1 item back"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(s.child(1) != nullptr, true);
  EXPECT_EQ(s.child(3), nullptr);
  EXPECT_EQ(s.child(-1), nullptr);
}

TEST_F(ScreenControls, FullRedrawDrawsOwnerDrawnChildrenAndLeaveDeletesThem) {
  JournalScreen s("S", 2);
  switchTo(&s);
  s.setChild(0, std::make_unique<ProbeControl>(0, true));
  s.setChild(1, std::make_unique<ProbeControl>(1, false));
  s.needsRedraw = 1;
  journal.clear();
  const std::uint64_t flips = display.device->flipCount();
  s.Frame();
  EXPECT_EQ(display.device->flipCount(), flips + 1);
  const std::vector<std::string> drawn = {"Redraw S", "Draw 0 whole back"};
  EXPECT_EQ(journal, drawn);
  EXPECT_EQ(display.controlSurface, display.primary);
  // Nothing more to draw on the next frame.
  journal.clear();
  s.Frame();
  EXPECT_TRUE(journal.empty());
  // Re-activation schedules a redraw with one extra flip first.
  EXPECT_EQ(s.HandleMessage(nullptr, ui::WM_ACTIVATEAPP, 1, 0), -1);
  EXPECT_EQ(display.controlSurface, display.back);
  s.Frame();
  EXPECT_EQ(display.device->flipCount(), flips + 3);
  journal.clear();
  switchTo(nullptr);
  const std::vector<std::string> left = {"Leave S (current)", "delete 0", "delete 1"};
  EXPECT_EQ(journal, left);
  EXPECT_EQ(s.child(0), nullptr);
}

TEST_F(ScreenControls, ScrollRequestsMoveTheBar) {
  ui::Hwnd window = ui::createMainWindow("Brevorn", &ui::defaultWindowProc, host::Backend::Null);
  ASSERT_NE(window, nullptr);
  ui::Hwnd bar = ui::createScrollBar(window, 14);
  ASSERT_NE(bar, nullptr);
  // The volume bars' set-up: range 0..23 with a page of 4, so 0..20 reachable.
  ui::scrollSetRange(bar, 0, 23, false);
  ui::scrollSetPage(bar, 4, false);
  ui::scrollSetPos(bar, 10, false);
  JournalScreen s("S", 0);
  switchTo(&s);
  struct Step {
    std::uint32_t request;
    std::uint32_t thumb;
    std::int32_t position;
  };
  const Step steps[] = {
      {ui::SB_LINELEFT, 0, 9},   {ui::SB_LINERIGHT, 0, 10},   {ui::SB_PAGELEFT, 0, 6},
      {ui::SB_PAGERIGHT, 0, 10}, {ui::SB_THUMBTRACK, 17, 17}, {ui::SB_THUMBPOSITION, 3, 17},
      {ui::SB_ENDSCROLL, 0, 17}, {ui::SB_PAGERIGHT, 0, 20},   {ui::SB_THUMBTRACK, 0xFFFF, 0},
      {ui::SB_LINELEFT, 0, 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(s.HandleMessage(window, ui::WM_HSCROLL, ui::makeWParam(step.request, step.thumb),
                              reinterpret_cast<ui::LParam>(bar)),
              -1);
    EXPECT_EQ(ui::scrollGet(bar).pos, step.position) << "request " << step.request;
  }
  // A request without a bar is ignored.
  EXPECT_EQ(s.HandleMessage(window, ui::WM_HSCROLL, ui::makeWParam(ui::SB_LINELEFT, 0), 0), -1);
  switchTo(nullptr);
  ui::test::reset();
}
