// The menus' backdrop: the rust-plate tile lit from above the middle of the
// page and falling off into a dark vignette at its edges, and the soft
// shadows that buttons and the emblem cast onto it. The light is a function
// of the page position alone, so every part of a menu that tiles the
// background (a whole redraw, a list item, a button's own redraw) shows the
// same lit picture.
#pragma once

#include <cstdint>

#include "core/modes.h"
#include "platform/display.h"

namespace bv {

// The menu sheet's background tile.
inline constexpr Rect kBackdropTile{0, 600, 756, 1112};

// Whether tiling the background tile from the menu sheet lights it. The menu
// screens turn it on when they are entered; the round turns it off (its
// panels tile the same picture unlit).
void setBackdropLit(bool lit);
bool backdropLit();

// The light at pixel (x, y) of a width x height page: 256 leaves a pixel as
// drawn, more brightens it (the middle of the page), less darkens it (the
// vignette towards the edges and corners).
int backdropLight(int x, int y, int width, int height);

// The darkening (256 = none) that a picture with shadow offset (dx, dy)
// casts at a point: `covered` of `taps` sample points of its offset outline
// lie on the picture.
inline constexpr int kShadowTaps = 5;
int shadowLight(int covered);

}  // namespace bv
