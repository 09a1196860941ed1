// The menus with the keyboard alone, end to end: the real program under a
// private X server, driven only by xdotool key presses (no pointer moves, no
// clicks). From the main menu into the options and back, then a whole
// two-round match on single-start maps: the play list built in the map list
// with the arrows and Return, Start reached with Tab, both rounds, the match
// winner, back to the menu and Quit by the focus. The focus ring is checked
// on the screenshots; the settings file holds the play list built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"
#include "screens/playlist.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::near;
using e2e::quantise565;

struct Placed {
  int left, top, right, bottom;  // picture in its sheet
  int x, y;                      // where it stands at 1024 x 768
};
constexpr Placed kEmblem{0, 2120, 360, 2380, 332, 254};        // game sheet
constexpr Placed kNewGameButton{0, 1440, 200, 1570, 412, 69};  // game sheet, four-button menu
constexpr Placed kPreGameTitle{0, 367, 350, 417, 337, 15};
constexpr Placed kStartButton{153, 52, 306, 104, 559, 696};
constexpr Placed kPreviewBack{0, 315, 153, 367, 312, 696};
constexpr Placed kVictory{601, 265, 800, 572, 675, 311};
constexpr Placed kOptionsTitle{610, 130, 767, 180, 434, 15};

// Share of the opaque pixels of a sheet picture that the screen shows in place.
bool shows(const e2e::Image& shot, const e2e::Image& sheet, const Placed& p, double share = 0.97) {
  const int w = p.right - p.left, h = p.bottom - p.top;
  if (!shot.valid() || p.x + w > shot.width || p.y + h > shot.height) return false;
  int opaque = 0, same = 0;
  for (int sy = p.top; sy < p.bottom; ++sy)
    for (int sx = p.left; sx < p.right; ++sx) {
      const e2e::Rgb source = sheet.at(sx, sy);
      if (e2e::isKey565(source)) continue;
      ++opaque;
      same += near(shot.at(p.x + sx - p.left, p.y + sy - p.top), quantise565(source));
    }
  return opaque && double(same) / opaque >= share;
}

// Pixels of the focus ring's yellow in the frame `margin` pixels around the
// rectangle (left, top)-(right, bottom).
int ringPixels(const e2e::Image& shot, int left, int top, int right, int bottom, int margin = 6) {
  int n = 0;
  for (int y = std::max(0, top - margin); y < std::min(shot.height, bottom + margin); ++y)
    for (int x = std::max(0, left - margin); x < std::min(shot.width, right + margin); ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      if (!inside && near(shot.at(x, y), {255, 224, 64}, 12)) ++n;
    }
  return n;
}

class MenusByKeys : public e2e::GameCase {
 protected:
  void SetUp() override {
    e2e::GameCase::SetUp();
    if (HasFatalFailure()) return;
    gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
    menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
    ASSERT_TRUE(gameSheet.valid());
    ASSERT_TRUE(menuSheet.valid());
  }
  e2e::Image screen(const std::string& name, const std::function<bool(const e2e::Image&)>& accept,
                    e2e::Millis limit = 15s) {
    e2e::Image shot = game.waitForPicture(limit, accept);
    if (shot.valid()) {
      // Kept beside the build's game folder, to be looked at by hand.
      const fs::path dir = fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "keys";
      fs::create_directories(dir);
      e2e::writeBmp(shot, dir / (name + ".bmp"));
    }
    return shot;
  }
  // A key press; keys that act once are taken at most every half second on a
  // screen (and not in its first half second), so each waits that long.
  void press(const std::string& keysym, e2e::Millis after = 650ms) {
    ASSERT_TRUE(game.key(keysym));
    std::this_thread::sleep_for(after);
  }
  void tab(int times) {
    for (int i = 0; i < times; ++i) press("Tab", 120ms);
  }
  bool menuShown(const e2e::Image& img) const {
    return shows(img, gameSheet, kEmblem, 0.9) && shows(img, gameSheet, kNewGameButton, 0.9);
  }
  bool preGameShown(const e2e::Image& img) const { return shows(img, menuSheet, kPreGameTitle); }
  bool previewShown(const e2e::Image& img) const {
    return shows(img, menuSheet, kPreviewBack) && shows(img, menuSheet, kStartButton);
  }
  static bool roundShown(const e2e::Image& img) { return near(img.at(60, 763), {250, 250, 250}, 12); }

  e2e::Image gameSheet, menuSheet;
};

}  // namespace

TEST_F(MenusByKeys, AWholeTwoRoundMatchFromTheMenuAndBackWithoutTheMouse) {
  const fs::path maps = scratch.gameDir() / "map";
  fs::remove_all(maps);
  fs::create_directories(maps);
  for (const char* name : {"solo", "alone"})
    ASSERT_TRUE(fs::copy_file(fs::path(BV_TESTMAPS_DIR) / "solo.map", maps / (std::string(name) + ".map")));
  Settings written;
  written.roundsToWin = 2;
  written.musicInMenus = 0;
  const fs::path settingsFile = scratch.gameDir() / "bvdata.dat";
  ASSERT_TRUE(written.save(settingsFile.c_str()));

  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  ASSERT_TRUE(screen("01-menu", [&](const e2e::Image& img) { return menuShown(img); }).valid())
      << game.stderrText();
  std::this_thread::sleep_for(600ms);

  // Tab twice: New game, then Options, ringed; Return opens the options.
  tab(2);
  const e2e::Image ringed = screen("02-menu-focus", [&](const e2e::Image& img) {
    return menuShown(img) && ringPixels(img, 744, 319, 944, 449) > 400;  // Options, right of the emblem
  });
  ASSERT_TRUE(ringed.valid()) << "no focus ring on Options";
  EXPECT_LT(ringPixels(ringed, 412, 69, 612, 199), 20) << "New game is not ringed any more";
  press("Return");
  ASSERT_TRUE(
      screen("03-options", [&](const e2e::Image& img) { return shows(img, menuSheet, kOptionsTitle); })
          .valid())
      << game.stderrText();
  press("Escape");
  ASSERT_TRUE(screen("04-menu", [&](const e2e::Image& img) { return menuShown(img); }).valid());
  std::this_thread::sleep_for(800ms);  // past the new screen's key lock

  // No focus on the new menu: Return is New game.
  press("Return");
  ASSERT_TRUE(screen("05-pregame", [&](const e2e::Image& img) { return preGameShown(img); }).valid())
      << game.stderrText();
  // Tab order: play list, Add, Clear, Remove, map list. The map list holds
  // "# RANDOM #", "alone", "solo": three Downs reach "solo"; Return adds it,
  // twice.
  tab(5);
  for (int i = 0; i < 3; ++i) press("Down", 150ms);
  press("Return");
  press("Return");
  // Menu, then Start; Return starts.
  tab(2);
  const e2e::Image onStart = screen("06-start-focus", [&](const e2e::Image& img) {
    return preGameShown(img) && ringPixels(img, 559, 696, 712, 748) > 300;
  });
  ASSERT_TRUE(onStart.valid()) << "no focus ring on Start";

  for (int round = 1; round <= 2; ++round) {
    const std::string n = std::to_string(round);
    press("Return");  // Start (round 1: focused; round 2: the screen's own Return)
    ASSERT_TRUE(
        screen("round" + n + "-preview", [&](const e2e::Image& img) { return previewShown(img); }).valid())
        << "no preview in round " << round << "\n"
        << game.stderrText();
    press("Return");  // the preview's Start, then its one-second countdown
    ASSERT_TRUE(screen("round" + n + "-game", roundShown).valid()) << "no round " << round;
    // The lone player wins once the round's end delay has run out.
    ASSERT_TRUE(screen(
                    "round" + n + "-result", [&](const e2e::Image& img) { return preGameShown(img); }, 25s)
                    .valid())
        << "round " << round << " did not end\n"
        << game.stderrText();
    std::this_thread::sleep_for(800ms);  // past the new screen's key lock
  }
  ASSERT_TRUE(screen("07-victory", [&](const e2e::Image& img) {
                return preGameShown(img) && shows(img, menuSheet, kVictory);
              }).valid());

  // Return on the won match goes back to the menu; Tab four times reaches Quit.
  std::this_thread::sleep_for(800ms);
  press("Return");
  ASSERT_TRUE(screen("08-menu", [&](const e2e::Image& img) { return menuShown(img); }).valid())
      << game.stderrText();
  std::this_thread::sleep_for(800ms);  // past the new screen's key lock
  tab(4);
  ASSERT_TRUE(screen("09-quit-focus",
                     [&](const e2e::Image& img) {
                       return menuShown(img) && ringPixels(img, 412, 569, 612, 699) > 400;
                     })
                  .valid())
      << "no focus ring on Quit";
  press("Return", 0ms);
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
  EXPECT_EQ(exitCode, 0);

  Settings expected;
  expected.fromBytes(written.toBytes());
  expected.selectedMaps = {"solo", "solo"};
  EXPECT_EQ(e2e::readFile(settingsFile), expected.toBytes());
}
