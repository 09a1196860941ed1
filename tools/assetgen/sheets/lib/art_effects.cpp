// Projectiles and effects. Shots are models facing up turned to each of their
// directions; glowing sprites (plasma, fireballs, explosions, flames, force
// field) are bright cores fading to dark rims with the key colour around
// them, so the brightness-keyed blend shows a soft glow and a keyed copy still
// shows a clean shape.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "art.h"
#include "paint.h"

namespace assetgen::sheets {
namespace {

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Fills the current path with a radial glow from `core` at (cx, cy) to `rim`
// at radius r (user space).
void glowFill(cairo_t* cr, double cx, double cy, double r, Rgb core, Rgb mid, Rgb rim) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A bolt of energy facing up: a long glowing drop.
void bolt(cairo_t* cr, Rgb core, Rgb mid, Rgb rim) {
  cairo_move_to(cr, 0, -8);
  cairo_curve_to(cr, 4.5, -5, 4, 4, 0, 8);
  cairo_curve_to(cr, -4, 4, -4.5, -5, 0, -8);
  cairo_close_path(cr);
  glowFill(cr, 0, -2, 9, core, mid, rim);
}

void rocket(cairo_t* cr, int phase) {
  const double flame = 4 + phase * 1.6;
  cairo_move_to(cr, -1.8, 5);
  cairo_line_to(cr, 0, 5 + flame);
  cairo_line_to(cr, 1.8, 5);
  cairo_close_path(cr);
  glowFill(cr, 0, 5, flame, rgb8(255, 250, 200), rgb8(255, 170, 40), rgb8(200, 60, 20));
  cairo_move_to(cr, -4, 5);  // fins
  cairo_line_to(cr, -1.5, 1);
  cairo_line_to(cr, 1.5, 1);
  cairo_line_to(cr, 4, 5);
  cairo_close_path(cr);
  fillLit(cr, rgb8(90, 96, 100), 0.7);
  cairo_move_to(cr, 0, -8.5);
  cairo_curve_to(cr, 1.8, -7, 1.8, -5, 1.8, -5);
  cairo_line_to(cr, 1.8, 5);
  cairo_line_to(cr, -1.8, 5);
  cairo_line_to(cr, -1.8, -5);
  cairo_curve_to(cr, -1.8, -5, -1.8, -7, 0, -8.5);
  cairo_close_path(cr);
  fillLit(cr, rgb8(215, 215, 205), 0.8);
  cairo_move_to(cr, 0, -8.5);
  cairo_line_to(cr, 1.8, -5);
  cairo_line_to(cr, -1.8, -5);
  cairo_close_path(cr);
  fillLit(cr, rgb8(200, 50, 40), 0);
}

void fireball(cairo_t* cr, int phase) {
  for (int i = 0; i < 3; ++i) {  // flickering tail
    const double off = (i - 1) * 1.5 + std::sin(phase * 2.1 + i) * 1.0;
    ellipse(cr, off, 2.5 + i * 1.2, 2.0, 4.2 - i * 0.8);
    glowFill(cr, off, 3, 7, rgb8(255, 200, 80), rgb8(220, 90, 20), rgb8(110, 20, 5));
  }
  cairo_arc(cr, 0, -2.5, 4.6 + 0.4 * (phase % 2), 0, 2 * M_PI);
  glowFill(cr, -0.8, -3.3, 5.5, rgb8(255, 255, 225), rgb8(255, 185, 50), rgb8(170, 45, 10));
}

struct Palette {
  Rgb core, mid, rim;
};

// Colour of fire at heat h: 0 cold smoke (nearly black, so the glow blend
// hides it), through the rim and mid colours to the core and white heat.
Rgb heatColor(const Palette& pal, double h) {
  h = std::clamp(h, 0.0, 1.0);
  const Rgb smoke = rgb8(34, 28, 26);
  if (h < 0.3) return mix(smoke, pal.rim, h / 0.3);
  if (h < 0.6) return mix(pal.rim, pal.mid, (h - 0.3) / 0.3);
  if (h < 0.9) return mix(pal.mid, pal.core, (h - 0.6) / 0.3);
  return mix(pal.core, rgb8(255, 255, 245), (h - 0.9) / 0.1);
}

// An irregular puff outline around (cx, cy).
void puffPath(cairo_t* cr, double cx, double cy, double r, int seed) {
  constexpr int kSteps = 24;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2 * M_PI * i / kSteps;
    const double k = 1 + 0.16 * std::sin(a * 3 + seed) + 0.1 * (hash01(i, seed, 31) - 0.5);
    const double x = cx + std::cos(a) * r * k, y = cy + std::sin(a) * r * k;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// An explosion frame: puffs thrown outwards, growing while they cool; late
// frames turn to dark smoke, which the glow blend shows as a fade. Sparks fly
// out early on; an optional shock ring spreads and fades.
void explosion(cairo_t* cr, double cx, double cy, double maxR, int n, int frames, Palette pal, int seed,
               bool ring) {
  const double t = frames > 1 ? static_cast<double>(n) / (frames - 1) : 0;
  if (ring && t < 0.5) {
    cairo_arc(cr, cx, cy, maxR * (0.35 + 1.2 * t), 0, 2 * M_PI);
    cairo_set_line_width(cr, 3 * (1 - 2 * t) + 0.8);
    setColor(cr, heatColor(pal, 0.75 - t));
    cairo_stroke(cr);
  }
  constexpr int kPuffs = 16;
  struct Puff {
    double x, y, r, heat;
    int id;
  };
  Puff puffs[kPuffs];
  int count = 0;
  for (int i = 0; i < kPuffs; ++i) {
    const double a = (i * 0.618 + 0.3 * hash01(i, 1, seed)) * 2 * M_PI;  // spread evenly round
    const double dist = (0.1 + 0.6 * hash01(i, 2, seed)) * maxR * (0.25 + 0.75 * std::sqrt(t));
    const double r = (0.2 + 0.16 * hash01(i, 3, seed)) * maxR * (0.5 + 0.5 * std::sqrt(t));
    const double x = cx + std::cos(a) * dist, y = cy + std::sin(a) * dist - t * maxR * 0.12;
    const double rr = std::min(r, (maxR - std::hypot(x - cx, y - cy)) / 1.3);
    if (rr < 1) continue;
    // Inner puffs stay hot longer; every puff cools over the frames.
    const double heat = 1.05 - 1.25 * t - 0.45 * dist / maxR + 0.15 * hash01(i, 4, seed);
    puffs[count++] = {x, y, rr, heat, i};
  }
  std::sort(puffs, puffs + count, [](const Puff& a, const Puff& b) { return a.heat < b.heat; });
  for (int k = 0; k < count; ++k) {
    const Puff& p = puffs[k];
    puffPath(cr, p.x, p.y, p.r, p.id + seed);
    glowFill(cr, p.x - p.r * 0.25, p.y - p.r * 0.25, p.r * 1.25, heatColor(pal, p.heat + 0.2),
             heatColor(pal, p.heat), heatColor(pal, p.heat - 0.3));
  }
  if (t < 0.45) {  // sparks flying out
    for (int i = 0; i < 10; ++i) {
      const double a = hash01(i, 5, seed) * 2 * M_PI;
      const double d = maxR * (0.35 + 0.6 * t / 0.45) * (0.7 + 0.3 * hash01(i, 6, seed));
      if (d > maxR - 2) continue;
      cairo_arc(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 1.3, 0, 2 * M_PI);
      setColor(cr, heatColor(pal, 0.95 - t));
      cairo_fill(cr);
    }
  }
}

// A flame frame of width w and height h: tongues rising from the base.
void flame(cairo_t* cr, double w, double h, int n, int seed) {
  const int tongues = w > 30 ? 5 : 3;
  for (int i = 0; i < tongues; ++i) {
    const double u = (i + 0.5) / tongues;
    const double baseX = w * (0.18 + 0.64 * u);
    const double height = h * (0.45 + 0.5 * (0.5 + 0.5 * std::sin(n * 2 * M_PI / 9 + i * 2.3 + seed))) *
                          (1 - std::fabs(u - 0.5) * 0.9);
    const double half = w / tongues * 0.75;
    const double sway = std::sin(n * 2 * M_PI / 9 * 2 + i) * half * 0.6;
    cairo_move_to(cr, baseX - half, h - 1);
    cairo_curve_to(cr, baseX - half, h - height * 0.5, baseX + sway - half * 0.2, h - height * 0.8,
                   baseX + sway, h - height);
    cairo_curve_to(cr, baseX + sway + half * 0.2, h - height * 0.8, baseX + half, h - height * 0.5,
                   baseX + half, h - 1);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, h, 0, h - height);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.7, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 0.75, 0.8, 0.22, 0.05);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.05, 0.02);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
}

const Rgb kShotRim = rgb8(28, 22, 16);

// Fills one pixel per character of `rows` from the frame's top-left: D the
// dark rim, y the hot edge, W the white-hot core, anything else left clear.
void pixelPattern(cairo_t* cr, std::initializer_list<const char*> rows) {
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x) {
      Rgb colour;
      switch (row[x]) {
        case 'D':
          colour = kShotRim;
          break;
        case 'y':
          colour = rgb8(255, 200, 60);
          break;
        case 'W':
          colour = rgb8(255, 250, 205);
          break;
        default:
          continue;
      }
      cairo_rectangle(cr, x, y, 1, 1);
      setColor(cr, colour);
      cairo_fill(cr);
    }
    ++y;
  }
}

// The muzzle flash: a star of hot light, the second frame smaller and redder.
void muzzleFlash(cairo_t* cr, int frame) {
  const double outer = frame == 0 ? 7.5 : 5.5, inner = frame == 0 ? 2.8 : 2.2;
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8, r = i % 2 ? inner : (i % 4 ? outer * 0.7 : outer);
    if (i == 0)
      cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
    else
      cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  cairo_close_path(cr);
  setColor(cr, frame == 0 ? rgb8(255, 170, 40) : rgb8(235, 110, 25));
  cairo_fill(cr);
  cairo_arc(cr, 0, 0, inner + 0.8, 0, 2 * M_PI);
  setColor(cr, rgb8(255, 245, 190));
  cairo_fill(cr);
}

}  // namespace

void drawEffects(cairo_t* cr) {
  auto dirs = [](double step) { return [step](int n) { return (n % 32) * step; }; };
  // Shell and bullet: a hot core in a dark ring, so that they read on light
  // and dark ground alike; laid out pixel by pixel at their small size.
  forEachFrame(cr, region("shell 1200"), [](cairo_t* c, int) {
    pixelPattern(c, {".DDDD.",  //
                     "DyWWyD",  //
                     "DWWWWD",  //
                     "DWWWWD",  //
                     "DyWWyD",  //
                     ".DDDD."});
  });
  forEachFrame(cr, region("bullet 1207"), [](cairo_t* c, int) {
    pixelPattern(c, {".DDD.",  //
                     "DyWyD",  //
                     "DWWWD",  //
                     "DyWyD",  //
                     ".DDD."});
  });
  forEachRotatedFrame(cr, region("heavy bullet 1206"), dirs(11.25), [](cairo_t* c, int) {
    ellipse(c, 0, 0, 3.4, 8.4);  // dark rim around the tracer
    setColor(c, kShotRim);
    cairo_fill(c);
    ellipse(c, 0, 0, 1.8, 6.5);
    glowFill(c, 0, -3, 8, rgb8(255, 255, 210), rgb8(255, 200, 60), rgb8(190, 90, 20));
  });
  forEachRotatedFrame(
      cr, region("muzzle flash"), [](int) { return 0.0; }, [](cairo_t* c, int n) { muzzleFlash(c, n); });
  forEachRotatedFrame(cr, region("rocket 1203-1205"), dirs(11.25),
                      [](cairo_t* c, int n) { rocket(c, n / 32); });
  forEachRotatedFrame(cr, region("plasma 1201/1209"), dirs(11.25), [](cairo_t* c, int) {
    bolt(c, rgb8(235, 245, 255), rgb8(90, 150, 255), rgb8(20, 30, 120));
  });
  forEachRotatedFrame(cr, region("plasma2 1202"), dirs(11.25), [](cairo_t* c, int) {
    bolt(c, rgb8(235, 255, 225), rgb8(90, 240, 90), rgb8(10, 90, 20));
  });
  forEachRotatedFrame(cr, region("fireball 1208"), dirs(11.25),
                      [](cairo_t* c, int n) { fireball(c, n / 32); });

  const Palette fire{rgb8(255, 240, 150), rgb8(255, 140, 30), rgb8(120, 30, 10)};
  const Palette hotFire{rgb8(255, 250, 200), rgb8(250, 110, 30), rgb8(90, 20, 10)};
  const Palette blue{rgb8(220, 235, 255), rgb8(80, 130, 255), rgb8(20, 20, 110)};
  const Palette green{rgb8(225, 255, 220), rgb8(80, 230, 80), rgb8(10, 80, 20)};
  const Palette orange{rgb8(255, 245, 180), rgb8(255, 160, 40), rgb8(140, 40, 10)};
  auto boom = [&](const char* name, Palette pal, int seed, bool ring) {
    const RegionDef& r = region(name);
    forEachFrame(cr, r, [&](cairo_t* c, int n) {
      explosion(c, r.hotX + 0.5, r.hotY + 0.5, std::min(r.w(), r.h()) / 2.0 - 2, n, r.frames, pal, seed,
                ring);
    });
  };
  boom("explosion 1101k1/1106", fire, 5, true);
  boom("explosion 1102/1107/1108", hotFire, 9, false);
  boom("explosion 1103/1104", blue, 13, true);
  boom("explosion 1105", green, 17, true);
  boom("explosion 1109", orange, 21, false);
  forEachFrame(cr, region("flame 1110"), [](cairo_t* c, int n) { flame(c, 50, 60, n, 1); });
  forEachFrame(cr, region("flame 1111"), [](cairo_t* c, int n) { flame(c, 20, 35, n, 2); });
  // Force field: a shimmering ring round the player; the inside stays clear.
  forEachFrame(cr, region("force field 1120"), [](cairo_t* c, int n) {
    const double pulse = 0.75 + 0.25 * std::sin(n * 2 * M_PI / 10);
    cairo_arc(c, 20, 20, 18.5, 0, 2 * M_PI);
    cairo_arc_negative(c, 20, 20, 15.5, 2 * M_PI, 0);
    cairo_pattern_t* p = cairo_pattern_create_radial(20, 20, 15, 20, 20, 19);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.1 * pulse, 0.25 * pulse, 0.6 * pulse);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.55 * pulse, 0.8 * pulse, 1.0 * pulse);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.1 * pulse, 0.2 * pulse, 0.55 * pulse);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    for (int k = 0; k < 3; ++k) {
      const double a = n * 2 * M_PI / 10 + k * 2 * M_PI / 3;
      cairo_arc(c, 20 + 17 * std::cos(a), 20 + 17 * std::sin(a), 2.2, 0, 2 * M_PI);
      setColor(c, rgb8(235, 245, 255));
      cairo_fill(c);
    }
  });
}

}  // namespace assetgen::sheets
