// The menus' lit backdrop as a 16-bit page shows it, for e2e cases that check
// the background around pictures or text: the menu sheet's tile lit by the
// game's own backdrop light and (near a button or the emblem) darkened by one
// of its shadow's steps. Needs the game's platform layer.
#pragma once

#include <cstdint>

#include "harness.h"
#include "platform/backdrop.h"
#include "platform/pixels.h"
#include "screens.h"

namespace e2e {

// The backdrop at page pixel (x, y) of a width x height page, in `covered`
// of the shadow's taps (0: in no shadow).
inline Rgb litBackdrop565(const Image& menuSheet, int x, int y, int width, int height, int covered = 0) {
  const Rgb c = quantise565(menuSheet.at(x % 756, 600 + y % 512));
  const bv::PixelFormat f = bv::pixelFormat565();
  std::uint32_t p =
      (std::uint32_t(c.r >> 3) << 11) | (std::uint32_t(c.g >> 2) << 5) | std::uint32_t(c.b >> 3);
  p = bv::scalePixel(p, f, bv::backdropLight(x, y, width, height));
  if (covered > 0) p = bv::scalePixel(p, f, bv::shadowLight(covered));
  return {std::uint8_t(((p >> 11) & 31) << 3), std::uint8_t(((p >> 5) & 63) << 2),
          std::uint8_t((p & 31) << 3)};
}

// Whether `got` is the backdrop at (x, y), in no shadow or in one of its steps.
inline bool showsBackdrop565(Rgb got, const Image& menuSheet, int x, int y, int width, int height) {
  for (int covered = 0; covered <= bv::kShadowTaps; ++covered)
    if (got == litBackdrop565(menuSheet, x, y, width, height, covered)) return true;
  return false;
}

}  // namespace e2e
