/*
 * Provides Cairo drawing helpers for sheet artwork: colour blending, gradient fills that use up
 * the current path, rounded rectangles, tileable value noise, fitted captions, per-frame loops and
 * direct pixel writes. fillLit and fillDome read the current path's device-space extents to place
 * their gradient, so callers build a path first and then call one of them. forEachFrame and
 * forEachRotatedFrame take each frame's position from frameOrigin, clip and move the origin, and
 * then hand control to the caller's draw function. PixelAccess flushes its surface when built and
 * marks it dirty when destroyed, so Cairo drawing should not touch that surface while one is
 * alive.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen::sheets {

// Linear blend per channel: t=0 gives a and t=1 gives b, so mix(black, white, 0.25) is 0.25 in
// every channel. Results are not clamped here; only PixelAccess::set clamps.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) {
  return mix(c, {1, 1, 1}, t);
}
Rgb darken(Rgb c, double t) {
  return mix(c, {0, 0, 0}, t);
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Rgb playerColor(int player) {
  static constexpr Rgb kColors[] = {rgb8(215, 40, 35), rgb8(45, 95, 225), rgb8(240, 205, 40),
                                    rgb8(50, 175, 60)};
  // The mask maps any int to 0..3, so player 5 gets index 1 (blue) and player -1 gets index 3
  // (green).
  return kColors[player & 3];
}

void fillLit(cairo_t* cr, Rgb base, double outlineWidth, double contrast) {
  cairo_save(cr);
  // With the identity matrix, both the path extents and the gradient are in device pixels, and so
  // is the outline width at stroke time, whatever scale or rotation the model was built with.
  cairo_identity_matrix(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_pattern_t* p = cairo_pattern_create_linear(x1, y1, x2, y2);
  // With the default contrast 0.35, the top left is lightened by 0.28 and the bottom right is
  // darkened by 0.35.
  const Rgb hi = lighten(base, contrast * 0.8), lo = darken(base, contrast);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  // The path is kept so that it can be stroked next.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  if (outlineWidth > 0) {
    setColor(cr, darken(base, 0.65));
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    // cairo_restore does not reset the path, so the path kept by fill_preserve has to be cleared
    // here to honour the rule that the path is consumed.
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

void fillDome(cairo_t* cr, Rgb base, double outlineWidth) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  // Example: a 20x20 box at the origin gives cx=cy=10 and r=10, a highlight centred at (6.5, 6.5)
  // with radius 1, and an outer circle of radius 11 so the darkest stop lies just past the box.
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, r = std::max(x2 - x1, y2 - y1) / 2;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r * 1.1);
  const Rgb hi = lighten(base, 0.45), lo = darken(base, 0.4);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.5, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  if (outlineWidth > 0) {
    setColor(cr, darken(base, 0.65));
    cairo_set_line_width(cr, outlineWidth);
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Clamping to half of each side keeps opposite arcs from overlapping: w=10, h=6, r=5 becomes
  // r=3, which makes the short sides full semicircles.
  r = std::min({r, w / 2, h / 2});
  // A new sub-path stops the first arc from being joined by a line to any earlier current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

double hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps modulo 2^32, so large and negative inputs (after the cast) stay well
  // defined.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits divided by 2^24 give at most (2^24-1)/2^24, which keeps the result below 1.
  return (h & 0xFFFFFF) / 16777216.0;
}

double tiledNoise(double x, double y, int periodX, int periodY, int cellsX, int cellsY, int seed) {
  // Converts pixels to cell units: with period 64 and 8 cells, x=20 gives fx=2.5.
  const double fx = x * cellsX / periodX, fy = y * cellsY / periodY;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  auto at = [&](int cx, int cy) {
    // The double modulo wraps negative indices too (-1 with 8 cells gives 7), and it makes cell
    // cellsX equal to cell 0, which is why the noise repeats every period.
    cx = ((cx % cellsX) + cellsX) % cellsX;
    cy = ((cy % cellsY) + cellsY) % cellsY;
    return hash01(cx, cy, seed);
  };
  // Smoothstep removes the slope jump at cell edges that plain bilinear blending would leave.
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double sx = smooth(tx), sy = smooth(ty);
  const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return a + (b - a) * sy;
}

static void placeText(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth,
                      bool bold, const char* family) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // Text width scales linearly with font size, so this shrinks the text to exactly maxWidth. The
  // text is measured again because centring needs the final extents.
  if (e.width > maxWidth && e.width > 0) {
    size *= maxWidth / e.width;
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text, &e);
  }
  // Subtracting the bearings centres the ink box, not the glyph origin, on (cx, cy).
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text);
}

void captionPath(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth, bool bold,
                 const char* family) {
  placeText(cr, text, cx, cy, size, maxWidth, bold, family);
}

void drawCaption(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth, Rgb fill,
                 Rgb outline, double outlineWidth, bool bold, const char* family) {
  cairo_save(cr);
  // Clears any pending path so that only the text is stroked and filled.
  cairo_new_path(cr);
  // A stroke adds half its width on each side, so the text is fitted into maxWidth - outlineWidth.
  // For example, with 100 and 2 the text is at most 98 wide and the outline brings it to 100.
  placeText(cr, text, cx, cy, size, maxWidth - outlineWidth, bold, family);
  if (outlineWidth > 0) {
    setColor(cr, outline);
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline is stroked first so that the fill covers its inner half and the letters keep
    // their full shape.
    cairo_stroke_preserve(cr);
  }
  setColor(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void forEachFrame(cairo_t* cr, const RegionDef& region, const std::function<void(cairo_t*, int)>& draw) {
  for (int n = 0; n < region.frames; ++n) {
    const Point o = frameOrigin(region, n);
    cairo_save(cr);
    // The clip is set in sheet coordinates before the translate. Afterwards, draw works in
    // frame-local coordinates and cannot spill into neighbouring frames.
    cairo_rectangle(cr, o.x, o.y, region.w(), region.h());
    cairo_clip(cr);
    cairo_translate(cr, o.x, o.y);
    cairo_new_path(cr);
    draw(cr, n);
    cairo_restore(cr);
  }
}

void forEachRotatedFrame(cairo_t* cr, const RegionDef& region, const std::function<double(int)>& angleDeg,
                         const std::function<void(cairo_t*, int)>& draw) {
  forEachFrame(cr, region, [&](cairo_t* c, int n) {
    // The +0.5 puts the origin at the centre of the hot-spot pixel. In Cairo's y-down space a
    // positive angle turns clockwise on screen.
    cairo_translate(c, region.hotX + 0.5, region.hotY + 0.5);
    cairo_rotate(c, angleDeg(n) * M_PI / 180.0);
    draw(c, n);
  });
}

PixelAccess::PixelAccess(cairo_surface_t* s) : surface(s) {
  cairo_surface_flush(s);
  // The stride is given in bytes and is divided by 4 so it indexes uint32_t pixels.
  data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  stride = cairo_image_surface_get_stride(s) / 4;
}

PixelAccess::~PixelAccess() {
  // Tells Cairo that its pixel data changed behind its back.
  cairo_surface_mark_dirty(surface);
}

void PixelAccess::set(int x, int y, Rgb c) {
  // Each channel is clamped to 0..1 and rounded to 0..255. Alpha is always 0xFF, so
  // premultiplication changes nothing. The caller must keep x and y inside the surface.
  auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  data[y * stride + x] = 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

}  // namespace assetgen::sheets
