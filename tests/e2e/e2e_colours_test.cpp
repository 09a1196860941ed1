// What a player sees of a round, end to end under a private X server:
// - four players on three grounds (grass, sand, mud), one round each: every
//   view's tank is found by its player's hue where the tank's health strip
//   stands, and a shell fired on each ground is found by its picture;
// - a round that runs out of time: the views warn of the air strikes, the
//   time bar flashes red and yellow, and the round ends under a banner.
// The screenshots are kept in build/e2e-shots/colours/ to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::near;
using e2e::quantise565;
using e2e::ViewRect;

// The four-player layout on 1024 x 768: the view of player k.
constexpr ViewRect kFourViews[4] = {
    {3, 382, 509, 705}, {515, 382, 1021, 705}, {3, 53, 509, 376}, {515, 53, 1021, 376}};
// Player hues (degrees): red, blue, yellow, green.
constexpr double kHues[4] = {2, 223, 50, 125};
// The players' colours for names on the dark screens.
constexpr e2e::Rgb kTextColours[4] = {{255, 70, 60}, {90, 150, 255}, {255, 230, 40}, {60, 230, 60}};

// A map of one ground: `ground` ids (the family's whole tiles) at random, the
// players 30 cells apart so that no view shows another's tank.
mapformat::MapData groundMap(std::vector<int> ground, int players, int timeLimitSeconds) {
  mapformat::MapData map;
  map.cols = 60;
  map.rows = 60;
  map.timeLimitSeconds = timeLimitSeconds;
  map.author = "e2e";
  std::uint32_t seed = 11;
  for (int row = 0; row < 60; ++row)
    for (int col = 0; col < 60; ++col) {
      seed = seed * 1103515245u + 12345u;
      const int id = ground[((seed >> 16) & 0x7FFF) % ground.size()];
      map.records.push_back({static_cast<std::int16_t>(id), std::uint8_t(col), std::uint8_t(row)});
    }
  const std::pair<int, int> starts[4] = {{15, 45}, {45, 45}, {15, 15}, {45, 15}};
  for (int k = 0; k < players; ++k)
    map.records.push_back(
        {static_cast<std::int16_t>(500 + k), std::uint8_t(starts[k].first), std::uint8_t(starts[k].second)});
  return map;
}

bool inHue(e2e::Rgb c, double hue) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (mx < 0.3 || d / mx < 0.6) return false;
  double h = mx == r   ? 60 * std::fmod((g - b) / d + 6, 6)
             : mx == g ? 60 * ((b - r) / d + 2)
                       : 60 * ((r - g) / d + 4);
  const double dh = std::fabs(h - hue);
  return std::min(dh, 360 - dh) <= 15;
}

// The 40 x 40 square of the view holding most pixels of the hue: its centre
// and count.
struct Found {
  int x = -1, y = -1, count = 0;
};
// Pixels of the 40 x 4 rectangle at `skip` (a tank's health strip, whose bar
// is green at full health) are left out.
Found densestHue(const e2e::Image& shot, const ViewRect& v, double hue,
                 std::pair<int, int> skip = {-100, -100}) {
  const int w = v.right - v.left, h = v.bottom - v.top;
  std::vector<int> sum(std::size_t(w + 1) * (h + 1), 0);
  auto at = [&](int x, int y) -> int& { return sum[std::size_t(y) * (w + 1) + x]; };
  auto counted = [&](int sx, int sy) {
    if (sx >= skip.first && sx < skip.first + 40 && sy >= skip.second && sy < skip.second + 4) return false;
    return inHue(shot.at(sx, sy), hue);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + counted(v.left + x, v.top + y);
  Found best;
  for (int y = 0; y + 40 <= h; ++y)
    for (int x = 0; x + 40 <= w; ++x) {
      const int n = at(x + 40, y + 40) - at(x, y + 40) - at(x + 40, y) + at(x, y);
      if (n > best.count) best = {v.left + x + 20, v.top + y + 20, n};
    }
  return best;
}

// Pixels of the hue within the rectangle.
int hueCount(const e2e::Image& shot, int left, int top, int right, int bottom, double hue) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, shot.width); ++x) n += inHue(shot.at(x, y), hue);
  return n;
}

// Where the shell's picture (the sheet's 6 x 6 at (262, 1402)) stands in the
// view, or (-1, -1).
std::pair<int, int> findShell(const e2e::Image& shot, const ViewRect& v, const e2e::Image& sheet) {
  for (int y = v.top; y + 6 <= v.bottom; ++y)
    for (int x = v.left; x + 6 <= v.right; ++x) {
      bool all = true;
      for (int k = 0; k < 36 && all; ++k) {
        const e2e::Rgb s = sheet.at(262 + k % 6, 1402 + k / 6);
        if (e2e::isKey565(quantise565(s))) continue;
        all = near(shot.at(x + k % 6, y + k / 6), quantise565(s));
      }
      if (all) return {x, y};
    }
  return {-1, -1};
}

int countNear(const e2e::Image& shot, int left, int top, int right, int bottom, e2e::Rgb c, int tol = 12) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += near(shot.at(x, y), quantise565(c), tol);
  return n;
}

class RoundLooks : public e2e::GameCase {
 protected:
  void SetUp() override {
    e2e::GameCase::SetUp();
    sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
    menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
    ASSERT_TRUE(sheet.valid());
    ASSERT_TRUE(menuSheet.valid());
  }
  // Kept beside the build's game folder, to be looked at by hand.
  void Save(const e2e::Image& img, const std::string& name) {
    const fs::path dir = fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "colours";
    fs::create_directories(dir);
    EXPECT_TRUE(e2e::writeBmp(img, dir / name));
    std::cerr << "screenshot: " << (dir / name) << "\n";
  }
  // Return until `shown` accepts the screen.
  bool ReturnUntil(const std::function<bool(const e2e::Image&)>& shown) {
    return e2e::waitUntil(
        [&] {
          game.key("Return");
          return game.waitForPicture(1500ms, shown).valid();
        },
        30s, 100ms);
  }
  e2e::Image sheet, menuSheet;
};

}  // namespace

TEST_F(RoundLooks, FourTanksShowTheirPlayersColoursAndShellsShowOnEveryGround) {
  struct Ground {
    const char* name;
    std::vector<int> ids;
  };
  const Ground grounds[] = {{"grass", {100, 101, 102, 103}}, {"sand", {188, 189}}, {"mud", {216, 217}}};
  std::string error;
  for (const Ground& g : grounds)
    ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map" / (std::string(g.name) + ".map")).string(),
                                        groundMap(g.ids, 4, 300), error))
        << error;
  {
    Settings s;
    s.selectedMaps = {"grass", "sand", "mud"};
    for (int k = 0; k < 4; ++k) s.playerSetups[k].active = 1;
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.roundsToWin = 5;
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(ReturnUntil([&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet); }));
  ASSERT_EQ(e2e::runCommand({"xset", "r", "off"}, x.clientEnv(), 10s).exitCode, 0);
  for (const Ground& g : grounds) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(ReturnUntil([&](const e2e::Image& i) { return e2e::previewShown(i, menuSheet); }));
    // The preview labels each start with the player's name in his colour.
    const e2e::Image preview =
        game.waitForPicture(5s, [&](const e2e::Image& i) { return e2e::previewShown(i, menuSheet); });
    ASSERT_TRUE(preview.valid());
    Save(preview, std::string(g.name) + "_preview.bmp");
    for (int k = 0; k < 4; ++k)
      EXPECT_GT(countNear(preview, 0, 0, 1024, 768, kTextColours[k]), 20) << "name of player " << k + 1;
    ASSERT_TRUE(ReturnUntil(e2e::roundShown));
    // The first picture in which every tank is found by its strip.
    std::pair<int, int> strips[4];
    const e2e::Image shot = game.waitForPicture(15s, [&](const e2e::Image& now) {
      for (int k = 0; k < 4; ++k) {
        strips[k] = e2e::findStrip(now, kFourViews[k], e2e::tankStrip(sheet, k));
        if (strips[k].first < 0) return false;
      }
      return true;
    });
    ASSERT_TRUE(shot.valid()) << "not every tank's strip found";
    Save(shot, std::string(g.name) + "_tanks.bmp");
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("player " + std::to_string(k + 1));
      // The tank's middle: its image is 40 x 48 from the strip, the hull drawn in its lower 40 rows.
      const int cx = strips[k].first + 20, cy = strips[k].second + 28;
      const Found f = densestHue(shot, kFourViews[k], kHues[k]);
      std::cerr << g.name << " player " << k + 1 << ": tank at (" << cx << ", " << cy << "), hue found at ("
                << f.x << ", " << f.y << ") with " << f.count << " pixels\n";
      EXPECT_GE(f.count, 200);
      // Within the tank's 40 x 40 hull image (its turret may point anywhere).
      EXPECT_LE(std::abs(f.x - cx), 14);
      EXPECT_LE(std::abs(f.y - cy), 14);
      // The colour is the tank's own, not only the strip over it.
      EXPECT_GE(hueCount(shot, cx - 20, strips[k].second + 8, cx + 20, strips[k].second + 48, kHues[k]), 150);
      // The other players' colours make no such patch in this view.
      for (int o = 0; o < 4; ++o)
        if (o != k) {
          EXPECT_LT(densestHue(shot, kFourViews[k], kHues[o], strips[k]).count, 40)
              << "hue of player " << o + 1;
        }
    }
    // Player 1 fires (key set 1: Return) until a shell shows in his view.
    ASSERT_EQ(x.xdotool({"keydown", "Return"}).exitCode, 0);
    std::pair<int, int> shell{-1, -1};
    const e2e::Image fired = game.waitForPicture(10s, [&](const e2e::Image& now) {
      shell = findShell(now, kFourViews[0], sheet);
      return shell.first >= 0;
    });
    ASSERT_EQ(x.xdotool({"keyup", "Return"}).exitCode, 0);
    ASSERT_TRUE(fired.valid()) << "no shell seen on " << g.name;
    std::cerr << g.name << ": shell at (" << shell.first << ", " << shell.second << ")\n";
    Save(fired, std::string(g.name) + "_shell.bmp");
    // F7 ends the round (everyone's health to 0); the match screen follows.
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
          game.key("F7");
          return game
              .waitForPicture(12s, [&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet); })
              .valid();
        },
        40s, 100ms));
  }
  game.kill();
}

TEST_F(RoundLooks, ARoundRunningOutOfTimeWarnsFlashesAndEndsUnderABanner) {
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/short.map").string(),
                                      groundMap({100, 101, 102, 103}, 2, 20), error))
      << error;
  {
    Settings s;
    s.selectedMaps = {"short"};
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();
  // Two views side by side (3, 3)-(509, 705) and (515, 3)-(1021, 705).
  const e2e::Rgb plate{24, 12, 6}, warning{255, 70, 40};
  bool warned = false, red = false, yellow = false;
  const e2e::Image banner = game.waitForPicture(70s, [&](const e2e::Image& now) {
    // A warning plate with its red text at the top of either view.
    if (!warned && countNear(now, 3, 3, 1021, 80, warning) > 30 &&
        countNear(now, 3, 3, 1021, 80, plate) > 300) {
      warned = true;
      Save(now, "timeout_warning.bmp");
    }
    // The bar's first pixels, once the time is short.
    if (!red && near(now.at(6, 763), quantise565({250, 0, 0}), 12)) {
      red = true;
      Save(now, "timeout_red.bmp");
    }
    if (!yellow && near(now.at(6, 763), quantise565({255, 220, 40}), 12)) {
      yellow = true;
      Save(now, "timeout_yellow.bmp");
    }
    // The banner: a plate across the middle of the views with text in it.
    if (countNear(now, 3, 330, 1021, 380, plate) < 20000) return false;
    // Amber for a draw, else the survivor's text colour (player 1 red, player 2 blue).
    int text = 0;
    for (const e2e::Rgb c : {e2e::Rgb{255, 200, 80}, e2e::Rgb{255, 70, 60}, e2e::Rgb{90, 150, 255}})
      text += countNear(now, 3, 330, 1021, 380, c);
    return text > 100;
  });
  EXPECT_TRUE(warned);
  EXPECT_TRUE(red);
  EXPECT_TRUE(yellow);
  ASSERT_TRUE(banner.valid()) << "no banner";
  Save(banner, "timeout_banner.bmp");
  // And then the match screen: the names in the players' colours, the round
  // just played framed in its winner's colour (amber for a draw).
  // The play list (50, 348)-(550, 600): a row framed by a line of 400 pixels
  // or more in amber, player 1's or player 2's colour.
  auto framedRow = [](const e2e::Image& i) {
    for (int y = 348; y < 600; ++y)
      for (const e2e::Rgb c : {e2e::Rgb{255, 200, 80}, kTextColours[0], kTextColours[1]})
        if (countNear(i, 50, y, 550, y + 1, c) >= 400) return true;
    return false;
  };
  const e2e::Image match = game.waitForPicture(
      20s, [&](const e2e::Image& i) { return e2e::preGameShown(i, menuSheet) && framedRow(i); });
  ASSERT_TRUE(match.valid()) << "no match screen with the round just played framed";
  Save(match, "timeout_match.bmp");
  for (int k = 0; k < 2; ++k)
    EXPECT_GT(countNear(match, 0, 0, 1024, 768, kTextColours[k]), 50) << "name of player " << k + 1;
  game.kill();
}
