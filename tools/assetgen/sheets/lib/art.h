// The artwork of the sheets, one function per group of regions. Each draws
// into a cairo context whose surface is a whole sheet (transparent at start).
#pragma once

#include <cairo.h>

namespace assetgen::sheets {

void drawGroundTiles(cairo_t* cr);      // ground families, mines
void drawTerrainPieces(cairo_t* cr);    // walls, trees, boulders, decorations, wrecks, gates, pads
void drawVehicles(cairo_t* cr);         // tanks, turrets, aircraft, gunship, monster
void drawEffects(cairo_t* cr);          // projectiles, explosions, flames, force field
void drawPickupsAndPanel(cairo_t* cr);  // crates, power-ups, icons, status panel pieces, flags, pointers
void drawMainMenuArt(cairo_t* cr);      // main-menu buttons and the emblem (game sheet)
void drawMenuSheet(cairo_t* cr);        // every region of the menu sheet
// The badge of the emblem (medallion with a tank, optionally crossed shells
// behind it), about 250 units across at scale 1; shared with the icon and logo.
void drawEmblemBadge(cairo_t* cr, double cx, double cy, double scale, bool shells = true);

}  // namespace assetgen::sheets
