// A driving round end to end: the real program under a private X server. New
// game in the main menu leads through the pre-game screen (the saved play
// list holds the map) and the map preview to a round with two players on an
// open map; each
// player drives forward on its own keys (numeric keypad 8, E) for a while.
// From a screenshot before and one after, each view must have scrolled the
// way its tank drove: the picture moved along the tank's course, and the
// tank itself stands one dead-zone radius ahead of the view's centre.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <thread>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::findStrip;
using e2e::near;
using e2e::quantise565;
using e2e::tankStrip;
using e2e::ViewRect;
constexpr const ViewRect (&kViews)[2] = e2e::kTwoPlayerViews;
constexpr int kMargin = 50;  // a tenth of the smaller side (506 x 702)

// An open 100 x 100 map of grass with every tenth cell or so of another
// ground (a pattern no shift of the picture repeats) and the two players 40
// cells apart.
mapformat::MapData openMap() {
  mapformat::MapData map;
  map.cols = 100;
  map.rows = 100;
  map.timeLimitSeconds = 300;
  map.author = "e2e";
  std::uint32_t seed = 7;
  for (int row = 0; row < 100; ++row)
    for (int col = 0; col < 100; ++col) {
      seed = seed * 1103515245u + 12345u;
      const int r = int((seed >> 16) & 0x7FFF);
      const int id = r % 10 == 0 ? 160 + r / 10 % 28 : 100 + r % 4;
      map.records.push_back({static_cast<std::int16_t>(id), std::uint8_t(col), std::uint8_t(row)});
    }
  map.records.push_back({500, 30, 50});
  map.records.push_back({501, 70, 50});
  return map;
}

// Share of sampled view pixels of `after` at p that equal `before` at p + s
// (the world moved by -s under the view), leaving out the tanks' surroundings.
double matchShare(const e2e::Image& before, const e2e::Image& after, const ViewRect& v, int sx, int sy,
                  std::pair<int, int> tankA, std::pair<int, int> tankB, int grid = 7) {
  int n = 0, same = 0;
  for (int y = v.top + 4; y < v.bottom - 4; y += grid)
    for (int x = v.left + 4; x < v.right - 4; x += grid) {
      const int bx = x + sx, by = y + sy;
      if (bx < v.left + 2 || by < v.top + 2 || bx >= v.right - 2 || by >= v.bottom - 2) continue;
      auto nearTank = [](int px, int py, std::pair<int, int> t) {
        return px > t.first - 30 && px < t.first + 70 && py > t.second - 30 && py < t.second + 70;
      };
      if (nearTank(x, y, tankB) || nearTank(bx, by, tankA)) continue;
      ++n;
      same += near(after.at(x, y), before.at(bx, by), 2);
    }
  return n ? double(same) / n : 0.0;
}

bool sameViews(const e2e::Image& a, const e2e::Image& b) {
  if (!a.valid() || !b.valid()) return false;
  for (const ViewRect& v : kViews)
    for (int y = v.top; y < v.bottom; y += 3)
      for (int x = v.left; x < v.right; x += 3)
        if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

class RoundRun : public e2e::GameCase {
 protected:
  // Screenshots until two in a row show the same views (the cameras settled).
  e2e::Image settled() {
    e2e::Image last;
    e2e::Image shot = game.waitForPicture(20s, [&](const e2e::Image& now) {
      const bool same = sameViews(last, now);
      last = now;
      return same;
    });
    return shot;
  }
};

}  // namespace

TEST_F(RoundRun, EachViewScrollsTheWayItsPlayerDrove) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  ASSERT_TRUE(sheet.valid());
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/roam.map").string(), openMap(), error))
      << error;
  {
    Settings s;
    s.selectedMaps = {"roam"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  // The menu, the pre-game screen, the map preview, the round.
  ASSERT_TRUE(e2e::reachRound(game, e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp"))) << game.stderrText();
  const e2e::Image before = settled();
  ASSERT_TRUE(before.valid());
  EXPECT_TRUE(e2e::writeBmp(before, scratch.root() / "round_before.bmp"));

  const std::pair<int, int> startA[2] = {findStrip(before, kViews[0], tankStrip(sheet, 0)),
                                         findStrip(before, kViews[1], tankStrip(sheet, 1))};
  for (int v = 0; v < 2; ++v) ASSERT_GE(startA[v].first, 0) << "tank of player " << v << " not found";

  // Both drive forward at once (key set 1: numeric keypad 8, key set 2: E),
  // pressed and released by one xdotool run each so both hold equally long.
  // The server's key repeat off: the drive is one press and one release.
  // (With repeat on, the game sees the release of a held key late; see the
  // round notes.)
  ASSERT_EQ(e2e::runCommand({"xset", "r", "off"}, x.clientEnv(), 10s).exitCode, 0);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(x.xdotool({"keydown", "KP_8", "e"}).exitCode, 0);
  const auto t1 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1800ms);  // the length of the drive, not a wait for the program
  const auto t2 = std::chrono::steady_clock::now();
  ASSERT_EQ(x.xdotool({"keyup", "KP_8", "e"}).exitCode, 0);
  const auto t3 = std::chrono::steady_clock::now();
  const double heldMinMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
  const double heldMaxMs = std::chrono::duration<double, std::milli>(t3 - t0).count();
  const e2e::Image after = settled();
  ASSERT_TRUE(after.valid());
  EXPECT_TRUE(e2e::writeBmp(after, scratch.root() / "round_after.bmp"));

  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE("view " + std::to_string(v));
    const auto tankB = findStrip(after, kViews[v], tankStrip(sheet, v));
    ASSERT_GE(tankB.first, 0);
    // The tank ended one dead-zone radius from where the camera had it.
    const double tx = tankB.first - startA[v].first, ty = tankB.second - startA[v].second;
    const double t = std::hypot(tx, ty);
    EXPECT_NEAR(t, kMargin, 4.0);
    // The picture moved along about the same course (the camera's glide
    // rounds down on both axes, which turns its course a little): search the
    // shift within 30 degrees of it, coarsely, then finely around the best.
    const double ux = tx / t, uy = ty / t;
    double best = 0;
    int bestX = 0, bestY = 0;
    for (int sy = -400; sy <= 400; ++sy)
      for (int sx = -400; sx <= 400; ++sx) {
        const double len = std::hypot(sx, sy);
        if (len > 400 || (len > 0 && (sx * ux + sy * uy) / len < std::cos(30 * 3.14159265 / 180))) continue;
        const double share = matchShare(before, after, kViews[v], sx, sy, startA[v], tankB, 29);
        if (share > best) best = share, bestX = sx, bestY = sy;
      }
    const int coarseX = bestX, coarseY = bestY;
    best = 0;
    for (int sy = coarseY - 3; sy <= coarseY + 3; ++sy)
      for (int sx = coarseX - 3; sx <= coarseX + 3; ++sx) {
        const double share = matchShare(before, after, kViews[v], sx, sy, startA[v], tankB);
        if (share > best) best = share, bestX = sx, bestY = sy;
      }
    const int bestK = static_cast<int>(std::lround(std::hypot(bestX, bestY)));
    std::cerr << "held " << heldMinMs << ".." << heldMaxMs << " ms\n";
    std::cerr << "view " << v << ": tank moved (" << tx << ", " << ty << ") on screen, picture scrolled by ("
              << bestX << ", " << bestY << "), match " << best << "\n";
    EXPECT_GT(best, 0.97);
    // The tank's drive in the world is the scroll plus its move within the
    // view. It took the keys' hold time at the default top speed of 0.13
    // px/ms (a little less while the tank speeds up or the ground slows it),
    // and the view scrolled the same way (within 20 degrees).
    const double dx = bestX + tx, dy = bestY + ty;
    const double driven = std::hypot(dx, dy);
    EXPECT_GT(driven, 0.13 * heldMinMs * 0.7);
    EXPECT_LT(driven, 0.13 * heldMaxMs + 10);
    EXPECT_GT((bestX * dx + bestY * dy) / (std::hypot(bestX, bestY) * driven),
              std::cos(20 * 3.14159265 / 180));
    EXPECT_GT(bestK, 100);
    // And that is not just any picture: without the shift it does not match.
    EXPECT_LT(matchShare(before, after, kViews[v], 0, 0, startA[v], tankB), 0.5);
  }
  game.kill();
}

TEST_F(RoundRun, EscapeFreezesTheRoundBehindTheMenuAndEnterResumesIt) {
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/roam.map").string(), openMap(), error))
      << error;
  {
    Settings s;
    s.selectedMaps = {"roam"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_EQ(e2e::runCommand({"xset", "r", "off"}, x.clientEnv(), 10s).exitCode, 0);
  ASSERT_TRUE(e2e::reachRound(game, e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp"))) << game.stderrText();
  const e2e::Image before = settled();
  ASSERT_TRUE(before.valid());
  // Escape: the menu comes up over the frozen round (its emblem covers the
  // middle of the screen).
  ASSERT_TRUE(game.key("Escape"));
  const e2e::Image menu =
      game.waitForPicture(10s, [&](const e2e::Image& img) { return !sameViews(img, before); });
  ASSERT_TRUE(menu.valid());
  EXPECT_TRUE(e2e::writeBmp(menu, scratch.root() / "round_menu.bmp"));
  // Driving keys do nothing while the round is frozen.
  ASSERT_EQ(x.xdotool({"keydown", "KP_8", "e"}).exitCode, 0);
  std::this_thread::sleep_for(800ms);  // the length of the press, not a wait for the program
  ASSERT_EQ(x.xdotool({"keyup", "KP_8", "e"}).exitCode, 0);
  // Enter is Play: after its countdown the round is back, every cell drawn
  // again, exactly as it was left.
  ASSERT_TRUE(e2e::waitUntil(
      [&] {
        game.key("Return");
        return game.waitForPicture(2500ms, [&](const e2e::Image& img) { return sameViews(img, before); })
            .valid();
      },
      30s, 100ms))
      << game.stderrText();
  // And it goes on: player 1 drives again.
  ASSERT_EQ(x.xdotool({"keydown", "e"}).exitCode, 0);
  const e2e::Image moving =
      game.waitForPicture(10s, [&](const e2e::Image& img) { return !sameViews(img, before); });
  x.xdotool({"keyup", "e"});
  EXPECT_TRUE(moving.valid());
  game.kill();
}
