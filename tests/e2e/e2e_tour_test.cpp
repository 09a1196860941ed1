// Every screen a player meets, in a small, a middle and a wide display mode:
// the main menu, the options (and an open drop-down list), the key screen,
// the pre-game screen, the map preview, a round and the victory screen. Each
// is saved for looking at (build/e2e-shots/tour/) and searched for the sheets'
// transparent cyan, which must never reach the screen: a picture copied
// without its colour key, or text filled from a part of the sheet that is
// not a texture, shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Mode {
  int width, height;
};

// A picture of a sheet with its top-left at a point of the 1024 x 768 layout.
struct Placed {
  bool menuSheet;
  int left, top, right, bottom;  // on the sheet
  double x, y;                   // on the layout
};
const Placed kEmblem{false, 0, 2120, 360, 2380, 332, 254};
const Placed kOptionsTitle{true, 610, 130, 767, 180, 434, 15};
const Placed kKeysTitle{true, 0, 417, 389, 467, 512 - 389 / 2.0, 15};
const Placed kPreGameTitle{true, 0, 367, 350, 417, 337, 15};
const Placed kPreviewBack{true, 0, 315, 153, 367, 312, 696};
// Centred on x 774 and on the play list's middle less 10.
const Placed kVictoryPicture{true, 601, 265, 800, 572, 774 - 199 / 2.0, 474 - 10 - 307 / 2.0};

// The sheets' key and every colour that a 16-bit page would turn into it.
bool isKeyCyan(e2e::Rgb c) {
  return c.r < 8 && c.g >= 248 && c.b >= 248;
}

int cyanPixels(const e2e::Image& img) {
  return static_cast<int>(std::count_if(img.pixels.begin(), img.pixels.end(), isKeyCyan));
}

class TourRun : public e2e::GameCase {
 protected:
  // The layout on a page: scaled by min(W / 1024, H / 768) and centred.
  struct Frame {
    double s, left, top;
  };
  static Frame frameFor(const Mode& m) {
    const double s = std::min(m.width / 1024.0, m.height / 768.0);
    return {s, (m.width - 1024 * s) / 2, (m.height - 768 * s) / 2};
  }

  // Share of sample points of the picture's opaque parts that the page shows
  // at the picture's scaled place.
  double shown(const e2e::Image& page, const Mode& m, const Placed& p) const {
    if (!page.valid() || page.width != m.width || page.height != m.height) return 0;
    const e2e::Image& sheet = p.menuSheet ? menuSheet : gameSheet;
    const Frame f = frameFor(m);
    auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const int x0 = static_cast<int>(f.left) + round(p.x * f.s),
              y0 = static_cast<int>(f.top) + round(p.y * f.s);
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    const int w = round(pw * f.s), h = round(ph * f.s);
    int counted = 0, same = 0;
    for (int dy = 2; dy < h - 2; dy += 3)
      for (int dx = 2; dx < w - 2; dx += 3) {
        const int x = x0 + dx, y = y0 + dy;
        if (x < 0 || y < 0 || x >= page.width || y >= page.height) continue;
        const int sx = p.left + dx * pw / w, sy = p.top + dy * ph / h;
        bool opaque = true;
        for (int ny = -1; ny <= 1; ++ny)
          for (int nx = -1; nx <= 1; ++nx)
            opaque = opaque && !e2e::isKey565(sheet.at(std::clamp(sx + nx, 0, sheet.width - 1),
                                                       std::clamp(sy + ny, 0, sheet.height - 1)));
        if (!opaque) continue;
        ++counted;
        bool found = false;
        for (int ny = -1; ny <= 1 && !found; ++ny)
          for (int nx = -1; nx <= 1 && !found; ++nx)
            found = e2e::near(page.at(x, y), sheet.at(std::clamp(sx + nx, 0, sheet.width - 1),
                                                      std::clamp(sy + ny, 0, sheet.height - 1)));
        same += found;
      }
    return counted ? double(same) / counted : 0;
  }

  // A click at a layout point, on the X screen where the page is shown
  // scaled to the 1024 x 768 window with its aspect kept.
  static bool clickOn(e2e::Game& g, const Mode& m, double x, double y) {
    const Frame f = frameFor(m);
    const double t = std::min(1024.0 / m.width, 768.0 / m.height);
    const double ox = (1024 - m.width * t) / 2, oy = (768 - m.height * t) / 2;
    const int sx = static_cast<int>(ox + (f.left + x * f.s) * t),
              sy = static_cast<int>(oy + (f.top + y * f.s) * t);
    // A click where the pointer already is would wait for a motion that never comes.
    return g.mouseMove(sx + 3, sy + 3) && g.click(sx, sy);
  }

  // Taps Print Screen until the saved page is accepted; keeps it as
  // <name>.bmp in the shots folder and checks it for the key colour.
  e2e::Image pageOf(e2e::Game& g, const std::string& name,
                    const std::function<bool(const e2e::Image&)>& accept, e2e::Millis limit = 20s) {
    const fs::path shot = g.dir() / "snapshot1.bmp";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!g.key("Print")) break;
      if (!e2e::waitForFile(shot, 700ms, [](const fs::path& p) { return e2e::readBmp(p).valid(); })) continue;
      const e2e::Image img = e2e::readBmp(shot);
      std::error_code ec;
      fs::create_directories(shotsDir(), ec);
      fs::rename(shot, shotsDir() / (name + ".bmp"), ec);
      if (ec) fs::remove(shot, ec);
      if (!accept(img)) continue;
      EXPECT_EQ(cyanPixels(img), 0) << name << " shows the key colour";
      return img;
    }
    ADD_FAILURE() << name << ": never shown";
    return {};
  }
  // The X screen as it is, kept and checked the same way (the controls and
  // an open list are drawn over the page by the window).
  void screen(const std::string& name) {
    const e2e::Image img = x.screenshot();
    ASSERT_TRUE(img.valid());
    e2e::writeBmp(img, shotsDir() / (name + ".bmp"));
    EXPECT_EQ(cyanPixels(img), 0) << name << " shows the key colour";
  }
  static fs::path shotsDir() { return fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "tour"; }

  e2e::Image gameSheet, menuSheet;
};

}  // namespace

TEST(TourCyan, TheScanFindsTheKeyAndItsSixteenBitTwins) {
  e2e::Image img{4, 1, {{0, 255, 255}, {7, 250, 249}, {8, 255, 255}, {0, 247, 255}}};
  EXPECT_EQ(cyanPixels(img), 2);
}

TEST_F(TourRun, EveryScreenInASmallAMiddleAndAWideModeShowsNoKeyColour) {
  gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(gameSheet.valid() && menuSheet.valid());
  // Only the single-start test map: its lone player wins the round, and with
  // one round to win the match.
  const fs::path maps = scratch.gameDir() / "map";
  fs::remove_all(maps);
  fs::create_directories(maps);
  ASSERT_TRUE(fs::copy_file(fs::path(BV_TESTMAPS_DIR) / "solo.map", maps / "solo.map"));

  for (const Mode& m : {Mode{640, 480}, Mode{1024, 768}, Mode{1920, 1080}}) {
    const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
    SCOPED_TRACE(size);
    {
      bv::Settings s;
      s.menuWidth = s.gameWidth = m.width;
      s.menuHeight = s.gameHeight = m.height;
      s.menuDepth = s.gameDepth = 32;
      s.musicInMenus = 0;
      s.roundsToWin = 1;
      s.selectedMaps = {"solo"};
      ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
    }
    e2e::Game run(x, scratch);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.waitForWindow(), 0u) << run.stderrText();
    auto shownAt = [&](const Placed& p) {
      return [&, p](const e2e::Image& img) { return shown(img, m, p) > 0.9; };
    };

    ASSERT_TRUE(pageOf(run, "menu_" + size, shownAt(kEmblem)).valid());

    ASSERT_TRUE(clickOn(run, m, 844, 384));  // Options
    ASSERT_TRUE(pageOf(run, "options_" + size, shownAt(kOptionsTitle)).valid());
    // The display-mode list open (drawn by the window over the page).
    ASSERT_TRUE(clickOn(run, m, 410, 450));
    std::this_thread::sleep_for(400ms);
    screen("options_dropdown_" + size);
    ASSERT_TRUE(clickOn(run, m, 700, 40));  // a press elsewhere closes it
    std::this_thread::sleep_for(300ms);
    screen("options_screen_" + size);

    ASSERT_TRUE(clickOn(run, m, 312 + 76, 696 + 26));  // Keys
    ASSERT_TRUE(pageOf(run, "keys_" + size, shownAt(kKeysTitle)).valid());
    ASSERT_TRUE(clickOn(run, m, 512, 696 + 26));  // Back to the options
    ASSERT_TRUE(pageOf(run, "options_again_" + size, shownAt(kOptionsTitle)).valid());
    ASSERT_TRUE(clickOn(run, m, 559 + 76, 696 + 26));  // Back to the menu
    ASSERT_TRUE(pageOf(run, "menu_again_" + size, shownAt(kEmblem)).valid());

    ASSERT_TRUE(clickOn(run, m, 512, 134));  // New game
    ASSERT_TRUE(pageOf(run, "pregame_" + size, shownAt(kPreGameTitle)).valid());
    screen("pregame_screen_" + size);
    ASSERT_TRUE(clickOn(run, m, 559 + 76, 696 + 26));  // Start
    ASSERT_TRUE(pageOf(run, "preview_" + size, shownAt(kPreviewBack)).valid());
    ASSERT_TRUE(clickOn(run, m, 559 + 76, 696 + 26));  // Start, after the countdown
    // The round (in the game's mode, which is never below 800 x 600): none
    // of the menu screens' pictures.
    ASSERT_TRUE(pageOf(run, "round_" + size, [&](const e2e::Image& img) {
                  return img.valid() && shown(img, m, kPreviewBack) < 0.5 &&
                         shown(img, m, kPreGameTitle) < 0.5 && shown(img, m, kEmblem) < 0.5;
                }).valid());
    // The lone player wins the round and with it the match.
    ASSERT_TRUE(pageOf(run, "victory_" + size, shownAt(kVictoryPicture), 40s).valid());
    screen("victory_screen_" + size);
    run.kill();
  }
}
