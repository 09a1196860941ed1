// host::ui (private): the track of a scroll bar, shared by the scroll bar
// control and the list box's own bar. A track is an arrow box at each end, the
// page areas between them and a thumb whose length shows the visible share;
// one implementation serves both axes, so the two bars lay out, hit-test, drag
// and paint alike.
#pragma once

#include <host/video.h>

#include <cstdint>

namespace host::ui::detail {

enum class TrackAxis { Horizontal, Vertical };

// Parts named along the axis: "less" is left or up, "more" right or down.
enum class TrackPart { None, LessArrow, MoreArrow, PageLess, PageMore, Thumb };

// The shortest thumb, so that it stays grabbable on a long list.
inline constexpr int32_t kMinThumbPx = 8;

// Screen rectangles of the parts.
struct TrackLayout {
  TrackAxis axis = TrackAxis::Horizontal;
  video::Rect less, more, track, thumb;
};

// Lays a track out over `strip`: arrow boxes `arrowPx` long at both ends, the
// track between them, and a thumb `visible / total` of the track long (none
// when either is not positive; then at least kMinThumbPx, at most the track)
// standing at `offset` of `span` positions (at the start when span is 0).
TrackLayout layoutTrack(TrackAxis axis, const video::Rect& strip, int32_t arrowPx, int64_t visible,
                        int64_t total, int32_t offset, int32_t span);

// The part under a screen point; None outside the strip.
TrackPart trackPartAt(const TrackLayout& layout, int32_t x, int32_t y);

// The offset (0..span) for the thumb dragged to the pointer at (x, y) when it
// was grabbed `grabPx` from its start, rounded to the nearest position.
int32_t trackOffsetForPointer(const TrackLayout& layout, int32_t x, int32_t y, int32_t grabPx, int32_t span);

// Where a point lies along the axis, relative to the thumb's start (to keep
// the grab offset when the thumb is pressed).
int32_t alongThumb(const TrackLayout& layout, int32_t x, int32_t y);

// Paints the track into `canvas`, whose top-left corner is `strip`'s: the
// groove, a pressed page area lighter, the metal arrow boxes (the pressed one
// sunken, the hovered one lit) with their arrow heads, and the thumb with its
// grip.
void paintTrack(video::Surface& canvas, const TrackLayout& layout, const video::Rect& strip,
                TrackPart pressed, TrackPart hovered = TrackPart::None);

}  // namespace host::ui::detail
