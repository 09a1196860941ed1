// Menu artwork: the main-menu buttons and the emblem on the game sheet, and
// every picture of the menu sheet (buttons, labels, titles, switches, win
// marks, trophy, background tile, text textures, logo). Interface colours
// follow the frames of the screens: rust light (170, 95, 30), dark (81, 15, 0),
// amber text (255, 200, 80).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "art.h"
#include "paint.h"
#include "platform/sheet_regions.h"

namespace assetgen::sheets {
namespace {

// Draws the menu artwork with cairo into named sheet regions: bevelled button plates, outlined
// labels and titles, switches, stars, a trophy, a repeating rust background, gradient text
// textures and an emblem badge. The colour constants and two font names here are shared by every
// picture. A button builds a path lambda that plate() calls at three insets, stacking a dark
// border, a bevel gradient and a face; drawCaption then engraves the caption over it. Labels are
// drawn in two passes per group: labelFit finds each text's largest size, the minimum is taken,
// and label() draws every member at that size. Most pictures draw through forEachFrame callbacks,
// while backgroundTile writes pixels directly.
const Rgb kRustLight = rgb8(170, 95, 30);
const Rgb kRustDark = rgb8(81, 15, 0);
const Rgb kAmber = rgb8(255, 200, 80);
const Rgb kGold = rgb8(240, 180, 50);
const Rgb kInk = rgb8(28, 12, 4);
const char* kCondensed = "DejaVu Sans Condensed";
const char* kSerif = "DejaVu Serif";

// The scale lives only inside save/restore, so the path keeps its elliptical shape while a later
// stroke uses the unscaled line width.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// A bevelled metal plate of the given path-builder; pressed plates are darker
// and lit from below (sunken).
template <typename PathFn>
void plate(cairo_t* cr, PathFn path, double w, double h, bool pressed) {
  // Three nested fills of the same path-builder: inset 0 in dark rust leaves a 2-pixel border once
  // inset 2 is filled with the bevel, and inset 5 leaves a 3-pixel bevel ring around the face.
  // Each fill consumes its path, so the order of the three calls is the stacking order.
  const Rgb base = pressed ? darken(kRustLight, 0.3) : kRustLight;
  path(0.0);
  setColor(cr, kRustDark);
  cairo_fill(cr);
  path(2.0);
  // The bevel gradient runs from the top left to 30% across at the bottom, so light falls slightly
  // from the left as well as from above; pressed swaps dark top and light bottom to look sunken.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w * 0.3, h);
  const Rgb top = pressed ? darken(base, 0.3) : lighten(base, 0.35);
  const Rgb bottom = pressed ? lighten(base, 0.15) : darken(base, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  path(5.0);
  p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb face = darken(base, 0.15);
  cairo_pattern_add_color_stop_rgb(p, 0, lighten(face, 0.1).r, lighten(face, 0.1).g, lighten(face, 0.1).b);
  cairo_pattern_add_color_stop_rgb(p, 1, darken(face, 0.2).r, darken(face, 0.2).g, darken(face, 0.2).b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A button picture w x h: the normal plate, or pressed (darker, 2 px down-right).
void button(cairo_t* cr, double w, double h, const char* caption, bool pressed, bool oval, double textSize) {
  // The plate is 2 pixels smaller than the picture so it fits whether shifted or not: with w = 200
  // the plate spans 0..198 normally and 2..200 when pressed.
  const double shift = pressed ? 2 : 0;
  cairo_save(cr);
  cairo_translate(cr, shift, shift);
  const double pw = w - 2, ph = h - 2;
  // Rectangle corners use radius min(ph/3, 12) reduced by half the inset, so inner outlines stay
  // concentric: with ph = 30 the border has radius 10 and the face (inset 5) has 7.5.
  auto path = [&](double inset) {
    if (oval)
      ellipsePath(cr, pw / 2, ph / 2, pw / 2 - inset, ph / 2 - inset);
    else
      roundedRect(cr, inset, inset, pw - 2 * inset, ph - 2 * inset, std::min(ph / 3, 12.0) - inset * 0.5);
  };
  plate(cr, path, pw, ph, pressed);
  // An oval narrows towards its ends, so its caption gets only 72% of the width; a rectangle keeps
  // 7 pixels clear on each side.
  const double maxWidth = oval ? pw * 0.72 : pw - 14;
  // The engraved shadow is drawn first, 1 pixel down-right in ink with no outline, so the outlined
  // amber caption drawn next covers all but its lower-right edge.
  drawCaption(cr, caption, pw / 2 + 1, ph / 2 + 1, textSize, maxWidth, kInk, kInk, 0, true,
              kCondensed);  // engraved shadow
  drawCaption(cr, caption, pw / 2, ph / 2, textSize, maxWidth, pressed ? darken(kAmber, 0.15) : kAmber,
              kRustDark, 2.5, true, kCondensed);
  cairo_restore(cr);
}

// Labels are set on a common baseline: centred on the cap height, so that
// words with and without descenders line up.
constexpr double kLabelOutline = 2.5;

// The largest size at which `text` in the label face fits region `r` with
// its outline: its width, and the face's cap height plus descent.
double labelFit(cairo_t* cr, const RegionDef& r, const char* text) {
  // Measures once at size 100 and scales linearly; "Hg" gives the height from cap line to
  // descender, so every text of the face fits the same height whatever its letters.
  cairo_save(cr);
  cairo_select_font_face(cr, kCondensed, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e, hg;
  cairo_text_extents(cr, text, &e);
  cairo_text_extents(cr, "Hg", &hg);
  cairo_restore(cr);
  // The outline adds kLabelOutline on both sides plus a small margin: a 120-pixel region and a
  // 200-pixel-wide text at size 100 give 100 * 113 / 200 = 56.5. Text with zero width yields 1e9,
  // which never limits the group's minimum.
  const double byWidth = e.width > 0 ? 100 * (r.w() - 2 * kLabelOutline - 2) / e.width : 1e9;
  const double byHeight = hg.height > 0 ? 100 * (r.h() - 2 * kLabelOutline - 1) / hg.height : 1e9;
  return std::min(byWidth, byHeight);
}

// Text label: amber with a dark outline, on the cap height of its box, at
// the size given (the group's); centred, or at the box's left edge (labels
// that stand in a column beside their controls).
void label(cairo_t* cr, const RegionDef& r, const char* text, double size, bool leftAligned = false,
           Rgb fill = kAmber) {
  forEachFrame(cr, r, [&](cairo_t* c, int) {
    cairo_select_font_face(c, kCondensed, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, size);
    cairo_text_extents_t e, cap, hg;
    cairo_text_extents(c, text, &e);
    cairo_text_extents(c, "H", &cap);
    cairo_text_extents(c, "Hg", &hg);
    // The block from the cap line to the descender is centred vertically.
    const double descent = hg.height + hg.y_bearing;
    // y_bearing is negative above the baseline, so hg.height + hg.y_bearing is the descent below
    // it. Example: height 30, cap height 12, descent 3 gives a baseline of 15 + 4.5 = 19.5,
    // rounded to 20; before rounding the block from 7.5 to 22.5 centres on 15.
    const double baseline = r.h() / 2.0 + (-cap.y_bearing - descent) / 2.0;
    cairo_new_path(c);
    // Subtracting x_bearing places the glyph ink rather than the pen origin; left-aligned ink
    // starts kLabelOutline in, leaving room for the outer half of the stroke.
    const double x = leftAligned ? kLabelOutline - e.x_bearing : r.w() / 2.0 - e.width / 2 - e.x_bearing;
    cairo_move_to(c, x, std::round(baseline));
    cairo_text_path(c, text);
    setColor(c, kInk);
    cairo_set_line_width(c, kLabelOutline);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    // The outline is stroked before the fill, so the fill hides its inner half and only the half
    // outside the glyphs shows.
    cairo_stroke_preserve(c);
    setColor(c, fill);
    cairo_fill(c);
  });
}

// Gold title with a deeper outline and a soft drop shadow.
void title(cairo_t* cr, const RegionDef& r, const char* text) {
  // The shadow copy is offset 2 pixels and both stroked and filled in ink; the main copy then gets
  // a rust outline and a gold gradient running from 6 pixels below the top to 6 above the bottom.
  forEachFrame(cr, r, [&](cairo_t* c, int) {
    cairo_new_path(c);
    captionPath(c, text, r.w() / 2.0 + 2, r.h() / 2.0 + 2, 40, r.w() - 8, true, kCondensed);
    setColor(c, kInk);
    cairo_set_line_width(c, 4);
    cairo_stroke_preserve(c);
    cairo_fill(c);
    captionPath(c, text, r.w() / 2.0, r.h() / 2.0, 40, r.w() - 8, true, kCondensed);
    setColor(c, kRustDark);
    cairo_set_line_width(c, 3.5);
    cairo_stroke_preserve(c);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 6, 0, r.h() - 6);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.93, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.96, 0.72, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.38, 0.08);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  });
}

// Ten vertices alternate between the outer radius and 45% of it, 36 degrees apart, starting
// straight up; the path is left open to the caller's fill or stroke.
void star(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double rr = (i % 2) ? r * 0.45 : r;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

// A text texture: horizontal bands of a vertical gradient, opaque, used as
// the fill of glyphs drawn by the game.
void texture(cairo_t* cr, const RegionDef& r, Rgb top, Rgb bottom) {
  forEachFrame(cr, r, [&](cairo_t* c, int) {
    cairo_rectangle(c, 0, 0, r.w(), r.h());
    // The middle stop at 55% height is already 60% of the way to the bottom colour, so the shade
    // changes faster in the upper part of each band.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, r.h());
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, mix(top, bottom, 0.6).r, mix(top, bottom, 0.6).g,
                                     mix(top, bottom, 0.6).b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  });
}

// Seamless rust-plate background, opaque, repeating every 756 x 512 pixels:
// plates of 126 x 128 with bevelled seams and rivets over tileable noise.
void backgroundTile(cairo_t* cr, const RegionDef& r) {
  PixelAccess px(cairo_get_target(cr));
  const int w = r.w(), h = r.h();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The noise is tiled over the region's own size; for a 756 x 512 region the three layers
      // have cells of 28 x 32, 7 x 8 and 3 x 4 pixels.
      const double n = 0.5 * tiledNoise(x, y, w, h, 27, 16, 5) + 0.3 * tiledNoise(x, y, w, h, 108, 64, 6) +
                       0.2 * tiledNoise(x, y, w, h, 252, 128, 7);
      Rgb c = mix(rgb8(52, 22, 10), rgb8(104, 50, 20), n);
      const double rust = tiledNoise(x, y, w, h, 54, 32, 8);
      if (rust > 0.62) c = mix(c, rgb8(130, 62, 22), (rust - 0.62) * 2.2);
      // Plates of 126 x 128 divide 756 x 512 into 6 x 4, so seams fall on the wrap and the tile
      // repeats without a break. In the else-if chain the seam wins where it meets a plate edge.
      const int px0 = x % 126, py0 = y % 128;
      if (px0 == 0 || py0 == 0)
        c = darken(c, 0.55);  // seam
      else if (px0 == 1 || py0 == 1)
        c = lighten(c, 0.16);  // lit plate edge
      else if (px0 == 125 || py0 == 127)
        c = darken(c, 0.3);          // shaded plate edge
      // Rivet centres sit 7.5 pixels from each plate edge (126 - 7.5 = 118.5, 128 - 7.5 = 120.5).
      // Within 1.2 pixels on the upper left a rivet gets its highlight, and a ring out to 3.6
      // pixels on the lower right is shaded as its shadow.
      for (int k = 0; k < 4; ++k) {  // rivets near the corners
        const double rx = (k & 1) ? 118.5 : 7.5, ry = (k & 2) ? 120.5 : 7.5;
        const double dx = px0 + 0.5 - rx, dy = py0 + 0.5 - ry, d = std::sqrt(dx * dx + dy * dy);
        if (d < 2.6)
          c = d < 1.2 && dx < 0 && dy < 0 ? rgb8(190, 120, 70) : rgb8(122, 66, 30);
        else if (d < 3.6 && dx > 0 && dy > 0)
          c = darken(c, 0.35);
      }
      // Pixels are written at the region's sheet position directly, bypassing cairo's transform.
      px.set(r.x1 + x, r.y1 + y, c);
    }
}

void trophy(cairo_t* cr, double w, double h) {
  const Rgb gold = kGold;
  const double cx = w / 2;
  cairo_rectangle(cr, cx - 55, h - 48, 110, 40);  // plinth
  fillLit(cr, rgb8(60, 36, 24), 1.5);
  cairo_rectangle(cr, cx - 40, h - 40, 80, 22);
  fillLit(cr, gold, 1.0, 0.4);
  drawCaption(cr, "CHAMPION", cx, h - 29, 14, 74, kInk, kInk, 0, true, kCondensed);
  cairo_move_to(cr, cx - 30, h - 48);  // foot
  cairo_line_to(cr, cx - 12, h - 90);
  cairo_line_to(cr, cx + 12, h - 90);
  cairo_line_to(cr, cx + 30, h - 48);
  cairo_close_path(cr);
  fillLit(cr, gold, 1.5, 0.45);
  cairo_rectangle(cr, cx - 7, h - 140, 14, 52);  // stem
  fillLit(cr, gold, 1.5, 0.45);
  for (int s = -1; s <= 1; s += 2) {  // handles
    // Without a new path, cairo_arc would join a line from the previous handle. The inner circle
    // runs the opposite way, so under the nonzero rule it cuts a hole and leaves a ring.
    cairo_new_path(cr);
    cairo_arc(cr, cx + s * 68, 120, 26, 0, 2 * M_PI);
    cairo_arc_negative(cr, cx + s * 68, 120, 16, 2 * M_PI, 0);
    fillLit(cr, gold, 1.5, 0.45);
  }
  cairo_move_to(cr, cx - 78, 55);  // cup
  cairo_line_to(cr, cx + 78, 55);
  cairo_curve_to(cr, cx + 78, 150, cx + 40, 170, cx + 10, 172);
  cairo_line_to(cr, cx - 10, 172);
  cairo_curve_to(cr, cx - 40, 170, cx - 78, 150, cx - 78, 55);
  cairo_close_path(cr);
  fillLit(cr, gold, 2.0, 0.5);
  ellipsePath(cr, cx, 55, 78, 12);
  fillLit(cr, darken(gold, 0.45), 1.5, 0.2);
  star(cr, cx, 112, 24);
  fillLit(cr, lighten(gold, 0.3), 1.2, 0.3);
  for (int i = 0; i < 5; ++i) {  // sparkles
    // Sparkle positions come from hash01, so every run draws the same five sparkles, kept 20
    // pixels in from the sides and in the top 132 rows.
    const double sx = 20 + hash01(i, 1, 9) * (w - 40), sy = 12 + hash01(i, 2, 9) * 120;
    star(cr, sx, sy, 5 + 3 * hash01(i, 3, 9));
    setColor(cr, rgb8(255, 250, 200));
    cairo_fill(cr);
  }
}

void checkSwitch(cairo_t* cr, bool big, bool on) {
  if (big) {
    roundedRect(cr, 0.5, 0.5, 44, 19, 9.5);
    fillLit(cr, on ? rgb8(150, 100, 30) : rgb8(60, 40, 34), 1.2, -0.3);
    // The knob sits at the right end when on and the left when off, and the caption goes on the
    // opposite side: "ON" at x 14, "OFF" at x 30.
    const double kx = on ? 34.5 : 10.5;
    cairo_arc(cr, kx, 10, 8, 0, 2 * M_PI);
    fillDome(cr, on ? kAmber : rgb8(150, 130, 110), 1.0);
    drawCaption(cr, on ? "ON" : "OFF", on ? 14 : 30, 10, 9, 18,
                on ? rgb8(255, 236, 190) : rgb8(200, 180, 160), kInk, 0, true, kCondensed);
  } else {
    roundedRect(cr, 1.5, 1.5, 17, 17, 3);
    fillLit(cr, rgb8(60, 40, 34), 1.2, -0.3);
    if (on) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, 5, 10);
      cairo_line_to(cr, 9, 14.5);
      cairo_line_to(cr, 15.5, 4.5);
      setColor(cr, kInk);
      // The 4-pixel ink stroke under the 2.4-pixel amber stroke leaves a 0.8-pixel dark edge on
      // each side of the check mark.
      cairo_set_line_width(cr, 4);
      cairo_stroke_preserve(cr);
      setColor(cr, kAmber);
      cairo_set_line_width(cr, 2.4);
      cairo_stroke(cr);
    }
  }
}

}  // namespace

void drawEmblemBadge(cairo_t* cr, double cx, double cy, double scale, bool shells) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  // Crossed shells behind the medallion: brass case, copper driving band and
  // steel nose show above it.
  for (int s = -1; s <= 1 && shells; s += 2) {
    cairo_save(cr);
    cairo_rotate(cr, s * 0.8);
    cairo_rectangle(cr, -12, -104, 24, 150);
    fillLit(cr, rgb8(206, 160, 70), 2.5, 0.45);
    cairo_rectangle(cr, -13, -110, 26, 7);
    fillLit(cr, rgb8(176, 92, 50), 2.0, 0.35);
    cairo_move_to(cr, -12, -110);
    cairo_curve_to(cr, -12, -126, -4, -134, 0, -137);
    cairo_curve_to(cr, 4, -134, 12, -126, 12, -110);
    cairo_close_path(cr);
    fillLit(cr, rgb8(140, 144, 150), 2.5, 0.45);
    cairo_restore(cr);
  }
  // Medallion: rust ring with rivets around a dark field.
  cairo_arc(cr, 0, 0, 92, 0, 2 * M_PI);
  fillLit(cr, kRustLight, 4, 0.45);
  cairo_arc(cr, 0, 0, 76, 0, 2 * M_PI);
  fillLit(cr, rgb8(50, 26, 14), 3, -0.3);
  // Sixteen rivets at radius 84 sit midway in the ring between the field (radius 76) and the rim
  // (92).
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8;
    cairo_arc(cr, 84 * std::cos(a), 84 * std::sin(a), 3.2, 0, 2 * M_PI);
    fillDome(cr, kGold, 1);
  }
  // A tank seen from the front-top, in gold.
  const Rgb tank = rgb8(236, 176, 56);
  roundedRect(cr, -58, 10, 116, 30, 12);  // tracks
  fillLit(cr, darken(tank, 0.45), 2.5, 0.35);
  // Nine wheels 12.5 apart span x -50 to 50, inside the track's -58..58.
  for (int i = -4; i <= 4; ++i) {
    cairo_arc(cr, i * 12.5, 25, 5, 0, 2 * M_PI);
    fillDome(cr, darken(tank, 0.2), 1.5);
  }
  cairo_move_to(cr, -50, 12);  // hull
  cairo_line_to(cr, -38, -10);
  cairo_line_to(cr, 38, -10);
  cairo_line_to(cr, 50, 12);
  cairo_close_path(cr);
  fillLit(cr, tank, 2.5, 0.4);
  // The barrel is filled before the turret so the turret dome covers its base.
  cairo_rectangle(cr, 8, -38, 70, 9);  // barrel
  fillLit(cr, tank, 2.5, 0.4);
  cairo_move_to(cr, -30, -10);  // turret
  cairo_curve_to(cr, -30, -48, 30, -48, 30, -10);
  cairo_close_path(cr);
  fillLit(cr, tank, 2.5, 0.4);
  cairo_restore(cr);
}

void drawMainMenuArt(cairo_t* cr) {
  struct Btn {
    const char* normal;
    const char* pressed;
    const char* caption;
  };
  for (const Btn& b :
       {Btn{"btn New game", "btn New game pressed", "NEW GAME"}, Btn{"btn Quit", "btn Quit pressed", "QUIT"},
        Btn{"btn Play", "btn Play pressed", "CONTINUE"}, Btn{"btn Options", "btn Options pressed", "OPTIONS"},
        Btn{"btn Help", "btn Help pressed", "HELP"}}) {
    // Each pair of regions gets the same 200 x 130 oval plate and caption, differing only in the
    // pressed flag.
    forEachFrame(cr, region(b.normal),
                 [&](cairo_t* c, int) { button(c, 200, 130, b.caption, false, true, 26); });
    forEachFrame(cr, region(b.pressed),
                 [&](cairo_t* c, int) { button(c, 200, 130, b.caption, true, true, 26); });
  }
  forEachFrame(cr, region("emblem"), [](cairo_t* c, int) {
    drawEmblemBadge(c, 180, 112, 1.0);
    // Name banner across the foot of the badge.
    cairo_move_to(c, 14, 186);
    cairo_line_to(c, 346, 186);
    cairo_line_to(c, 334, 212);
    cairo_line_to(c, 346, 238);
    cairo_line_to(c, 14, 238);
    cairo_line_to(c, 26, 212);
    cairo_close_path(c);
    fillLit(c, kRustDark, 3, 0.35);
    cairo_new_path(c);
    captionPath(c, "BREVORN", 180, 212, 44, 290, true, kSerif);
    setColor(c, kInk);
    cairo_set_line_width(c, 5);
    cairo_stroke_preserve(c);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 192, 0, 232);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.94, 0.62);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.96, 0.72, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.72, 0.4, 0.1);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  });
}

void drawMenuSheet(cairo_t* cr) {
  struct Btn {
    const char* normal;
    const char* caption;
    double size;
  };
  for (const Btn& b :
       {Btn{"btn Back", "BACK", 22}, Btn{"btn Keys", "KEYS", 22}, Btn{"btn Start", "START", 22},
        Btn{"btn Menu", "MENU", 22}, Btn{"btn Back (preview)", "BACK", 22}, Btn{"btn add", "+", 24},
        Btn{"btn remove", "\xE2\x80\x93", 24}, Btn{"btn clear", "CLEAR", 15}}) {
    const RegionDef& r = region(b.normal);
    // The pressed picture is drawn with the size of the normal region r, so both regions must have
    // the same size.
    const std::string pressedName = std::string(b.normal) + " pressed";
    forEachFrame(cr, r, [&](cairo_t* c, int) { button(c, r.w(), r.h(), b.caption, false, false, b.size); });
    forEachFrame(cr, region(pressedName),
                 [&](cairo_t* c, int) { button(c, r.w(), r.h(), b.caption, true, false, b.size); });
  }
  forEachFrame(cr, region("win mark"), [](cairo_t* c, int) {
    // Both win marks use the same star, so the open one is the filled one's outline.
    star(c, 17.5, 27, 16);
    fillLit(c, kGold, 1.5, 0.45);
  });
  forEachFrame(cr, region("open win mark"), [](cairo_t* c, int) {
    star(c, 17.5, 27, 16);
    setColor(c, kInk);
    cairo_set_line_width(c, 4);
    cairo_stroke_preserve(c);
    setColor(c, rgb8(150, 110, 70));
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
  });
  forEachFrame(cr, region("checkbox big off"), [](cairo_t* c, int) { checkSwitch(c, true, false); });
  forEachFrame(cr, region("checkbox big on"), [](cairo_t* c, int) { checkSwitch(c, true, true); });
  forEachFrame(cr, region("checkbox small off"), [](cairo_t* c, int) { checkSwitch(c, false, false); });
  forEachFrame(cr, region("checkbox small on"), [](cairo_t* c, int) { checkSwitch(c, false, true); });

  // Labels in the interface's family (DejaVu Sans Condensed, bold), one size
  // for each group that shares a screen, so that no label of a panel looks
  // larger than its neighbour: the size is the largest at which every label
  // of the group fits its region.
  struct Text {
    const char* region;
    const char* text;
  };
  const Text panelHeadings[] = {{"label panel players", "Players"}, {"label panel sound", "Sound"},
                                {"label panel display", "Display"}, {"label panel rules", "Rules"},
                                {"heading play list", "Play list"}, {"heading map list", "Available maps"},
                                {"score heading 1", "Player"},      {"score heading 2", "Wins"}};
  const Text optionLabels[] = {
      {"label display mode", "Display mode"},        {"label view opt 1", "Merge views"},
      {"label view opt 2", "Look ahead along hull"}, {"label view opt 3", "Look ahead along turret"},
      {"label effects volume", "Effects volume"},    {"label music folder", "Music folder"},
      {"label music volume", "Music volume"},        {"label music in game", "Music in game"},
      {"label music in menus", "Music in menus"},    {"label vehicle speed", "Vehicle speed"},
      {"label rounds to win", "Rounds to win"}};
  const Text keyLabels[] = {{"label forward", "Forward"},  {"label back", "Reverse"},
                            {"label right", "Turn right"}, {"label left", "Turn left"},
                            {"label fire", "Fire"},        {"label turret", "Turret"},
                            {"label weapon", "Weapon"},    {"heading key set 1", "1"},
                            {"heading key set 2", "2"},    {"heading key set 3", "3"}};
  const Text lines[] = {{"empty list hint", "Add maps to the play list!"},
                        {"credits strip", "A game by the Brevorn team"}};
  // Every label of a group is measured before any is drawn: size starts at the group's cap
  // `largest` and drops to the smallest labelFit, so one long label shrinks all its neighbours
  // alike.
  auto drawGroup = [&](const Text* begin, const Text* end, double largest, bool leftAligned) {
    double size = largest;
    for (const Text* t = begin; t != end; ++t)
      size = std::min(size, labelFit(cr, region(t->region), t->text));
    for (const Text* t = begin; t != end; ++t) label(cr, region(t->region), t->text, size, leftAligned);
  };
  drawGroup(std::begin(panelHeadings), std::end(panelHeadings), 24, false);
  drawGroup(std::begin(optionLabels), std::end(optionLabels), 18, true);
  drawGroup(std::begin(keyLabels), std::end(keyLabels), 22, false);
  // Each hint line is its own group, so one line's fit never shrinks the other.
  for (const Text& t : lines) drawGroup(&t, &t + 1, 18, false);
  title(cr, region("title options"), "OPTIONS");
  title(cr, region("title pregame"), "MATCH");
  title(cr, region("title keys"), "KEY CONFIGURATION");
  forEachFrame(cr, region("victory picture"), [](cairo_t* c, int) { trophy(c, 199, 307); });
  backgroundTile(cr, region("background tile"));

  // Text textures (opaque fills for glyphs).
  texture(cr, region("texture title/keys"), rgb8(255, 236, 150), rgb8(220, 130, 30));
  texture(cr, region("texture ???"), rgb8(255, 150, 110), rgb8(200, 40, 20));
  texture(cr, region("texture list item"), rgb8(235, 210, 160), rgb8(190, 150, 90));
  texture(cr, region("texture list item sel"), rgb8(255, 255, 225), rgb8(230, 240, 160));
  texture(cr, region(bv::sheetregions::kOwnMenuRegions[2].name), rgb8(255, 255, 200), rgb8(255, 210, 70));
  texture(cr, region(bv::sheetregions::kOwnMenuRegions[3].name), rgb8(170, 160, 150), rgb8(120, 110, 100));
  texture(cr, region(bv::sheetregions::kOwnMenuRegions[4].name), rgb8(240, 200, 130), rgb8(200, 130, 50));
  texture(cr, region(bv::sheetregions::kOwnMenuRegions[5].name), rgb8(255, 225, 140), rgb8(210, 130, 40));
  texture(cr, region(bv::sheetregions::kOwnMenuRegions[6].name), rgb8(255, 255, 210), rgb8(255, 120, 40));

  // Logo of the three-player strip: small badge and the name.
  forEachFrame(cr, region(bv::sheetregions::kOwnMenuRegions[0].name), [](cairo_t* c, int) {
    // At scale 0.2 the medallion's radius is 92 * 0.2 = 18.4, so a badge centred at y 20 spans 1.6
    // to 38.4; the name sits at 240, midway between the two badges at 122 and 358.
    drawEmblemBadge(c, 122, 20, 0.2, false);
    drawEmblemBadge(c, 358, 20, 0.2, false);
    cairo_new_path(c);
    captionPath(c, "BREVORN", 240, 20, 30, 190, true, kSerif);
    setColor(c, kInk);
    cairo_set_line_width(c, 4);
    cairo_stroke_preserve(c);
    setColor(c, kAmber);
    cairo_fill(c);
  });
}

}  // namespace assetgen::sheets
