// Start-up, main loop, failure path and shutdown of the whole program on the
// null back ends, in a scratch working folder.
#include "app/app.h"

#include <gtest/gtest.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/ui.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "platform/display.h"
#include "screens/control.h"

using namespace bv;

namespace fs = std::filesystem;
namespace ui = host::ui;

namespace {

// Reads every line of a file in binary mode, so Latin-1 bytes come back untouched for byte-wise
// comparison; a file that cannot be opened gives an empty vector because the first getline fails.
std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The main menu's stand-in: counts frames and can act on a given frame.
class TestMenu : public BaseControl {
 public:
  TestMenu() : BaseControl(5) {}
  // Counts each entry and asks for a full redraw after the base has run, so the next Frame draws
  // the whole screen.
  void Enter() override {
    BaseControl::Enter();
    ++enters;
    needsRedraw = 1;
  }
  // Counts the leave before handing over to the base; the tests expect exactly one leave when the
  // window closes.
  void Leave() override {
    ++leaves;
    BaseControl::Leave();
  }
  // The base frame runs first, then the count; the action fires on the frame whose count equals
  // actOnFrame, so with actOnFrame 3 it runs once on the third frame, and the default 0 never
  // fires because the count is already 1 after the first frame.
  void Frame() override {
    BaseControl::Frame();
    ++frames;
    if (frames == actOnFrame && action) action();
  }
  void Redraw() override { ++redraws; }
  // Only the user message triggers the hook, which runs before the base handler; the base's result
  // is passed back unchanged.
  ui::LResult HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w, ui::LParam l) override {
    if (message == ui::kMsgUser && onUserMessage) onUserMessage();
    return BaseControl::HandleMessage(window, message, w, l);
  }

  int enters = 0, leaves = 0, frames = 0, redraws = 0;
  int actOnFrame = 0;
  std::function<void()> action;
  std::function<void()> onUserMessage;
};

// One shown message box: its text and caption, and whether the log file and the display device
// still existed at that moment, which lets a test check what was released before the box appeared.
struct Box {
  std::string text, caption;
  bool logExisted;
  bool displayExisted;
};

class Program : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the created folder's path; switching the
  // working folder there makes the program's relative files, such as loki.txt and bvdata.dat, land
  // in it.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bv-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    oldDir = fs::current_path();
    fs::current_path(dir);
    // No sound card is needed; SDL's silent driver stands in.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    resetAppState();
    currentControl = nullptr;
    registerScreen(ScreenId::Menu, &menu);
    // Boxes are recorded instead of shown, each one capturing the state of the log and display at
    // the moment it is raised.
    host::sys::setMessageBoxHandler(
        [this](std::string_view text, std::string_view caption, host::sys::BoxIcon) {
          boxes.push_back(
              {std::string(text), std::string(caption), fs::exists("loki.txt"), display.device != nullptr});
        });
  }
  // Undoes SetUp in reverse: the box handler and screen registration first, then objects, window
  // state and app state, and the working folder is restored before the scratch folder is removed.
  void TearDown() override {
    host::sys::setMessageBoxHandler(nullptr);
    registerScreen(ScreenId::Menu, nullptr);
    currentControl = nullptr;
    finiObjects();
    ui::test::reset();
    resetAppState();
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  // The two sheets from the generated game folder.
  void provideSheets() {
    // Only the game sheet's presence is asserted; both sheets are copied into the scratch gfx
    // folder, and a test that skips this call sees start-up fail.
    const fs::path gfx = fs::path(BV_GAME_DIR) / "gfx";
    ASSERT_TRUE(fs::exists(gfx / "game32.bmp")) << "generated sheets missing in " << gfx;
    fs::create_directory(dir / "gfx");
    fs::copy_file(gfx / "game32.bmp", dir / "gfx" / "game32.bmp");
    fs::copy_file(gfx / "menu32.bmp", dir / "gfx" / "menu32.bmp");
  }

  fs::path dir, oldDir;
  TestMenu menu;
  std::vector<Box> boxes;
};

}  // namespace

TEST_F(Program, StartsInOrderAndClosingShutsDownInOrder) {
  provideSheets();
  ASSERT_TRUE(startUp(host::Backend::Null));
  // The start-up lines so far, in order and in Latin-1; the sound start-up
  // adds its own two lines after them.
  std::vector<std::string> lines = readLines("loki.txt");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Lokitiedosto avattu");
  EXPECT_EQ(lines[1], "P\xE4\xE4ikkuna luotu");
  // The sound lines are checked only when present; when they are, they must be exactly these two.
  if (lines.size() > 2) {
    const std::vector<std::string> sound(lines.begin() + 2, lines.end());
    EXPECT_EQ(sound, (std::vector<std::string>{"DS Objekti luotu", "KX init aloitettu"}));
  }
  EXPECT_EQ(currentControl, &menu);
  EXPECT_EQ(menu.enters, 1);
  EXPECT_TRUE(startupComplete());
  EXPECT_NE(display.gameBitmap, nullptr);
  EXPECT_NE(display.menuBitmap, nullptr);

  // Frames run once the window is active; the window's close ends the run.
  menu.actOnFrame = 3;
  menu.action = [] { ui::postMessage(mainWindow(), ui::WM_CLOSE, 0, 0); };
  // The loop returns 0 both for this close and for the display-mode failure in the test below.
  EXPECT_EQ(runMainLoop(), 0);
  EXPECT_GE(menu.frames, 3);
  EXPECT_EQ(menu.leaves, 1) << "the current screen reads back its edits on close";
  EXPECT_EQ(currentControl, nullptr);
  EXPECT_FALSE(fs::exists("loki.txt"));
  EXPECT_EQ(fs::file_size("bvdata.dat"), 1432u);
  EXPECT_EQ(display.device, nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Program, MissingSheetsShowOneErrorBoxAfterEverythingIsReleased) {
  // No sheets were copied, so start-up fails at the offscreen surfaces.
  EXPECT_FALSE(startUp(host::Backend::Null));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to create offscreen surfaces");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_FALSE(boxes[0].logExisted) << "the log is closed and deleted before the box";
  EXPECT_FALSE(boxes[0].displayExisted);
  EXPECT_EQ(menu.enters, 0);
  EXPECT_EQ(currentControl, nullptr);
  EXPECT_TRUE(fs::exists("bvdata.dat")) << "the shutdown sequence saves the settings";
}

TEST_F(Program, DisplayModeFailureWhileRunningEndsTheProgramOnce) {
  provideSheets();
  ASSERT_TRUE(startUp(host::Backend::Null));
  int framesAtFailure = 0;
  menu.actOnFrame = 2;
  menu.action = [&] {
    // A mode below every listed one cannot be set.
    applyDisplayMode(320, 200, 16);
    framesAtFailure = menu.frames;
  };
  EXPECT_EQ(runMainLoop(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to set display mode.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(menu.frames, framesAtFailure) << "no Frame after the failure";
  EXPECT_EQ(currentControl, nullptr);
  EXPECT_FALSE(fs::exists("loki.txt"));
  // The window's later destruction runs no second shutdown and shows nothing.
  ui::destroyWindow(mainWindow());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(fs::exists("loki.txt"));
}

TEST_F(Program, NoFrameRunsInTheBackgroundAndReturningRedrawsWhole) {
  provideSheets();
  host::text::setSystemFontSmoothing(2);
  ASSERT_TRUE(startUp(host::Backend::Null));
  EXPECT_EQ(host::text::systemFontSmoothing(), 0) << "switched off while the game runs";

  int framesWhenLeft = 0, framesWhenBack = 0, redrawsWhenBack = 0;
  int smoothingAway = -1, smoothingBack = -1;
  // Joined after the loop returns; a std::thread still joinable when it is destroyed would
  // terminate the program.
  std::thread wakeUp;
  menu.actOnFrame = 3;
  menu.action = [&] {
    // The application goes to the background; a while later a message from
    // another thread brings it back.
    ui::test::focus(false);
    framesWhenLeft = menu.frames;
    // The message arrives 200 ms later; if a Frame ran during that wait, framesWhenBack would
    // exceed framesWhenLeft.
    wakeUp = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ui::postMessage(mainWindow(), ui::kMsgUser, 0, 0);
    });
  };
  menu.onUserMessage = [&] {
    framesWhenBack = menu.frames;
    redrawsWhenBack = menu.redraws;
    smoothingAway = host::text::systemFontSmoothing();
    EXPECT_EQ(appActive(), 0);
    ui::test::focus(true);
    // The close is scheduled two frames after focus returns, so frames after the return, with
    // their full redraw, run before the loop ends.
    menu.actOnFrame = menu.frames + 2;
    menu.action = [&] {
      smoothingBack = host::text::systemFontSmoothing();
      ui::postMessage(mainWindow(), ui::WM_CLOSE, 0, 0);
    };
  };
  EXPECT_EQ(runMainLoop(), 0);
  wakeUp.join();
  EXPECT_EQ(framesWhenBack, framesWhenLeft) << "a Frame ran in the background";
  EXPECT_GT(menu.frames, framesWhenBack);
  EXPECT_EQ(menu.redraws, redrawsWhenBack + 1) << "the whole screen is drawn again on return";
  EXPECT_EQ(smoothingAway, 2) << "the desktop's setting while in the background";
  EXPECT_EQ(smoothingBack, 0);
  EXPECT_EQ(host::text::systemFontSmoothing(), 2) << "restored at the end";
}
