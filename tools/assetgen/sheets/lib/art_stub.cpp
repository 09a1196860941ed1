/*
 * Empty definitions of the sheet drawing entry points, so the library links without painting any
 * artwork.
 */
#include "art.h"
namespace assetgen::sheets {
void drawTerrainPieces(cairo_t*) {}
void drawVehicles(cairo_t*) {}
void drawEffects(cairo_t*) {}
void drawPickupsAndPanel(cairo_t*) {}
void drawMainMenuArt(cairo_t*) {}
void drawMenuSheet(cairo_t*) {}
void drawEmblemBadge(cairo_t*, double, double, double) {}
}  // namespace assetgen::sheets
