// host::ui: one scroll-bar track for both axes (see track.h).
#include "track.h"

#include <algorithm>

#include "style.h"
#include "widgets.h"

namespace host::ui::detail {

namespace {

// Coordinates along and across the axis, so that the arithmetic below is
// written once.
bool horizontal(TrackAxis a) {
  return a == TrackAxis::Horizontal;
}
int32_t lo(TrackAxis a, const video::Rect& r) {
  return horizontal(a) ? r.left : r.top;
}
int32_t hi(TrackAxis a, const video::Rect& r) {
  return horizontal(a) ? r.right : r.bottom;
}
int32_t crossLo(TrackAxis a, const video::Rect& r) {
  return horizontal(a) ? r.top : r.left;
}
int32_t crossHi(TrackAxis a, const video::Rect& r) {
  return horizontal(a) ? r.bottom : r.right;
}
int32_t length(TrackAxis a, const video::Rect& r) {
  return hi(a, r) - lo(a, r);
}
int32_t along(TrackAxis a, int32_t x, int32_t y) {
  return horizontal(a) ? x : y;
}
// A rectangle from its extent along the axis and across it.
video::Rect make(TrackAxis a, int32_t alongLo, int32_t alongHi, int32_t acrossLo, int32_t acrossHi) {
  return horizontal(a) ? video::Rect{alongLo, acrossLo, alongHi, acrossHi}
                       : video::Rect{acrossLo, alongLo, acrossHi, alongHi};
}

// Half-open test: the right and bottom edges are outside, so a point on an edge shared by two
// parts belongs to only one of them.
bool in(const video::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// Arrow boxes are cut from both ends and the rest is the track. Example: a strip 0..100 along with
// arrowPx 16 gives a track of 16..84, so trackLen is 68. With visible 10 of total 40 the thumb is
// 68*10/40 = 17 long. With offset 30 of span 30 it stands at 16 + 30*(68-17)/30 = 67, which is
// 67..84, flush with the track's end.
TrackLayout layoutTrack(TrackAxis axis, const video::Rect& strip, int32_t arrowPx, int64_t visible,
                        int64_t total, int32_t offset, int32_t span) {
  TrackLayout t;
  t.axis = axis;
  const int32_t a0 = crossLo(axis, strip), a1 = crossHi(axis, strip);
  const int32_t start = lo(axis, strip), end = hi(axis, strip);
  t.less = make(axis, start, start + arrowPx, a0, a1);
  t.more = make(axis, end - arrowPx, end, a0, a1);
  t.track = make(axis, start + arrowPx, end - arrowPx, a0, a1);
  // When the two arrow boxes overlap on a short strip, the track's length comes out negative and
  // is taken as 0.
  const int32_t trackLen = std::max(0, length(axis, t.track));
  // The product is formed in 64 bits so that a large visible count cannot overflow before the
  // division.
  int32_t thumbLen = visible > 0 && total > 0 ? static_cast<int32_t>(int64_t(trackLen) * visible / total) : 0;
  // The upper bound is applied last, so on a track shorter than kMinThumbPx the thumb is the whole
  // track.
  thumbLen = std::min(trackLen, std::max(kMinThumbPx, thumbLen));
  // Only the room left beside the thumb (trackLen - thumbLen) is scaled, so offset == span puts
  // the thumb's end on the track's end.
  const int32_t at = lo(axis, t.track) +
                     (span > 0 ? static_cast<int32_t>(int64_t(offset) * (trackLen - thumbLen) / span) : 0);
  t.thumb = make(axis, at, at + thumbLen, a0, a1);
  return t;
}

// Arrows are tested before the thumb and the thumb before the track. The remaining track points
// are split at the thumb's start into the page before it and the page after it.
TrackPart trackPartAt(const TrackLayout& t, int32_t x, int32_t y) {
  if (in(t.less, x, y)) return TrackPart::LessArrow;
  if (in(t.more, x, y)) return TrackPart::MoreArrow;
  if (in(t.thumb, x, y)) return TrackPart::Thumb;
  if (in(t.track, x, y))
    return along(t.axis, x, y) < lo(t.axis, t.thumb) ? TrackPart::PageLess : TrackPart::PageMore;
  return TrackPart::None;
}

// Inverts the scaling in layoutTrack and rounds to the nearest position by adding room/2. Example:
// with room 51 and span 30, a thumb start 26 pixels into the track gives (26*30 + 25)/51 = 15.
int32_t trackOffsetForPointer(const TrackLayout& t, int32_t x, int32_t y, int32_t grabPx, int32_t span) {
  const int32_t room = length(t.axis, t.track) - length(t.axis, t.thumb);
  if (room <= 0 || span <= 0) return 0;
  // Subtracting grabPx, the value alongThumb returned at the press, keeps the same point of the
  // thumb under the pointer. Clamping stops the thumb at either end.
  const int32_t offset = std::clamp(along(t.axis, x, y) - grabPx - lo(t.axis, t.track), 0, room);
  return static_cast<int32_t>((int64_t(offset) * span + room / 2) / room);
}

int32_t alongThumb(const TrackLayout& t, int32_t x, int32_t y) {
  return along(t.axis, x, y) - lo(t.axis, t.thumb);
}

// Layout rectangles are in screen coordinates. The local lambda shifts them by the strip's
// top-left corner into canvas coordinates.
void paintTrack(video::Surface& canvas, const TrackLayout& t, const video::Rect& strip, TrackPart pressed,
                TrackPart hovered) {
  const TrackAxis axis = t.axis;
  auto local = [&](video::Rect r) {
    return video::Rect{r.left - strip.left, r.top - strip.top, r.right - strip.left, r.bottom - strip.top};
  };
  const int32_t a0 = crossLo(axis, strip), a1 = crossHi(axis, strip);
  // The groove: dark, shaded along its lit-from-above side.
  const video::Rect all{0, 0, canvas.width(), canvas.height()};
  fillRgb(canvas, all, style::kGroove);
  if (horizontal(axis))
    style::gradient(canvas, all, style::darker(style::kGroove, 0.45), style::lighter(style::kGroove, 0.08));
  else
    fillRgb(canvas, {0, 0, 1, canvas.height()}, style::darker(style::kGroove, 0.45));
  // The pressed page runs from the track's start to the thumb's start, or from the thumb's end to
  // the track's end.
  if (pressed == TrackPart::PageLess)
    fillRgb(canvas, local(make(axis, lo(axis, t.track), lo(axis, t.thumb), a0, a1)), style::kGroovePressed);
  if (pressed == TrackPart::PageMore)
    fillRgb(canvas, local(make(axis, hi(axis, t.thumb), hi(axis, t.track), a0, a1)), style::kGroovePressed);
  bevelBox(canvas, local(t.less), pressed == TrackPart::LessArrow, hovered == TrackPart::LessArrow);
  bevelBox(canvas, local(t.more), pressed == TrackPart::MoreArrow, hovered == TrackPart::MoreArrow);
  if (length(axis, t.thumb) > 0) {
    const video::Rect thumb = local(t.thumb);
    bevelBox(canvas, thumb, pressed == TrackPart::Thumb, hovered == TrackPart::Thumb);
    // Grip: three short grooves across the middle of a thumb long enough.
    const int32_t len = length(axis, thumb), breadth = crossHi(axis, thumb) - crossLo(axis, thumb);
    // Thumbs shorter than 12 pixels along, or narrower than 8 across, get no grip.
    if (len >= 12 && breadth >= 8) {
      const int32_t mid = (lo(axis, thumb) + hi(axis, thumb)) / 2;
      const int32_t c0 = crossLo(axis, thumb) + breadth / 4, c1 = crossHi(axis, thumb) - breadth / 4;
      for (int32_t k = -1; k <= 1; ++k) {
        // The grooves sit at mid-3, mid and mid+3. Each is a dark pixel followed by a light one,
        // and they span the middle half of the thumb's breadth.
        const int32_t at = mid + 3 * k;
        fillRgb(canvas, make(axis, at - 1, at, c0, c1), style::kInk);
        fillRgb(canvas, make(axis, at, at + 1, c0, c1), {226, 198, 150});
      }
    }
  }
  const bool across = horizontal(axis);
  // The arrow heads are drawn after the bevel boxes so that they show on top of them.
  style::arrow(canvas, local(t.less), across ? style::Pointing::Left : style::Pointing::Up);
  style::arrow(canvas, local(t.more), across ? style::Pointing::Right : style::Pointing::Down);
}

}  // namespace host::ui::detail
