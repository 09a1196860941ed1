// Ground tiles: eight families of 20x20 opaque tiles. Every family but grass
// is a transition set of 14 shapes x 2 variants over the grass base; the
// textures repeat every 20 pixels and the boundary profiles are functions of
// the coordinate along the edge that are flat at tile corners, so tiles that
// meet join without a seam. Also the eight mine pictures, one per family.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

enum Family { kGrass, kDirt, kWater, kRoad, kSand, kMud, kRock, kGravel, kFamilies };

// Wobble of a boundary along the edge coordinate; zero near both tile ends so
// that boundaries of neighbouring tiles meet at the same row or column.
constexpr int kWobbleA[20] = {0, 0, 0, 1, 1, 1, 0, 0, -1, -1, -1, 0, 0, 1, 1, 0, 0, -1, 0, 0};
constexpr int kWobbleB[20] = {0, 0, 0, -1, -1, 0, 0, 1, 1, 1, 0, 0, -1, -1, 0, 0, 1, 1, 0, 0};

// Does the family texture cover pixel (x, y) of transition shape `pair`?
bool covered(int pair, int x, int y) {
  if (x < 0) x = 0;
  if (x > 19) x = 19;
  if (y < 0) y = 0;
  if (y > 19) y = 19;
  const bool belowTop = y >= 6 + kWobbleA[x];
  const bool aboveBottom = y < 14 + kWobbleB[x];
  const bool leftOfRight = x < 14 + kWobbleB[y];
  const bool rightOfLeft = x >= 6 + kWobbleA[y];
  // Rounded outer corners: cut pixels beyond a radius from the inner corner point.
  auto outsideCorner = [&](double cx, double cy, bool inX, bool inY) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    if (!inX || !inY) return false;
    return dx * dx + dy * dy > 9.0;
  };
  switch (pair) {
    case 0:
    case 1:
      return true;
    case 2:
      return belowTop;
    case 3:
      return belowTop && leftOfRight && !outsideCorner(11, 9, x >= 11, y < 9);
    case 4:
      return leftOfRight;
    case 5:
      return leftOfRight && aboveBottom && !outsideCorner(11, 11, x >= 11, y >= 11);
    case 6:
      return aboveBottom;
    case 7:
      return rightOfLeft && aboveBottom && !outsideCorner(9, 11, x < 9, y >= 11);
    case 8:
      return rightOfLeft;
    case 9:
      return rightOfLeft && belowTop && !outsideCorner(9, 9, x < 9, y < 9);
    case 10:
      return !(!rightOfLeft && !aboveBottom);
    case 11:
      return !(!rightOfLeft && !belowTop);
    case 12:
      return !(!leftOfRight && !belowTop);
    case 13:
      return !(!leftOfRight && !aboveBottom);
  }
  return true;
}

double noise2(int x, int y, int seed) {
  return 0.6 * tiledNoise(x, y, 20, 20, 4, 4, seed) + 0.4 * tiledNoise(x, y, 20, 20, 10, 10, seed + 7);
}

Rgb grassColor(int x, int y) {
  const double n = 0.75 * tiledNoise(x, y, 20, 20, 4, 4, 11) + 0.25 * tiledNoise(x, y, 20, 20, 10, 10, 18);
  Rgb c = mix(rgb8(58, 96, 34), rgb8(92, 136, 50), n);
  const double h = hash01(x, y, 3);
  if (h > 0.95) c = lighten(c, 0.1);
  if (h < 0.08) c = darken(c, 0.18);
  return c;
}

Rgb familyColor(int f, int x, int y) {
  const double n = noise2(x, y, 20 + f);
  const double h = hash01(x, y, 40 + f);
  switch (f) {
    case kGrass:
      return grassColor(x, y);
    case kDirt: {
      Rgb c = mix(rgb8(100, 72, 42), rgb8(140, 108, 68), n);
      if (h > 0.9) c = lighten(c, 0.2);
      if (h < 0.08) c = darken(c, 0.25);
      return c;
    }
    case kWater: {
      const double ripple = std::sin(2 * M_PI * (x / 20.0 + 2 * y / 20.0) + 2.5 * n);
      Rgb c = mix(rgb8(30, 62, 120), rgb8(50, 95, 160), n);
      if (ripple > 0.82) c = lighten(c, 0.28);
      return c;
    }
    case kRoad: {
      Rgb c = mix(rgb8(66, 66, 72), rgb8(88, 88, 94), n);
      if (h > 0.9) c = lighten(c, 0.12);
      if (x % 10 == 0 || y % 10 == 0)
        c = darken(c, 0.35);  // slab joints
      else if (x % 10 == 1 || y % 10 == 1)
        c = lighten(c, 0.08);  // lit slab edge
      return c;
    }
    case kSand: {
      const double dune = std::sin(2 * M_PI * (x + 2 * y) / 20.0);
      Rgb c = mix(rgb8(176, 156, 98), rgb8(206, 186, 124), n);
      if (dune > 0.75) c = lighten(c, 0.12);
      if (dune < -0.85) c = darken(c, 0.08);
      return c;
    }
    case kMud: {
      Rgb c = mix(rgb8(58, 44, 28), rgb8(86, 66, 42), n);
      const double wet = tiledNoise(x, y, 20, 20, 5, 5, 77);
      if (wet > 0.62) c = mix(c, rgb8(50, 50, 46), 0.55);  // wet patches
      if (h < 0.1) c = darken(c, 0.25);
      return c;
    }
    case kRock: {
      // Bumpy stone: a repeating height field lit from the top left.
      auto height = [](int px, int py) {
        return 0.75 * tiledNoise(px, py, 20, 20, 2, 2, 91) + 0.25 * tiledNoise(px, py, 20, 20, 5, 5, 92);
      };
      const double slope = height(x - 1, y - 1) - height(x + 1, y + 1);
      Rgb c = mix(rgb8(104, 98, 92), rgb8(140, 134, 124), height(x, y));
      c = slope > 0 ? lighten(c, std::min(0.25, slope * 1.2)) : darken(c, std::min(0.3, -slope * 1.4));
      if (hash01(x, y, 93) > 0.93) c = darken(c, 0.2);  // grit
      return c;
    }
    case kGravel: {
      // Pebbles: nearest of jittered points on a repeating 4-px grid, each
      // stone shaded from the top left and rimmed where stones meet.
      double best = 1e9, second = 1e9, bestDx = 0, bestDy = 0;
      int bestId = 0;
      for (int gy = -1; gy <= 5; ++gy)
        for (int gx = -1; gx <= 5; ++gx) {
          const int cx = (gx + 5) % 5, cy = (gy + 5) % 5;
          const double fx = gx * 4 + 0.5 + 3 * hash01(cx, cy, 61), fy = gy * 4 + 0.5 + 3 * hash01(cx, cy, 62);
          const double dx = x + 0.5 - fx, dy = y + 0.5 - fy, d = dx * dx + dy * dy;
          if (d < best) {
            second = best;
            best = d, bestDx = dx, bestDy = dy, bestId = cy * 5 + cx;
          } else if (d < second) {
            second = d;
          }
        }
      Rgb c = mix(rgb8(118, 112, 102), rgb8(168, 160, 148), hash01(bestId, 0, 63));
      if (std::sqrt(second) - std::sqrt(best) < 0.7) return darken(c, 0.45);
      const double lit = -(bestDx + bestDy) * 0.08;
      return lit > 0 ? lighten(c, std::min(0.3, lit)) : darken(c, std::min(0.3, -lit));
    }
  }
  return {0.5, 0.5, 0.5};
}

// Small interior details that tell the two variants of a shape apart.
Rgb detail(int f, Rgb c, int dx, int dy) {
  const bool centre = dx == 0 && dy == 0;
  switch (f) {
    case kGrass:
      return centre ? rgb8(214, 200, 96) : darken(c, 0.15);  // small flower in a tuft
    case kDirt:
    case kGravel:
      return centre ? rgb8(170, 160, 150) : darken(c, 0.2);  // pebble
    case kWater:
      return lighten(c, centre ? 0.4 : 0.2);  // glint
    case kRoad:
      return darken(c, 0.3);  // pothole
    case kSand:
      return centre ? rgb8(225, 215, 180) : lighten(c, 0.1);  // shell
    case kMud:
      return mix(c, rgb8(50, 60, 70), 0.5);  // puddle
    case kRock:
      return centre ? darken(c, 0.3) : lighten(c, 0.1);  // chip
  }
  return c;
}

void drawTile(PixelAccess& px, int ox, int oy, int family, int pair, int variant) {
  Rgb tile[20][20];
  bool in[22][22];
  for (int y = -1; y <= 20; ++y)
    for (int x = -1; x <= 20; ++x) in[y + 1][x + 1] = covered(pair, x, y);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool here = in[y + 1][x + 1];
      Rgb c = here ? familyColor(family, x, y) : grassColor(x, y);
      const bool up = in[y][x + 1], down = in[y + 2][x + 1], left = in[y + 1][x], right = in[y + 1][x + 2];
      if (here && (!up || !down || !left || !right)) {
        if (family == kRock) {
          c = (!up || !left) ? lighten(c, 0.3) : darken(c, 0.4);
        } else if (family == kWater) {
          c = lighten(c, 0.3);  // foam line
        } else {
          c = darken(c, 0.22);
        }
      } else if (!here && (up || left || down || right)) {
        // Grass next to the family: rock casts a shadow down-right, water wets its bank.
        if (family == kRock && (up || left))
          c = darken(c, 0.35);
        else if (family == kWater)
          c = mix(c, rgb8(90, 80, 50), 0.5);
      }
      tile[y][x] = c;
    }
  // Variant details away from the edges and the boundaries.
  const int nDetails = family == kGrass ? variant % 2 : 2;  // plain grass variants stay calm
  for (int i = 0; i < nDetails; ++i) {
    const int cx = 4 + static_cast<int>(hash01(variant * 7 + i, pair, family + 101) * 12);
    const int cy = 4 + static_cast<int>(hash01(variant * 7 + i, pair, family + 202) * 12);
    bool ok = true;
    for (int dy = -2; dy <= 2 && ok; ++dy)
      for (int dx = -2; dx <= 2 && ok; ++dx) ok = in[cy + dy + 1][cx + dx + 1] || family == kGrass;
    if (!ok) continue;
    const int detailFamily = in[cy + 1][cx + 1] ? family : kGrass;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx == 0 || dy == 0) tile[cy + dy][cx + dx] = detail(detailFamily, tile[cy + dy][cx + dx], dx, dy);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) px.set(ox + x, oy + y, tile[y][x]);
}

void drawSet(PixelAccess& px, const char* regionName, int firstFrame, int family) {
  const RegionDef& r = region(regionName);
  for (int k = 0; k < 28; ++k) {
    const Point o = frameOrigin(r, firstFrame + k);
    drawTile(px, o.x, o.y, family, k / 2, k % 2);
  }
}

void drawMines(cairo_t* cr) {
  forEachFrame(cr, region("mine 1300"), [](cairo_t* c, int n) {
    const Rgb rim = familyColor(n, 9, 9);
    cairo_arc(c, 9.5, 9.5, 6.5, 0, 2 * M_PI);
    fillLit(c, rim, 1.0, 0.3);
    cairo_arc(c, 9.5, 9.5, 4.2, 0, 2 * M_PI);
    fillDome(c, rgb8(45, 45, 42), 0.8);
    cairo_arc(c, 9.0, 9.0, 1.6, 0, 2 * M_PI);
    fillDome(c, rgb8(170, 60, 40), 0);
  });
}

}  // namespace

void drawGroundTiles(cairo_t* cr) {
  {
    PixelAccess px(cairo_get_target(cr));
    const RegionDef& g = region("ground 100-131");
    for (int v = 0; v < 4; ++v) {
      const Point o = frameOrigin(g, v);
      drawTile(px, o.x, o.y, kGrass, 0, v);
    }
    drawSet(px, "ground 100-131", 4, kDirt);
    drawSet(px, "water 132-159", 0, kWater);
    drawSet(px, "ground 160-243", 0, kRoad);
    drawSet(px, "ground 160-243", 28, kSand);
    drawSet(px, "ground 160-243", 56, kMud);
    drawSet(px, "rock 244-271", 0, kRock);
    drawSet(px, "ground 272-299", 0, kGravel);
  }
  drawMines(cr);
}

}  // namespace assetgen::sheets
