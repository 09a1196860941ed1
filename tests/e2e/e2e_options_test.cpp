// The options and key screens end to end: the real program under a private X
// server. The player edits names, players, controllers, volumes, rules, a
// view option and a key binding with the mouse and the keyboard, quits, and
// every change is found at its offset in "bvdata.dat"; a second run shows
// the same values on the options screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Box {
  int left, top, right, bottom;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};

// Where the controls stand on a 1024 x 768 screen.
constexpr Box kName1{150, 160, 370, 180};
constexpr Box kActive4{90, 289, 135, 309};
constexpr Box kCombo2Field{385, 203, 500, 223};
constexpr Box kCombo4Field{385, 289, 500, 309};
constexpr Box kMusicBar{834, 224, 934, 240};
constexpr Box kRounds{894, 440, 934, 460};
constexpr Box kSpeedBar{834, 474, 934, 490};
constexpr Box kView1{90, 470, 110, 490};
constexpr Box kBack{559, 696, 712, 748};
// The highlighted entry of an open list: a rust bar with a lit top row and a
// shaded bottom row.
bool isHighlight(e2e::Rgb c) {
  return e2e::near(c, {164, 94, 30}, 4) || e2e::near(c, {191, 142, 98}, 4) || e2e::near(c, {107, 61, 20}, 4);
}
constexpr Box kKeys{312, 696, 465, 748};
constexpr Box kKeyBack{436, 696, 589, 748};
constexpr Box kSlot0{340, 158, 481, 203};
constexpr Box kModeField{320, 440, 500, 460};
// Main menu buttons (four-button layout).
constexpr Box kMenuOptions{744, 319, 944, 449};
constexpr Box kMenuQuit{412, 569, 612, 699};

bool black(e2e::Rgb c) {
  return c.r < 8 && c.g < 8 && c.b < 8;
}
// The options screen's text fields: dark leather wells.
bool fieldBack(e2e::Rgb c) {
  return std::abs(c.r - 30) <= 8 && std::abs(c.g - 16) <= 8 && std::abs(c.b - 6) <= 8;
}
// The options screen is up: the name and rounds fields are painted.
bool optionsShown(const e2e::Image& img) {
  // (The black "Loading..." page at start-up is told apart by the tiled
  // background around the fields.)
  return img.valid() && fieldBack(img.at(kName1.right - 3, kName1.top + 2)) &&
         fieldBack(img.at(kRounds.left + 2, kRounds.top + 2)) &&
         !black(img.at(kName1.left - 8, kName1.top - 8)) && !black(img.at(20, 20));
}
bool sameRegion(const e2e::Image& a, const e2e::Image& b, const Box& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

std::int32_t i32(const std::vector<std::uint8_t>& d, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}
std::string text(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(d.data() + at));
}

class OptionsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok()) << "no runnable game in " << BV_GAME_DIR;
    ASSERT_TRUE(x.start());
  }
  void TearDown() override {
    if (HasFailure()) {
      scratch.keep();
      std::cerr << "scratch kept: " << scratch.root() << "\n";
    }
  }
  void save(const e2e::Image& img, const std::string& name) {
    // Kept beside the build's game folder, to be looked at by hand.
    const fs::path dir = fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "options";
    fs::create_directories(dir);
    const fs::path p = dir / name;
    e2e::writeBmp(img, p);
    shots.push_back(p);
  }
  // Starts the game and opens the options screen from the main menu.
  e2e::Image openOptions(e2e::Game& game) {
    EXPECT_TRUE(game.start());
    EXPECT_NE(game.waitForWindow(), 0u) << game.stderrText();
    // Click Options until the screen changes (the menu may still be loading).
    e2e::Image img;
    for (int attempt = 0; attempt < 40 && !img.valid(); ++attempt) {
      game.click(kMenuOptions.cx() + attempt % 2, kMenuOptions.cy());
      img = game.waitForPicture(500ms, optionsShown);
    }
    return settledOptions(game, img);
  }
  e2e::Image waitFor(e2e::Game& game, const std::function<bool(const e2e::Image&)>& accept) {
    return game.waitForPicture(10s, accept);
  }
  // The options screen once it is drawn whole: the controls show as soon as
  // they are made, the page a frame later, so two equal pictures in a row.
  e2e::Image settledOptions(e2e::Game& game, e2e::Image first) {
    if (!first.valid()) return first;
    e2e::Image previous = first;
    return game.waitForPicture(10s, [&](const e2e::Image& img) {
      const bool same = optionsShown(img) && img.pixels == previous.pixels;
      previous = img;
      return same;
    });
  }

  e2e::Scratch scratch{BV_GAME_DIR};
  e2e::Xvfb x;
  std::vector<fs::path> shots;
};

}  // namespace

TEST_F(OptionsRun, ChangesAreSavedAtTheirOffsetsAndShownAgainAfterARestart) {
  e2e::Image before;
  e2e::Image afterKeys;
  {
    e2e::Game game{x, scratch};
    before = openOptions(game);
    ASSERT_TRUE(before.valid()) << "options never appeared\n" << game.stderrText();
    save(before, "options-first.bmp");

    // Player 1's name: select everything and type over it.
    ASSERT_TRUE(game.click(kName1.right - 4, kName1.cy()));
    ASSERT_TRUE(game.key("ctrl+a"));
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "Xavi"}).exitCode, 0);
    // Player 4 takes part, on "Keyboard 3" (the open list, keyboard).
    ASSERT_TRUE(game.click(kActive4.cx(), kActive4.cy()));
    ASSERT_TRUE(game.click(kCombo4Field.cx(), kCombo4Field.cy()));
    ASSERT_TRUE(game.key("Up"));
    ASSERT_TRUE(game.key("Return"));
    // Player 2 on "Joystick 1" (the open list, mouse): find the highlighted
    // item (the current one, "Keyboard 2") and click two items below it.
    ASSERT_TRUE(game.click(kCombo2Field.cx(), kCombo2Field.cy()));
    e2e::Image open = waitFor(game, [](const e2e::Image& img) {
      for (int y = kCombo2Field.bottom; y < kCombo2Field.bottom + 60; ++y)
        if (isHighlight(img.at(kCombo2Field.cx(), y))) return true;
      return false;
    });
    if (!open.valid()) save(x.screenshot(), "failed-list.bmp");
    ASSERT_TRUE(open.valid()) << "the list never opened";
    save(open, "options-list-open.bmp");
    int top = -1, bottom = -1;
    for (int y = kCombo2Field.bottom; y < kCombo2Field.bottom + 100; ++y)
      if (isHighlight(open.at(kCombo2Field.left + 5, y))) {
        if (top < 0) top = y;
        bottom = y + 1;
      }
    ASSERT_GT(bottom, top);
    const int itemHeight = bottom - top;
    ASSERT_TRUE(game.click(kCombo2Field.cx(), top + 2 * itemHeight + itemHeight / 2));
    // Music volume 10 -> 12 (right arrow twice), rounds 5 -> 3, speed 13 -> 12
    // (left arrow), the first view option off.
    // (A click where the pointer already is would wait for a move that never
    // comes, so the second click is one pixel over.)
    ASSERT_TRUE(game.click(kMusicBar.right - 6, kMusicBar.cy()));
    ASSERT_TRUE(game.click(kMusicBar.right - 5, kMusicBar.cy()));
    ASSERT_TRUE(game.click(kRounds.cx(), kRounds.cy()));
    ASSERT_TRUE(game.key("ctrl+a"));
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "3"}).exitCode, 0);
    ASSERT_TRUE(game.click(kSpeedBar.left + 6, kSpeedBar.cy()));
    ASSERT_TRUE(game.click(kView1.cx(), kView1.cy()));
    e2e::Image edited =
        waitFor(game, [&](const e2e::Image& img) { return !sameRegion(img, before, kView1); });
    ASSERT_TRUE(edited.valid());
    save(edited, "options-edited.bmp");

    // The key screen: rebind key set 1's ActForward to W.
    ASSERT_TRUE(game.click(kKeys.cx(), kKeys.cy()));
    e2e::Image keys = waitFor(game, [](const e2e::Image& img) { return img.valid() && !optionsShown(img); });
    ASSERT_TRUE(keys.valid()) << "no key screen";
    e2e::Image waiting;
    for (int attempt = 0; attempt < 20 && !waiting.valid(); ++attempt) {
      game.click(kSlot0.cx() + attempt % 2, kSlot0.cy());
      waiting =
          game.waitForPicture(500ms, [&](const e2e::Image& img) { return !sameRegion(img, keys, kSlot0); });
    }
    ASSERT_TRUE(waiting.valid()) << "the slot never waited for a key";
    save(waiting, "keys-waiting.bmp");
    ASSERT_TRUE(game.key("w"));
    e2e::Image bound =
        waitFor(game, [&](const e2e::Image& img) { return !sameRegion(img, waiting, kSlot0); });
    ASSERT_TRUE(bound.valid());
    save(bound, "keys-bound.bmp");

    // Back to the options: the values read back show in the new controls.
    ASSERT_TRUE(game.click(kKeyBack.cx(), kKeyBack.cy()));
    afterKeys = settledOptions(game, waitFor(game, optionsShown));
    ASSERT_TRUE(afterKeys.valid());
    save(afterKeys, "options-after-keys.bmp");

    ASSERT_TRUE(game.click(kBack.cx(), kBack.cy()));
    ASSERT_TRUE(
        waitFor(game, [](const e2e::Image& img) { return img.valid() && !optionsShown(img); }).valid());
    int exitCode = -1;
    for (int attempt = 0; attempt < 40 && game.running(); ++attempt) {
      game.click(kMenuQuit.cx() + attempt % 2, kMenuQuit.cy());
      e2e::waitUntil([&] { return !game.running(); }, 500ms);
    }
    ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
    EXPECT_EQ(exitCode, 0);
  }

  const std::vector<std::uint8_t> d = e2e::readFile(scratch.gameDir() / "bvdata.dat");
  ASSERT_GE(d.size(), 1432u);
  EXPECT_EQ(i32(d, 28), 12);                  // musicVolume
  EXPECT_EQ(i32(d, 289), 17);                 // key set 1, ActForward = W
  EXPECT_EQ(text(d, 373 + 1), "Xavi");        // player 1 name
  EXPECT_EQ(i32(d, 373 + 260 + 256), 3);      // player 2 controller: Joystick 1
  EXPECT_EQ(d[373 + 3 * 260], 1);             // player 4 active
  EXPECT_EQ(i32(d, 373 + 3 * 260 + 256), 2);  // player 4 controller: Keyboard 3
  EXPECT_EQ(d[1413], 0);                      // view option 1
  EXPECT_EQ(i32(d, 1416), 3);                 // roundsToWin
  EXPECT_EQ(i32(d, 1424), 12);                // vehicleSpeed

  // A second run shows the same options screen as after the edits.
  e2e::Game again{x, scratch};
  e2e::Image restored = openOptions(again);
  ASSERT_TRUE(restored.valid()) << again.stderrText();
  save(restored, "options-restarted.bmp");
  for (const Box& b :
       {kName1, kActive4, kCombo2Field, kCombo4Field, kMusicBar, kRounds, kSpeedBar, kView1, kModeField}) {
    EXPECT_TRUE(sameRegion(restored, afterKeys, b)) << "control at " << b.left << "," << b.top;
  }
  for (const Box& b : {kName1, kActive4, kCombo2Field, kCombo4Field, kMusicBar, kRounds, kSpeedBar, kView1})
    EXPECT_FALSE(sameRegion(restored, before, b)) << "unchanged control at " << b.left << "," << b.top;

  // Closing the window on the options screen still reads the fields back.
  ASSERT_TRUE(again.click(kRounds.cx(), kRounds.cy()));
  ASSERT_TRUE(again.key("ctrl+a"));
  ASSERT_EQ(x.xdotool({"type", "--delay", "30", "4"}).exitCode, 0);
  ASSERT_TRUE(again.click(kName1.right - 4, kName1.cy()));
  ASSERT_TRUE(again.key("BackSpace"));
  ASSERT_TRUE(again.closeWindow());
  int exitCode = -1;
  ASSERT_TRUE(again.waitForExit(20s, exitCode)) << again.stderrText();
  EXPECT_EQ(exitCode, 0);
  const std::vector<std::uint8_t> closed = e2e::readFile(scratch.gameDir() / "bvdata.dat");
  ASSERT_GE(closed.size(), 1432u);
  EXPECT_EQ(i32(closed, 1416), 4);
  EXPECT_EQ(text(closed, 373 + 1), "Xav");
  for (const fs::path& p : shots) std::cout << "screenshot: " << p << "\n";
}
