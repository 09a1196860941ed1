// host::ui: the materials of the self-painted controls (see style.h).
#include "style.h"

#include <algorithm>
#include <cmath>

#include "widgets.h"

namespace host::ui::detail::style {

namespace {

text::Rgb mix(text::Rgb a, text::Rgb b, double t) {
  auto ch = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::clamp(std::lround(x + (y - x) * t), 0L, 255L));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Plate colours: the top and bottom of the face, the lit and shaded edges.
struct PlateColours {
  text::Rgb top, bottom, lit, shade;
};
// Normal breaks out to the final return, which also serves any value outside the enum.
PlateColours plateColours(Look look) {
  switch (look) {
    case Look::Hovered:
      return {{206, 174, 124}, {126, 98, 66}, {246, 222, 170}, {44, 26, 12}};
    case Look::Pressed:
      return {{74, 56, 38}, {124, 98, 70}, {40, 24, 12}, {170, 140, 100}};
    case Look::Normal:
      break;
  }
  return {{176, 148, 108}, {102, 80, 56}, {224, 196, 146}, {40, 24, 12}};
}

}  // namespace

// For example, {100, 0, 0} with amount 0.5 becomes {178, 128, 128} after rounding.
text::Rgb lighter(text::Rgb c, double amount) {
  return mix(c, {255, 255, 255}, amount);
}

text::Rgb darker(text::Rgb c, double amount) {
  return mix(c, {0, 0, 0}, amount);
}

void gradient(video::Surface& s, const video::Rect& r, text::Rgb top, text::Rgb bottom) {
  const int32_t h = r.height();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // t runs from 0 on the top row to 1 on the bottom row; for h 5 it takes 0, .25, .5, .75 and 1.
    // A one-row rect uses `top` and avoids dividing by zero.
    const double t = h > 1 ? double(y - r.top) / (h - 1) : 0.0;
    fillRgb(s, {r.left, y, r.right, y + 1}, mix(top, bottom, t));
  }
}

void frame(video::Surface& s, const video::Rect& r, text::Rgb c) {
  // Four one-pixel strips; the corner pixels are filled twice.
  fillRgb(s, {r.left, r.top, r.right, r.top + 1}, c);
  fillRgb(s, {r.left, r.bottom - 1, r.right, r.bottom}, c);
  fillRgb(s, {r.left, r.top, r.left + 1, r.bottom}, c);
  fillRgb(s, {r.right - 1, r.top, r.right, r.bottom}, c);
}

void plate(video::Surface& s, const video::Rect& r, Look look) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const PlateColours c = plateColours(look);
  gradient(s, r, c.top, c.bottom);
  // Below 3 pixels the inner rect would be empty, so such plates keep only the gradient.
  if (r.width() < 3 || r.height() < 3) return;
  // Outline, then the lit and shaded edges inside it.
  frame(s, r, kInk);
  const video::Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  fillRgb(s, {in.left, in.top, in.right, in.top + 1}, c.lit);
  fillRgb(s, {in.left, in.top, in.left + 1, in.bottom}, c.lit);
  fillRgb(s, {in.left, in.bottom - 1, in.right, in.bottom}, c.shade);
  fillRgb(s, {in.right - 1, in.top, in.right, in.bottom}, c.shade);
}

void well(video::Surface& s, const video::Rect& r, text::Rgb back, bool hovered) {
  if (r.width() <= 0 || r.height() <= 0) return;
  fillRgb(s, r, back);
  // As with plate, a rect under 3 pixels keeps just its fill.
  if (r.width() < 3 || r.height() < 3) return;
  fillRgb(s, {r.left, r.top, r.right, r.top + 1}, kInk);
  fillRgb(s, {r.left, r.top, r.left + 1, r.bottom}, kInk);
  const text::Rgb lit = hovered ? text::Rgb{196, 150, 96} : text::Rgb{150, 104, 60};
  fillRgb(s, {r.left, r.bottom - 1, r.right, r.bottom}, lit);
  fillRgb(s, {r.right - 1, r.top, r.right, r.bottom}, lit);
}

void highlight(video::Surface& s, const video::Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  fillRgb(s, r, kHighlight);
  // Edge rows are drawn only from height 3 up, so at least one row of the base colour shows
  // between them.
  if (r.height() >= 3) {
    fillRgb(s, {r.left, r.top, r.right, r.top + 1}, kHighlightLit);
    fillRgb(s, {r.left, r.bottom - 1, r.right, r.bottom}, kHighlightShade);
  }
}

void arrow(video::Surface& s, const video::Rect& box, Pointing to) {
  const bool horizontal = to == Pointing::Left || to == Pointing::Right;
  const int32_t across = horizontal ? box.height() : box.width();
  // For a 16-pixel box this is 16 / 4 + 1 = 5; it is never below 2.
  const int32_t size = std::max(2, across / 4 + 1);  // half the base, and the length
  const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  auto paint = [&](int32_t ox, int32_t oy, text::Rgb c) {
    for (int32_t i = 0; i < size; ++i) {
      // Row i of the triangle, from its tip (half-width i) to its base.
      switch (to) {
        case Pointing::Left:
          // Column i sits i pixels from the tip and spans rows cy - i to cy + i. For size 5 and cx
          // 8, the columns run 6 to 10, with heights 1, 3, 5, 7 and 9.
          fillRgb(s, {cx - size / 2 + i + ox, cy - i + oy, cx - size / 2 + i + 1 + ox, cy + i + 1 + oy}, c);
          break;
        case Pointing::Right:
          fillRgb(s, {cx + size / 2 - i + ox, cy - i + oy, cx + size / 2 - i + 1 + ox, cy + i + 1 + oy}, c);
          break;
        case Pointing::Up:
          fillRgb(s, {cx - i + ox, cy - size / 2 + i + oy, cx + i + 1 + ox, cy - size / 2 + i + 1 + oy}, c);
          break;
        case Pointing::Down:
          fillRgb(s, {cx - i + ox, cy + size / 2 - i + oy, cx + i + 1 + ox, cy + size / 2 - i + 1 + oy}, c);
          break;
      }
    }
  };
  // The light copy is shifted one pixel right and down and painted first; the ink copy drawn over
  // it leaves only its lower-right edge visible.
  paint(1, 1, {232, 204, 150});
  paint(0, 0, kInk);
}

}  // namespace host::ui::detail::style
