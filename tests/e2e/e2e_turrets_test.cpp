// Turrets end to end: the real program under a private X server plays a round
// on the shipped map "fortress", with the two players' start points moved
// within reach of its guns (the shipped starts lie in the corners, out of every
// turret's range, and the players do not drive here). A heavy cannon turret
// must turn until its barrel points at player 1's tank, a gunship-style turret
// until it points at player 2's, and both tanks must lose health to the fire.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"
#include "world/game_object.h"
#include "world/sprite.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::findStrip;
using e2e::healthBarWidth;
using e2e::near;
using e2e::quantise565;
using e2e::tankStrip;

constexpr const e2e::ViewRect (&kViews)[2] = e2e::kTwoPlayerViews;

// Where the turrets stand on the map and where the players are put.
struct Gun {
  int col, row;        // map cell of the turret record
  int hotX, hotY;      // its hot spot inside the cell
  int sheetX, sheetY;  // frame 0 on the game sheet
  int size, frames;
};
constexpr Gun kCannon{52,  18,   19, 19,
                      160, 1960, 40, 64};                // heavy cannon turret (701) in the fort's north-east
constexpr Gun kSmall{44, 46, 14, 14, 5, 1005, 30, 32};   // small turret (702) at the south gate
constexpr int kStartCells[2][2] = {{48, 21}, {49, 43}};  // players 1 and 2
constexpr int kTankHotX = 19, kTankHotY = 27;

// The frame of a turret strip that best matches the screen with the frame's
// hot spot at (sx, sy) (searched two pixels around), and the share of its
// opaque pixels that matched.
std::pair<int, double> bestFrame(const e2e::Image& shot, const e2e::Image& sheet, const Gun& g, int sx,
                                 int sy) {
  int best = -1;
  double bestShare = 0;
  for (int n = 0; n < g.frames; ++n) {
    const SheetPos f = SheetFrame(g.sheetX, g.sheetY, g.sheetX + g.size, g.sheetY + g.size, n);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int opaque = 0, same = 0;
        for (int y = 0; y < g.size; ++y)
          for (int x = 0; x < g.size; ++x) {
            const e2e::Rgb s = sheet.at(f.x + x, f.y + y);
            if (e2e::isKey565(s)) continue;
            const int px = sx - g.hotX + x + dx, py = sy - g.hotY + y + dy;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
            ++opaque;
            same += near(shot.at(px, py), quantise565(s));
          }
        const double share = opaque ? double(same) / opaque : 0;
        if (share > bestShare) bestShare = share, best = n;
      }
  }
  return {best, bestShare};
}

// The frame a turret shows when its barrel points from (x, y) at (tx, ty).
int frameTowards(int x, int y, int tx, int ty, int frames) {
  const double facing = Bearing(tx - x, ty - y);
  double e = 3.14159265 / 2 - facing;
  if (e < 0) e += 2 * 3.14159265;
  const double s = 2 * 3.14159265 / frames;
  const int f = int((e + s / 2) / s);
  return f > frames - 1 ? 0 : f;
}
int frameGap(int a, int b, int frames) {
  const int d = std::abs(a - b) % frames;
  return std::min(d, frames - d);
}

class TurretRound : public e2e::GameCase {};

}  // namespace

TEST_F(TurretRound, TurretsTurnTowardsThePlayersAndFireAtThem) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  ASSERT_TRUE(sheet.valid());
  // The shipped fortress with the two start points moved near the guns.
  const std::string mapPath = (scratch.gameDir() / "map/fortress.map").string();
  mapformat::MapData map;
  std::string error;
  ASSERT_TRUE(mapformat::readMapFile(mapPath, map, error)) << error;
  int moved = 0;
  for (mapformat::MapRecord& r : map.records)
    if (r.typeId == 500 || r.typeId == 501) {
      r.col = std::uint8_t(kStartCells[r.typeId - 500][0]);
      r.row = std::uint8_t(kStartCells[r.typeId - 500][1]);
      ++moved;
    }
  ASSERT_EQ(moved, 2);
  int guns = 0;
  for (const mapformat::MapRecord& r : map.records)
    guns += (r.typeId == 701 && r.col == kCannon.col && r.row == kCannon.row) ||
            (r.typeId == 702 && r.col == kSmall.col && r.row == kSmall.row);
  ASSERT_EQ(guns, 2) << "the fortress has its cannon and small turret where this test looks";
  ASSERT_TRUE(mapformat::writeMapFile(mapPath, map, error)) << error;
  {
    Settings s;
    s.selectedMaps = {"fortress"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();

  // Each tank by its strip at full health: that gives each view's camera.
  const e2e::Image first = game.waitForPicture(20s, [&](const e2e::Image& img) {
    return findStrip(img, kViews[0], tankStrip(sheet, 0)).first >= 0 &&
           findStrip(img, kViews[1], tankStrip(sheet, 1)).first >= 0;
  });
  ASSERT_TRUE(first.valid()) << "both tanks at full health on screen";
  EXPECT_TRUE(e2e::writeBmp(first, scratch.root() / "turrets_start.bmp"));
  struct Watch {
    const Gun& gun;
    int player;
    int screenX, screenY;  // the turret's hot spot on screen
    int wanted;            // the frame pointing at the tank
  };
  std::vector<Watch> watches;
  for (int p = 0; p < 2; ++p) {
    const Gun& g = p == 0 ? kCannon : kSmall;
    const auto strip = findStrip(first, kViews[p], tankStrip(sheet, p));
    const int tankX = kStartCells[p][0] * 20 + kTankHotX, tankY = kStartCells[p][1] * 20 + kTankHotY;
    const int gunX = g.col * 20 + g.hotX, gunY = g.row * 20 + g.hotY;
    // The strip's top-left is the tank image's top-left.
    const int offX = tankX - kTankHotX - strip.first, offY = tankY - kTankHotY - strip.second;
    watches.push_back({g, p, gunX - offX, gunY - offY, frameTowards(gunX, gunY, tankX, tankY, g.frames)});
  }
  int startFrame[2];
  for (const Watch& w : watches) {
    const auto [f, share] = bestFrame(first, sheet, w.gun, w.screenX, w.screenY);
    std::cerr << "player " << w.player + 1 << ": turret shows frame " << f << " (match " << share
              << "), the tank is at frame " << w.wanted << "\n";
    EXPECT_GT(share, 0.8) << "the turret is where the map puts it";
    startFrame[w.player] = f;
  }

  // Both turrets come round to their tanks.
  e2e::Image aimedShot;
  int aimedFrame[2] = {-1, -1};
  const bool aimed = e2e::waitUntil(
      [&] {
        const e2e::Image shot = x.screenshot();
        if (!shot.valid()) return false;
        for (const Watch& w : watches) {
          const auto [f, share] = bestFrame(shot, sheet, w.gun, w.screenX, w.screenY);
          if (share < 0.8 || frameGap(f, w.wanted, w.gun.frames) > 1) return false;
          aimedFrame[w.player] = f;
        }
        aimedShot = shot;
        return true;
      },
      20s, 200ms);
  EXPECT_TRUE(aimed) << "both turrets point at their tanks";
  if (aimedShot.valid()) {
    EXPECT_TRUE(e2e::writeBmp(aimedShot, scratch.root() / "turrets_aimed.bmp"));
  }
  for (int p = 0; p < 2; ++p)
    std::cerr << "player " << p + 1 << ": turret turned from frame " << startFrame[p] << " to "
              << aimedFrame[p] << " (towards the tank: " << watches[std::size_t(p)].wanted << ")\n";

  // And they fire: both tanks lose health.
  const int fullWidth[2] = {healthBarWidth(first, sheet, 0), healthBarWidth(first, sheet, 1)};
  EXPECT_EQ(fullWidth[0], 64);
  EXPECT_EQ(fullWidth[1], 64);
  e2e::Image hitShot;
  const bool hit = e2e::waitUntil(
      [&] {
        const e2e::Image shot = x.screenshot();
        if (!shot.valid()) return false;
        if (healthBarWidth(shot, sheet, 0) >= 64 || healthBarWidth(shot, sheet, 1) >= 64) return false;
        hitShot = shot;
        return true;
      },
      30s, 200ms);
  EXPECT_TRUE(hit) << "both players were hit";
  if (hitShot.valid()) {
    EXPECT_TRUE(e2e::writeBmp(hitShot, scratch.root() / "turrets_hit.bmp"));
    std::cerr << "health bars: " << healthBarWidth(hitShot, sheet, 0) << " and "
              << healthBarWidth(hitShot, sheet, 1) << " of 64\n";
  }
  game.kill();
}
