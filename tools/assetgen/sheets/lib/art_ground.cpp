// Ground tiles: eight families of 20x20 opaque tiles, and the eight mine
// pictures, one per family.
//
// Every family but grass is a transition set of 14 shapes x 2 tiles over the
// grass base; shapes 0 and 1 are the family's full tile in four looks (three
// plain, one with a decal). Textures repeat every 20 pixels along the tile
// edges, so any two tiles meet without a seam, and vary inside: what changes
// between looks is faded in under a window that is zero on the edges.
//
// A transition tile blends grass and family by a coverage that ramps over three
// pixels across the boundary (no stair steps), and the boundary is a rounded
// shape (wide outer corners, rounded notches) displaced by noise. The
// displacement fades out towards the tile edges, where every boundary crosses
// at the same place (6 or 14 pixels in), so shapes of neighbouring tiles join.
#include <algorithm>
#include <array>
#include <cmath>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

enum Family { kGrass, kDirt, kWater, kRoad, kSand, kMud, kRock, kGravel, kFamilies };

constexpr int kDecalLook = 3;  // the full tile's fourth look carries a decal

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

double smooth01(double t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

// 0 on a tile's outer pixels, rising to 1 four pixels in: what differs
// between looks of a tile lives under this window.
double edgeWindow(double px, double py) {
  const auto ramp = [](double d) { return smooth01((d - 0.5) / 3.5); };
  return ramp(std::min(px, 20 - px)) * ramp(std::min(py, 20 - py));
}

// Tile-periodic value noise of one look: look 0 everywhere, other looks fade
// from look 0 at the edges to their own noise inside, with the contrast kept.
// `w` is the window's weight, by default that of pixel (x, y) itself.
double lookNoise(double x, double y, int cells, int seed, int look, double w = -1) {
  const double n0 = tiledNoise(x, y, 20, 20, cells, cells, seed);
  if (look == 0) return n0;
  if (w < 0) w = edgeWindow(x + 0.5, y + 0.5);
  const double n1 = tiledNoise(x, y, 20, 20, cells, cells, seed + 1009 * look);
  const double blend = (1 - w) * n0 + w * n1;
  return clamp01(0.5 + (blend - 0.5) / std::sqrt((1 - w) * (1 - w) + w * w));
}

// Per-pixel hash of one look (speckles): look 0 near the edges.
double lookHash(int x, int y, int seed, int look) {
  return edgeWindow(x + 0.5, y + 0.5) > 0.5 ? hash01(x, y, seed + 977 * look) : hash01(x, y, seed);
}

// Stones on a repeating g x g lattice of jittered points: the nearest and the
// second nearest point of pixel (x, y). Points of the lattice's outer ring are
// the same in every look (they meet the neighbouring tiles); the inner points
// move and recolour with the look.
struct Stone {
  double best, second, dx, dy;
  int id;
};
Stone stoneAt(int x, int y, int g, double jitter, int seed, int look) {
  const double step = 20.0 / g;
  Stone s{1e9, 1e9, 0, 0, 0};
  for (int gy = -1; gy <= g; ++gy)
    for (int gx = -1; gx <= g; ++gx) {
      const int cx = (gx + g) % g, cy = (gy + g) % g;
      const bool inner = gx >= 1 && gx <= g - 2 && gy >= 1 && gy <= g - 2;
      const int sd = inner ? seed + 31 * look : seed;
      const double fx = (gx + 0.5 + jitter * (hash01(cx, cy, sd) - 0.5)) * step;
      const double fy = (gy + 0.5 + jitter * (hash01(cx, cy, sd + 1) - 0.5)) * step;
      const double dx = x + 0.5 - fx, dy = y + 0.5 - fy, d = std::sqrt(dx * dx + dy * dy);
      if (d < s.best) {
        s.second = s.best;
        s.best = d, s.dx = dx, s.dy = dy, s.id = cy * g + cx + (inner ? 100 * look : 0);
      } else if (d < s.second) {
        s.second = d;
      }
    }
  return s;
}

Rgb grassColor(int x, int y, int look) {
  const double n = 0.75 * lookNoise(x, y, 4, 11, look) + 0.25 * lookNoise(x, y, 10, 18, look);
  Rgb c = mix(rgb8(58, 96, 34), rgb8(92, 136, 50), n);
  const double h = lookHash(x, y, 3, look);
  if (h > 0.95) c = lighten(c, 0.1);
  if (h < 0.08) c = darken(c, 0.18);
  return c;
}

Rgb familyColor(int f, int x, int y, int look) {
  const double n = 0.6 * lookNoise(x, y, 4, 20 + f, look) + 0.4 * lookNoise(x, y, 10, 27 + f, look);
  const double h = lookHash(x, y, 40 + f, look);
  switch (f) {
    case kGrass:
      return grassColor(x, y, look);
    case kDirt: {
      Rgb c = mix(rgb8(100, 72, 42), rgb8(140, 108, 68), n);
      if (h > 0.9) c = lighten(c, 0.2);
      if (h < 0.08) c = darken(c, 0.25);
      return c;
    }
    case kWater: {
      const double ripple = std::sin(2 * M_PI * (x / 20.0 + 2 * y / 20.0) + 2.5 * n);
      Rgb c = mix(rgb8(30, 62, 120), rgb8(50, 95, 160), n);
      if (ripple > 0.82) c = lighten(c, 0.22);
      return c;
    }
    case kRoad: {
      // Setts: worn square-ish stones in dark joints, lit from the top left.
      const Stone s = stoneAt(x, y, 4, 0.6, 50, look);
      Rgb c = mix(rgb8(70, 70, 76), rgb8(100, 98, 102), 0.35 * hash01(s.id, 1, 51) + 0.65 * n);
      if (s.second - s.best < 0.9) return darken(c, 0.5);
      const double lit = -(s.dx + s.dy) * 0.05;
      c = lit > 0 ? lighten(c, std::min(0.2, lit)) : darken(c, std::min(0.25, -lit));
      if (h > 0.93) c = lighten(c, 0.1);
      return c;
    }
    case kSand: {
      const double dune = std::sin(2 * M_PI * (x + 2 * y) / 20.0 + 3.0 * (n - 0.5));
      Rgb c = mix(rgb8(176, 156, 98), rgb8(206, 186, 124), n);
      if (dune > 0.75) c = lighten(c, 0.1);
      if (dune < -0.85) c = darken(c, 0.07);
      if (h > 0.96) c = darken(c, 0.15);
      return c;
    }
    case kMud: {
      Rgb c = mix(rgb8(58, 44, 28), rgb8(86, 66, 42), n);
      const double wet = lookNoise(x, y, 5, 77, look);
      if (wet > 0.62) c = mix(c, rgb8(50, 50, 46), 0.55 * smooth01((wet - 0.62) / 0.06));  // wet patches
      if (h < 0.1) c = darken(c, 0.25);
      return c;
    }
    case kRock: {
      // Bumpy stone: a repeating height field lit from the top left.
      // The slope samples the neighbours with this pixel's own window, so an
      // edge pixel is lit exactly alike in every look.
      const double w = edgeWindow(x + 0.5, y + 0.5);
      auto height = [look, w](int px, int py) {
        // The big bumps' lattice sits half a bump in from the edges, so all
        // four bumps of a tile change with the look.
        return 0.72 * lookNoise(px + 5, py + 5, 2, 91, look, w) + 0.28 * lookNoise(px, py, 5, 92, look, w);
      };
      const double slope = height(x - 1, y - 1) - height(x + 1, y + 1);
      Rgb c = mix(rgb8(104, 98, 92), rgb8(140, 134, 124), height(x, y));
      c = slope > 0 ? lighten(c, std::min(0.25, slope * 1.2)) : darken(c, std::min(0.3, -slope * 1.4));
      if (h > 0.93) c = darken(c, 0.2);  // grit
      return c;
    }
    case kGravel: {
      // Loose pebbles of mixed greys with earth showing between them.
      const Stone s = stoneAt(x, y, 5, 0.9, 61, look);
      const double gap = s.second - s.best;
      const Rgb earth = mix(rgb8(92, 80, 64), rgb8(112, 98, 78), n);
      if (gap < 0.6) return earth;
      Rgb c = mix(rgb8(118, 112, 102), rgb8(172, 164, 150), hash01(s.id, 0, 63));
      c = mix(c, rgb8(150, 130, 104), 0.3 * hash01(s.id, 2, 64));  // some warmer stones
      c = darken(c, 0.18 * n);                                      // patches of darker stones
      const double lit = -(s.dx + s.dy) * 0.08;
      c = lit > 0 ? lighten(c, std::min(0.3, lit)) : darken(c, std::min(0.3, -lit));
      if (gap < 1.2) c = mix(earth, c, 0.6);  // rounded rim
      return c;
    }
  }
  return {0.5, 0.5, 0.5};
}

// ---- shapes ----------------------------------------------------------------------------------

constexpr double kNear = 6, kFar = 14;  // where a boundary runs, in pixels from the tile's top or left
constexpr double kOuterRadius = 11;     // rounding of a patch's outer corners
constexpr double kNotchRadius = 6;      // rounding of the grass notch of an inner corner

// Signed distance inside the intersection of two half planes (a > 0 and
// b > 0), with the corner rounded by radius r.
double roundedIntersection(double a, double b, double r) {
  if (a < r && b < r) return r - std::hypot(r - a, r - b);
  return std::min(a, b);
}

// Signed distance of point (px, py) to the boundary of transition shape
// `pair`: positive where the family covers the tile.
double shapeDistance(int pair, double px, double py) {
  const double north = py - kNear, east = kFar - px, south = kFar - py, west = px - kNear;
  switch (pair) {
    case 2:
      return north;
    case 3:
      return roundedIntersection(north, east, kOuterRadius);
    case 4:
      return east;
    case 5:
      return roundedIntersection(east, south, kOuterRadius);
    case 6:
      return south;
    case 7:
      return roundedIntersection(south, west, kOuterRadius);
    case 8:
      return west;
    case 9:
      return roundedIntersection(west, north, kOuterRadius);
    case 10:
      return -roundedIntersection(-west, -south, kNotchRadius);
    case 11:
      return -roundedIntersection(-west, -north, kNotchRadius);
    case 12:
      return -roundedIntersection(-east, -north, kNotchRadius);
    case 13:
      return -roundedIntersection(-east, -south, kNotchRadius);
  }
  return 40;  // full tile
}

// The noisy boundary: shape distance plus a displacement of up to about three
// pixels that belongs to the tile (shape and look) and vanishes at the edges.
double boundaryDistance(int family, int pair, int look, double px, double py) {
  const int seed = 500 + family * 64 + pair * 4 + look;
  const double n = 0.55 * tiledNoise(px, py, 20, 20, 2, 2, seed) + 0.3 * tiledNoise(px, py, 20, 20, 4, 4, seed + 1) +
                   0.15 * tiledNoise(px, py, 20, 20, 10, 10, seed + 2);
  return shapeDistance(pair, px, py) + 3.0 * edgeWindow(px, py) * (2 * n - 1);
}

void drawTile(PixelAccess& px, int ox, int oy, int family, int pair, int look) {
  const int texLook = pair <= 1 ? (look == kDecalLook ? 0 : look) : look;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      Rgb grass = grassColor(x, y, texLook);
      if (family == kGrass || pair <= 1) {
        px.set(ox + x, oy + y, family == kGrass ? grass : familyColor(family, x, y, texLook));
        continue;
      }
      // Distance to the noisy boundary in pixels: the noise steepens the field,
      // so divide by its slope to keep the ramp three pixels wide everywhere.
      const double raw = boundaryDistance(family, pair, look, cx, cy);
      const double gx = boundaryDistance(family, pair, look, cx + 0.5, cy) - boundaryDistance(family, pair, look, cx - 0.5, cy);
      const double gy = boundaryDistance(family, pair, look, cx, cy + 0.5) - boundaryDistance(family, pair, look, cx, cy - 0.5);
      const double s = raw / std::max(0.5, std::hypot(gx, gy));
      // Outward normal of the shape (towards the grass), for light and shadow.
      double nx = shapeDistance(pair, cx - 0.5, cy) - shapeDistance(pair, cx + 0.5, cy);
      double ny = shapeDistance(pair, cx, cy - 0.5) - shapeDistance(pair, cx, cy + 0.5);
      const double len = std::hypot(nx, ny);
      if (len > 1e-9) nx /= len, ny /= len;
      const double facingLight = -(nx + ny) / std::sqrt(2.0);  // light comes from the top left
      Rgb fam = familyColor(family, x, y, texLook);
      const double rim = clamp01(1 - s / 1.8);    // family side, next to the boundary
      const double bank = clamp01(1 + s / 2.8);   // grass side, next to the boundary
      switch (family) {
        case kRock:
          fam = facingLight > 0 ? lighten(fam, 0.35 * rim * facingLight) : darken(fam, 0.45 * rim * -facingLight);
          if (facingLight < 0) grass = darken(grass, 0.4 * bank * -facingLight);  // shadow down-right
          break;
        case kWater:
          fam = lighten(fam, 0.3 * rim * rim);                      // foam line
          grass = mix(grass, rgb8(90, 80, 50), 0.45 * bank * bank);  // wet bank
          break;
        default:
          fam = darken(fam, 0.2 * rim * rim);
          grass = darken(grass, 0.12 * bank * bank);  // trodden edge
          break;
      }
      const double cover = clamp01(0.5 + s / 3.0);  // a three-pixel ramp across the boundary
      px.set(ox + x, oy + y, mix(grass, fam, cover));
    }
}

// ---- decals ---------------------------------------------------------------------------------
// Drawn with anti-aliasing inside the middle of the full tile's fourth look,
// clear of the edges, so the tile joins like the plain looks.

void stone(cairo_t* cr, double x, double y, double rx, double ry, Rgb c) {
  cairo_save(cr);
  cairo_translate(cr, x + 0.6, y + 0.8);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  setColor(cr, rgb8(0, 0, 0), 0.3);  // shadow
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(x - rx * 0.4, y - ry * 0.4, 0.2, x, y, std::max(rx, ry) * 1.1);
  const Rgb hi = lighten(c, 0.3), lo = darken(c, 0.3);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void tuft(cairo_t* cr, double x, double y, Rgb c, int blades, int seed) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.9);
  for (int i = 0; i < blades; ++i) {
    const double a = M_PI * (0.15 + 0.7 * (i + 0.5) / blades) + 0.2 * (hash01(i, seed, 5) - 0.5);
    const double len = 3.5 + 2.5 * hash01(i, seed, 6);
    cairo_move_to(cr, x + 0.5 * std::cos(a), y);
    cairo_curve_to(cr, x + 0.4 * len * std::cos(a), y - 0.5 * len * std::sin(a), x + len * std::cos(a),
                   y - 0.8 * len * std::sin(a), x + 1.2 * len * std::cos(a), y - len * std::sin(a));
    setColor(cr, i % 2 ? lighten(c, 0.2) : c);
    cairo_stroke(cr);
  }
}

void crack(cairo_t* cr, const double (*pts)[2], int n, Rgb dark, Rgb lip, double width) {
  for (int pass = 0; pass < 2; ++pass) {
    cairo_move_to(cr, pts[0][0] + (pass ? 0 : 0.6), pts[0][1] + (pass ? 0 : 0.6));
    for (int i = 1; i < n; ++i) cairo_line_to(cr, pts[i][0] + (pass ? 0 : 0.6), pts[i][1] + (pass ? 0 : 0.6));
    cairo_set_line_width(cr, pass ? width : width * 0.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, pass ? dark : lip, pass ? 0.9 : 0.6);
    cairo_stroke(cr);
  }
}

void drawDecal(cairo_t* cr, int family) {
  switch (family) {
    case kGrass:  // a tall tuft with a few flowers
      tuft(cr, 9, 14, rgb8(38, 74, 20), 9, 1);
      tuft(cr, 13.5, 15.5, rgb8(104, 148, 54), 6, 2);
      tuft(cr, 6, 15.5, rgb8(84, 126, 44), 4, 3);
      for (const auto& f : {std::array<double, 2>{7, 8}, {13, 9.5}}) {
        cairo_arc(cr, f[0], f[1], 1.0, 0, 2 * M_PI);
        setColor(cr, rgb8(222, 214, 150));
        cairo_fill(cr);
      }
      break;
    case kDirt:  // stones
      stone(cr, 8, 8.5, 3.2, 2.4, rgb8(150, 140, 128));
      stone(cr, 13, 12, 2.0, 1.6, rgb8(128, 118, 108));
      stone(cr, 7, 14, 1.4, 1.1, rgb8(160, 150, 136));
      break;
    case kWater: {  // a lily pad with a white flower
      cairo_move_to(cr, 10, 10);
      cairo_arc(cr, 10, 10, 5.0, 0.35, 2 * M_PI - 0.1);
      cairo_close_path(cr);
      setColor(cr, rgb8(0, 0, 0), 0.25);
      cairo_save(cr);
      cairo_translate(cr, 0.7, 0.9);
      cairo_fill_preserve(cr);
      cairo_restore(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, 10, 10);
      cairo_arc(cr, 10, 10, 5.0, 0.35, 2 * M_PI - 0.1);
      cairo_close_path(cr);
      setColor(cr, rgb8(66, 128, 52));
      cairo_fill(cr);
      cairo_arc(cr, 8.5, 8.8, 1.8, 0, 2 * M_PI);
      setColor(cr, rgb8(238, 236, 228));
      cairo_fill(cr);
      cairo_arc(cr, 8.5, 8.8, 0.6, 0, 2 * M_PI);
      setColor(cr, rgb8(230, 200, 80));
      cairo_fill(cr);
      break;
    }
    case kRoad: {  // a crack across the setts
      const double pts[][2] = {{4.5, 7}, {7.5, 8.5}, {9, 11}, {12, 11.8}, {13.5, 14.5}, {15.5, 15}};
      crack(cr, pts, 6, rgb8(30, 30, 34), rgb8(130, 128, 130), 1.1);
      const double branch[][2] = {{9, 11}, {8.5, 13.5}, {7, 15}};
      crack(cr, branch, 3, rgb8(30, 30, 34), rgb8(130, 128, 130), 0.8);
      break;
    }
    case kSand:  // a shell and two pebbles
      stone(cr, 7.5, 12, 1.5, 1.2, rgb8(150, 138, 112));
      stone(cr, 13, 8, 1.1, 0.9, rgb8(140, 128, 104));
      cairo_save(cr);
      cairo_translate(cr, 11, 12.5);
      cairo_move_to(cr, 0, 1.6);
      cairo_curve_to(cr, -2.6, 0.5, -1.8, -2.2, 0, -2.2);
      cairo_curve_to(cr, 1.8, -2.2, 2.6, 0.5, 0, 1.6);
      setColor(cr, rgb8(240, 226, 206));
      cairo_fill_preserve(cr);
      setColor(cr, rgb8(170, 140, 110));
      cairo_set_line_width(cr, 0.5);
      cairo_stroke(cr);
      for (double a : {-0.9, 0.0, 0.9}) {
        cairo_move_to(cr, 0, 1.3);
        cairo_line_to(cr, 1.8 * std::sin(a), -1.8 * std::cos(a));
      }
      cairo_stroke(cr);
      cairo_restore(cr);
      break;
    case kMud: {  // a puddle with a bright rim on its far side
      cairo_save(cr);
      cairo_translate(cr, 10, 10.5);
      cairo_scale(cr, 5.0, 3.2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_pattern_t* p = cairo_pattern_create_linear(6, 7, 13, 14);
      cairo_pattern_add_color_stop_rgb(p, 0, 0.18, 0.2, 0.22);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.36, 0.4, 0.44);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      cairo_save(cr);
      cairo_translate(cr, 10, 10.5);
      cairo_scale(cr, 5.0, 3.2);
      cairo_arc(cr, 0, 0, 1, 0.2, 1.6);
      cairo_restore(cr);
      cairo_set_line_width(cr, 0.7);
      setColor(cr, rgb8(150, 160, 165), 0.8);
      cairo_stroke(cr);
      break;
    }
    case kRock: {  // a crack with moss in it
      const double pts[][2] = {{5, 5.5}, {8, 8}, {9.5, 11.5}, {13, 13}, {14.5, 15.5}};
      crack(cr, pts, 5, rgb8(40, 36, 32), rgb8(190, 184, 172), 1.2);
      cairo_arc(cr, 9.2, 10.5, 1.3, 0, 2 * M_PI);
      setColor(cr, rgb8(80, 110, 50), 0.85);
      cairo_fill(cr);
      break;
    }
    case kGravel:  // a big flat stone
      stone(cr, 10, 10, 4.2, 3.1, rgb8(140, 134, 124));
      cairo_move_to(cr, 8, 9);
      cairo_line_to(cr, 11.5, 11);
      cairo_set_line_width(cr, 0.6);
      setColor(cr, rgb8(60, 56, 50), 0.6);
      cairo_stroke(cr);
      break;
  }
}

void drawDecalTile(cairo_t* cr, const RegionDef& r, int frame, int family) {
  const Point o = frameOrigin(r, frame);
  cairo_save(cr);
  cairo_rectangle(cr, o.x + 2, o.y + 2, 16, 16);  // decals never reach the edges
  cairo_clip(cr);
  cairo_translate(cr, o.x, o.y);
  drawDecal(cr, family);
  cairo_restore(cr);
}

struct FamilySet {
  const char* region;
  int firstFrame;
  int family;
};
constexpr FamilySet kSets[] = {
    {"ground 100-131", 4, kDirt},  {"water 132-159", 0, kWater}, {"ground 160-243", 0, kRoad},
    {"ground 160-243", 28, kSand}, {"ground 160-243", 56, kMud}, {"rock 244-271", 0, kRock},
    {"ground 272-299", 0, kGravel},
};

void drawMines(cairo_t* cr) {
  forEachFrame(cr, region("mine 1300"), [](cairo_t* c, int n) {
    // The rim wears the family's average colour (a single pixel may be a joint).
    Rgb rim{0, 0, 0};
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const Rgb c = familyColor(n, x, y, 0);
        rim = {rim.r + c.r / 400, rim.g + c.g / 400, rim.b + c.b / 400};
      }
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
  const RegionDef& g = region("ground 100-131");
  {
    PixelAccess px(cairo_get_target(cr));
    for (int look = 0; look < 4; ++look) {
      const Point o = frameOrigin(g, look);
      drawTile(px, o.x, o.y, kGrass, 0, look);
    }
    for (const FamilySet& s : kSets) {
      const RegionDef& r = region(s.region);
      for (int k = 0; k < 28; ++k) {
        const Point o = frameOrigin(r, s.firstFrame + k);
        drawTile(px, o.x, o.y, s.family, k / 2, k < 4 ? k : k % 2);
      }
    }
  }
  drawDecalTile(cr, g, kDecalLook, kGrass);
  for (const FamilySet& s : kSets) drawDecalTile(cr, region(s.region), s.firstFrame + kDecalLook, s.family);
  drawMines(cr);
}

}  // namespace assetgen::sheets
