// Drawing helpers shared by the sheet artwork: colours, lighting from the top
// left, outlines, tileable noise, text, and the per-frame drawing loop.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "regions.h"

namespace assetgen::sheets {

// A colour with channels 0..1.
struct Rgb {
  double r, g, b;
};

constexpr Rgb rgb8(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white
Rgb darken(Rgb c, double t);   // towards black

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// Player colours 0..3: red, blue, yellow, green.
Rgb playerColor(int player);

// Fills the current path with a colour lit from the top left of the screen
// (the gradient is laid in device space, so rotated models keep one light),
// then outlines it with a darker line of the given width (0 = none). The path
// is consumed.
void fillLit(cairo_t* cr, Rgb base, double outlineWidth = 1.0, double contrast = 0.35);

// Like fillLit with a radial highlight, for round things (domes, balls).
void fillDome(cairo_t* cr, Rgb base, double outlineWidth = 1.0);

// Appends a rounded rectangle to the path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Deterministic hash of integer coordinates to [0, 1).
double hash01(int x, int y, int seed);

// Value noise in [0, 1) that repeats every periodX x periodY pixels, built from
// lattices of cellsX x cellsY cells (the period must divide evenly).
double tiledNoise(double x, double y, int periodX, int periodY, int cellsX, int cellsY, int seed);

// Text placed centred on (cx, cy), scaled down to fit maxWidth, filled with a
// colour and outlined in dark so it reads over any background.
void drawCaption(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth, Rgb fill,
                 Rgb outline, double outlineWidth = 2.0, bool bold = true,
                 const char* family = "DejaVu Sans");

// Appends the outline of text centred at (cx, cy) to the path (for patterned fills).
void captionPath(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth,
                 bool bold = true, const char* family = "DejaVu Sans");

// Runs draw(cr, n) for every frame of the region, with the drawing clipped to
// the frame and the origin moved to its top-left corner.
void forEachFrame(cairo_t* cr, const RegionDef& region, const std::function<void(cairo_t*, int)>& draw);

// Runs draw(cr, n) for every frame with the origin at the frame's hot spot
// (pixel centre), rotated clockwise by angleDeg(n); draw builds the model.
void forEachRotatedFrame(cairo_t* cr, const RegionDef& region, const std::function<double(int)>& angleDeg,
                         const std::function<void(cairo_t*, int)>& draw);

// Direct pixel access to an image surface (ARGB32, premultiplied).
struct PixelAccess {
  explicit PixelAccess(cairo_surface_t* s);
  ~PixelAccess();
  void set(int x, int y, Rgb c);  // opaque pixel
  uint32_t* data;
  int stride;  // in pixels
  cairo_surface_t* surface;
};

}  // namespace assetgen::sheets
