// What the menus' lit backdrop shows at a page pixel, for tests that check
// the background around pictures: the menu sheet's tile at that place, lit
// by the backdrop's light, and (near a button or the emblem) darkened by one
// of the shadow's steps.
#pragma once

#include <cstdint>

#include "platform/backdrop.h"
#include "platform/display.h"
#include "platform/pixels.h"

namespace bv::test {

// The tile pixel of the menu sheet under page pixel (x, y), lit.
inline std::uint32_t litBackdrop(int x, int y) {
  const std::uint32_t tile = display.menuBitmap->pixel(x % 756, 600 + y % 512);
  return scalePixel(tile, display.format, backdropLight(x, y, display.screenWidth, display.screenHeight));
}

// Whether `got` is the lit backdrop at (x, y), in no shadow or in one of its steps.
inline bool showsBackdrop(std::uint32_t got, int x, int y) {
  const std::uint32_t lit = litBackdrop(x, y);
  for (int covered = 0; covered <= kShadowTaps; ++covered)
    if (got == scalePixel(lit, display.format, shadowLight(covered))) return true;
  return false;
}

}  // namespace bv::test
