// The menus in every kind of display mode of the game's list (4:3, 5:4 and
// 16:9), end to end: with the menu mode set in the settings file, the main
// menu shows its emblem, its four buttons and its credits line whole, centred
// on the page; the Options, New game, the screens' own Back/Menu buttons and
// Quit each work by a click on the X screen, where the page is shown scaled
// to the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Region {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Pictures of the sheets and their places in the 1024 x 768 layout.
struct Placed {
  const char* name;
  bool menuSheet;  // else the game sheet
  Region image;
  double x, y;  // layout position of the picture's anchor
  // The top-left; the centre (the menu's buttons on their ellipse); the
  // bottom-right (the credits strip).
  enum Anchor { TopLeft, Centre, BottomRight } anchor = TopLeft;
};
const Placed kMenu[] = {
    {"emblem", false, {0, 2120, 360, 2380}, 332, 254},
    {"New game", false, {0, 1440, 200, 1570}, 512, 134, Placed::Centre},
    {"Help", false, {360, 2120, 560, 2250}, 180, 384, Placed::Centre},
    {"Quit", false, {400, 1440, 600, 1570}, 512, 634, Placed::Centre},
    {"Options", false, {400, 1570, 600, 1700}, 844, 384, Placed::Centre},
    {"credits", true, {0, 511, 308, 535}, 1014, 758, Placed::BottomRight},
};
const Placed kOptions[] = {
    {"options title", true, {610, 130, 767, 180}, 434, 15},
    {"options back", true, {0, 0, 153, 52}, 559, 696},
    {"options keys", true, {306, 0, 459, 52}, 312, 696},
};
const Placed kPreGame[] = {
    {"pre-game title", true, {0, 367, 350, 417}, 337, 15},
    {"pre-game menu", true, {459, 52, 612, 104}, 312, 696},
    {"pre-game start", true, {153, 52, 306, 104}, 559, 696},
};

// The layout on a page of W x H: scaled by min(W / 1024, H / 768), centred.
struct Frame {
  double s, left, top;
};
Frame frameFor(int w, int h) {
  const double s = std::min(w / 1024.0, h / 768.0);
  return {s, (w - 1024 * s) / 2, (h - 768 * s) / 2};
}

// Share of sample points of a placed picture that show the picture: each
// point of its scaled place on the page is compared with the sheet pixels
// around its source point.
double shownShare(const e2e::Image& page, const e2e::Image& sheet, const Placed& p, const Frame& f) {
  // The page rounds a layout position half up after the margin.
  auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
  int x0 = static_cast<int>(f.left) + round(p.x * f.s), y0 = static_cast<int>(f.top) + round(p.y * f.s);
  if (p.anchor == Placed::Centre) {
    x0 -= round(p.image.width() / 2.0 * f.s);
    y0 -= round(p.image.height() / 2.0 * f.s);
  } else if (p.anchor == Placed::BottomRight) {
    x0 -= round(p.image.width() * f.s);
    y0 -= round(p.image.height() * f.s);
  }
  // Its size is the picture's scaled and rounded; the stretch maps each page
  // pixel to source pixel offset * picture size / page size.
  const int w = round(p.image.width() * f.s), h = round(p.image.height() * f.s);
  auto source = [&sheet](int sx, int sy) {
    return sheet.at(std::clamp(sx, 0, sheet.width - 1), std::clamp(sy, 0, sheet.height - 1));
  };
  int counted = 0, same = 0;
  for (int dy = 2; dy < h - 2; dy += 3)
    for (int dx = 2; dx < w - 2; dx += 3) {
      const int x = x0 + dx, y = y0 + dy;
      const int sx = p.image.left + dx * p.image.width() / w;
      const int sy = p.image.top + dy * p.image.height() / h;
      if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
        ++counted;  // off the page: never shown
        continue;
      }
      // Only points inside the picture's opaque parts count: at the edge of a
      // transparent part the page rightly shows the background.
      bool opaque = true;
      for (int ny = -1; ny <= 1; ++ny)
        for (int nx = -1; nx <= 1; ++nx) opaque = opaque && !e2e::isKey565(source(sx + nx, sy + ny));
      if (!opaque) continue;
      ++counted;
      bool found = false;
      for (int ny = -1; ny <= 1 && !found; ++ny)
        for (int nx = -1; nx <= 1 && !found; ++nx)
          found = e2e::near(page.at(x, y), e2e::quantise565(source(sx + nx, sy + ny)));
      same += found;
    }
  return counted ? double(same) / counted : 0;
}

struct Mode {
  int width, height;
};

class ModesRun : public e2e::GameCase {
 protected:
  // Taps Print Screen until the game saves its visible page and `shown`
  // accepts it; the file is moved into the case's shots folder as `keepAs`.
  // `first`, when given, is tapped before, and again only every three
  // seconds: each Return on the preview starts its one-second countdown
  // anew, so tapping it with every snapshot would hold the round back.
  e2e::Image pageUntil(e2e::Game& g, const std::function<bool(const e2e::Image&)>& shown,
                       const std::string& keepAs, e2e::Millis limit = 20s, const std::string& first = "") {
    const fs::path shot = g.dir() / "snapshot1.bmp";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto nextFirst = std::chrono::steady_clock::now();
    e2e::Image last;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!first.empty() && std::chrono::steady_clock::now() >= nextFirst) {
        if (!g.key(first)) break;
        nextFirst = std::chrono::steady_clock::now() + 3s;
      }
      if (!g.key("Print")) break;
      if (!e2e::waitForFile(shot, 700ms, [](const fs::path& p) { return e2e::readBmp(p).valid(); })) continue;
      last = e2e::readBmp(shot);
      const bool accepted = shown(last);
      std::error_code ec;
      fs::create_directories(shotsDir(), ec);
      fs::rename(shot, shotsDir() / (keepAs + ".bmp"), ec);
      if (ec) fs::remove(shot, ec);
      if (accepted) return last;
    }
    ADD_FAILURE() << keepAs << ": never shown";
    return last;
  }
  static fs::path shotsDir() { return fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "modes"; }

  // A click at a layout point of a W x H page, on the X screen where the page
  // is shown scaled to the 1024 x 768 window with its aspect kept.
  bool clickLayout(e2e::Game& g, const Mode& m, double x, double y) {
    const Frame f = frameFor(m.width, m.height);
    const double px = f.left + x * f.s, py = f.top + y * f.s;
    const double t = std::min(1024.0 / m.width, 768.0 / m.height);
    const double ox = (1024 - m.width * t) / 2, oy = (768 - m.height * t) / 2;
    return g.click(static_cast<int>(ox + px * t), static_cast<int>(oy + py * t));
  }
  bool allShown(const e2e::Image& page, const Mode& m, std::initializer_list<Placed> pictures, double least,
                bool report) {
    const Frame f = frameFor(m.width, m.height);
    bool all = page.valid() && page.width == m.width && page.height == m.height;
    for (const Placed& p : pictures) {
      const bool sized = page.valid() && page.width == m.width && page.height == m.height;
      const double share = sized ? shownShare(page, p.menuSheet ? menuSheet : gameSheet, p, f) : 0;
      if (share < least) {
        all = false;
        if (report) ADD_FAILURE() << p.name << " shows " << share * 100 << "% of its picture";
      }
    }
    return all;
  }

  e2e::Image gameSheet, menuSheet;
};

}  // namespace

TEST_F(ModesRun, EveryMenuButtonIsShownWholeAndWorksInEveryKindOfMode) {
  gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(gameSheet.valid() && menuSheet.valid());
  const Mode modes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1280, 720}, {1920, 1080}};
  for (const Mode& m : modes) {
    const std::string name = std::to_string(m.width) + "x" + std::to_string(m.height);
    SCOPED_TRACE(name);
    {
      bv::Settings s;
      s.menuWidth = s.gameWidth = m.width;
      s.menuHeight = s.gameHeight = m.height;
      s.menuDepth = s.gameDepth = 16;
      s.musicInMenus = 0;
      s.selectedMaps = {"duel"};
      ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
    }
    e2e::Game g(x, scratch);
    ASSERT_TRUE(g.start());
    ASSERT_NE(g.waitForWindow(), 0u) << g.stderrText();

    // The main menu: emblem, New game, Help, Quit, Options and the credits
    // strip, each whole at its scaled place.
    const std::initializer_list<Placed> menu{kMenu[0], kMenu[1], kMenu[2], kMenu[3], kMenu[4], kMenu[5]};
    e2e::Image page = pageUntil(
        g, [&](const e2e::Image& p) { return allShown(p, m, menu, 0.95, false); }, "menu_" + name);
    ASSERT_TRUE(allShown(page, m, menu, 0.95, true)) << g.stderrText();

    // Options, and its Back button.
    ASSERT_TRUE(clickLayout(g, m, 844, 384));
    const std::initializer_list<Placed> options{kOptions[0], kOptions[1], kOptions[2]};
    page = pageUntil(
        g, [&](const e2e::Image& p) { return allShown(p, m, options, 0.9, false); }, "options_" + name);
    ASSERT_TRUE(allShown(page, m, options, 0.9, true));
    // The X screen as well: the text fields, lists and bars are drawn over
    // the page by the window, not on it.
    e2e::writeBmp(x.screenshot(), shotsDir() / ("options_screen_" + name + ".bmp"));
    ASSERT_TRUE(clickLayout(g, m, 559 + 76, 696 + 26));
    page = pageUntil(
        g, [&](const e2e::Image& p) { return allShown(p, m, menu, 0.95, false); }, "menu_again_" + name);

    // New game, and the pre-game screen's Menu button.
    ASSERT_TRUE(clickLayout(g, m, 512, 134));
    const std::initializer_list<Placed> preGame{kPreGame[0], kPreGame[1], kPreGame[2]};
    page = pageUntil(
        g, [&](const e2e::Image& p) { return allShown(p, m, preGame, 0.9, false); }, "pregame_" + name);
    ASSERT_TRUE(allShown(page, m, preGame, 0.9, true));
    ASSERT_TRUE(clickLayout(g, m, 312 + 76, 696 + 26));
    page = pageUntil(
        g, [&](const e2e::Image& p) { return allShown(p, m, menu, 0.95, false); }, "menu_last_" + name);

    // Quit ends the program in order.
    ASSERT_TRUE(clickLayout(g, m, 512, 634));
    int exitCode = -1;
    ASSERT_TRUE(g.waitForExit(20s, exitCode)) << g.stderrText();
    EXPECT_EQ(exitCode, 0);
  }
}

TEST_F(ModesRun, APausedRoundFillsTheMenuPageAndResumesWithNoMenuPixelsLeft) {
  gameSheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(gameSheet.valid() && menuSheet.valid());
  struct Pair {
    Mode game, menu;
  };
  for (const Pair& pair : {Pair{{1280, 720}, {1024, 768}}, Pair{{1024, 768}, {1024, 768}}}) {
    const Mode &gm = pair.game, &mm = pair.menu;
    const std::string name = std::to_string(gm.width) + "x" + std::to_string(gm.height) + "_under_" +
                             std::to_string(mm.width) + "x" + std::to_string(mm.height);
    SCOPED_TRACE(name);
    {
      bv::Settings s;
      s.gameWidth = gm.width;
      s.gameHeight = gm.height;
      s.menuWidth = mm.width;
      s.menuHeight = mm.height;
      s.menuDepth = s.gameDepth = 16;
      s.musicInMenus = 0;
      s.selectedMaps = {"duel"};
      s.viewOptions[0] = 0;  // two views side by side all the time, never merged
      ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
    }
    e2e::Game g(x, scratch);
    ASSERT_TRUE(g.start());
    ASSERT_NE(g.waitForWindow(), 0u) << g.stderrText();
    // Return through the menu, the pre-game screen and the preview (all in
    // the 1024 x 768 menu mode, so the X screen is the page).
    auto next = [&](const std::function<bool(const e2e::Image&)>& shown) {
      return e2e::waitUntil(
          [&] {
            g.key("Return");
            return g.waitForPicture(1500ms, shown).valid();
          },
          30s, 100ms);
    };
    ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet); }));
    ASSERT_TRUE(next([&](const e2e::Image& i) { return e2e::previewShown(i, menuSheet); }));
    // The round at its own mode: the time bar's white along the bottom.
    const int W = gm.width, H = gm.height;
    auto timeBar = [](const e2e::Image& p, int y) {
      return e2e::near(p.at(p.width / 10, y), {250, 250, 250}, 12);
    };
    e2e::Image page = pageUntil(
        g,
        [&](const e2e::Image& p) { return p.valid() && p.width == W && p.height == H && timeBar(p, H - 5); },
        "round_" + name, 40s, "Return");
    ASSERT_TRUE(page.valid() && page.width == W);

    // Paused: the menu page holds the whole round stretched over it, player
    // 2's colour square (blue, on his panel at the round's (W/2 + 13, H - 47))
    // and the time bar at their scaled places, the emblem over it.
    ASSERT_TRUE(g.key("Escape"));
    const int sqX = (W / 2 + 13) * mm.width / W, sqY = (H - 47) * mm.height / H;
    page = pageUntil(
        g,
        [&](const e2e::Image& p) {
          return p.valid() && p.width == mm.width && p.height == mm.height &&
                 e2e::near(p.at(sqX, sqY), {0, 0, 248}) && timeBar(p, (H - 5) * mm.height / H) &&
                 shownShare(p, gameSheet, kMenu[0], frameFor(mm.width, mm.height)) > 0.9;
        },
        "paused_" + name);
    ASSERT_TRUE(page.valid() && page.width == mm.width);

    // Play (the top one of five buttons), a second's countdown, the round
    // again: the gap between the two views' frames is black, as the round
    // drew it, with nothing of the menu's emblem or buttons left in it.
    ASSERT_TRUE(clickLayout(g, mm, 512, 134));
    auto dividerBlack = [&](const e2e::Image& p) {
      for (int y = 0; y < H - 60; ++y)
        for (int dx : {-1, 0})
          if (!(p.at(W / 2 + dx, y) == e2e::Rgb{0, 0, 0})) return false;
      return true;
    };
    page = pageUntil(
        g,
        [&](const e2e::Image& p) {
          return p.valid() && p.width == W && p.height == H && timeBar(p, H - 5) && dividerBlack(p);
        },
        "resumed_" + name);
    ASSERT_TRUE(page.valid() && page.width == W);
    g.kill();
  }
}
