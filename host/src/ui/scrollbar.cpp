// host::ui: the horizontal scroll bar painted by this layer.
#include <host/sys.h>

#include <algorithm>

#include "track.h"
#include "widgets.h"

namespace host::ui {

namespace {

using detail::TrackPart;
using detail::Widget;

// A horizontal scroll bar widget that keeps its range, page and position in `info` and turns mouse
// actions into WM_HSCROLL requests to its parent. The mouse handlers never change `info.pos`; only
// the scroll* setters below do. A press on the thumb starts a drag that moves a private
// `trackPos`. A press elsewhere sends one step at once, and `idle` repeats it while that part
// stays under the pointer. Layout is recomputed from the window rectangle and `info` on every
// query, so it follows each change.
class ScrollBar : public Widget {
 public:
  using Widget::Widget;

  // The highest start position at which a whole page still fits. For min 0, max 99 and page 10 it
  // is 90. A page of 0 or 1 gives max. A page wider than the range gives min, so the result is
  // never below min.
  int32_t maxPos() const { return std::max(info.min, info.max - std::max(info.page - 1, 0)); }
  // Because maxPos is never below min, the clamp bounds are always in order.
  int32_t clampPos(int32_t p) const { return std::clamp(p, info.min, maxPos()); }

  // Arrow boxes as long as the bar is high (at most half its width each), the
  // thumb `page` of the range long.
  detail::TrackLayout geometry() const {
    const video::Rect r = windowRect(window);
    const int32_t arrow = std::min(r.height(), r.width() / 2);
    // Computed in 64 bits because max - min + 1 can overflow int32 for a range spanning most of
    // it.
    const int64_t range = int64_t(info.max) - info.min + 1;
    // During a drag the thumb is drawn at `trackPos`, not `info.pos`, made zero-based like the
    // range.
    const int32_t p = (tracking ? trackPos : info.pos) - info.min;
    return detail::layoutTrack(detail::TrackAxis::Horizontal, r, arrow, info.page, range, p,
                               maxPos() - info.min);
  }

  TrackPart partAt(int32_t x, int32_t y) const { return detail::trackPartAt(geometry(), x, y); }

  // Sends a request; false when the parent destroyed the bar meanwhile.
  bool request(uint32_t code, int32_t position) {
    // The handle is copied before the send, so the check afterwards does not depend on members of
    // a bar the parent may have destroyed.
    const Hwnd self = window;
    // Only the low 16 bits of the position fit in the parameter; for example 70000 arrives as
    // 4464.
    sendMessage(parent, WM_HSCROLL, makeWParam(code, static_cast<uint32_t>(position) & 0xFFFFu),
                reinterpret_cast<LParam>(self));
    return detail::widgetOf(self) == this;
  }

  // The request of a held part, or none when the pointer has left it (a page
  // area also stops once the thumb reaches the pointer).
  bool repeatRequest() {
    // Each case checks the pointer first, and `&&` skips the request once the pointer has left the
    // pressed part. The result is also false when the request finds the bar destroyed.
    switch (pressed) {
      case TrackPart::LessArrow:
        return partAt(mouseX, mouseY) == TrackPart::LessArrow && request(SB_LINELEFT, 0);
      case TrackPart::MoreArrow:
        return partAt(mouseX, mouseY) == TrackPart::MoreArrow && request(SB_LINERIGHT, 0);
      case TrackPart::PageLess:
        return partAt(mouseX, mouseY) == TrackPart::PageLess && request(SB_PAGELEFT, 0);
      case TrackPart::PageMore:
        return partAt(mouseX, mouseY) == TrackPart::PageMore && request(SB_PAGERIGHT, 0);
      default:
        return false;
    }
  }

  void mouseDown(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    pressed = partAt(x, y);
    dirty = true;
    if (pressed == TrackPart::Thumb) {
      tracking = true;
      trackPos = info.pos;
      // Remembers where on the thumb it was grabbed, so dragging moves the thumb by the pointer's
      // motion instead of snapping its edge to the pointer.
      dragOffset = detail::alongThumb(geometry(), x, y);
      return;
    }
    // The first repeat waits the longer delay; the request below is the immediate step of the
    // press.
    nextRepeat = sys::tickCount() + kScrollRepeatDelayMs;
    repeatRequest();
  }

  void mouseMove(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    // The coordinates are stored even without a drag, because repeatRequest tests them for held
    // arrows and page areas.
    if (!tracking) return;
    const int32_t span = maxPos() - info.min;
    const int32_t p = clampPos(info.min + detail::trackOffsetForPointer(geometry(), x, y, dragOffset, span));
    // Moves within the same position send nothing, so the parent gets one SB_THUMBTRACK per
    // distinct value.
    if (p == trackPos) return;
    trackPos = p;
    dirty = true;
    request(SB_THUMBTRACK, p);
  }

  void mouseUp(int32_t, int32_t) override {
    const bool wasTracking = tracking;
    // State is reset before any request, since the parent's handler may destroy the bar.
    tracking = false;
    pressed = TrackPart::None;
    dirty = true;
    // If the bar is gone after SB_THUMBPOSITION, it returns at once and sends no SB_ENDSCROLL.
    if (wasTracking && !request(SB_THUMBPOSITION, trackPos)) return;
    request(SB_ENDSCROLL, 0);
  }

  void idle(uint32_t now) override {
    if (pressed == TrackPart::None || pressed == TrackPart::Thumb) return;
    // A wrap-safe comparison. With nextRepeat 0xFFFFFFF0 and now 0x10, the difference is 32, so
    // the repeat is due.
    if (static_cast<int32_t>(now - nextRepeat) < 0) return;
    nextRepeat = now + kScrollRepeatMs;
    repeatRequest();
  }

  // The part is passed as a plain int; paint casts `hoveredPart` back to TrackPart.
  int32_t hoverPart(int32_t x, int32_t y) const override { return static_cast<int32_t>(partAt(x, y)); }

  void paint(video::Surface& canvas) override {
    detail::paintTrack(canvas, geometry(), windowRect(window), pressed,
                       hovered ? static_cast<TrackPart>(hoveredPart) : TrackPart::None);
  }

  ScrollInfo info;
  bool tracking = false;
  int32_t trackPos = 0;
  int32_t dragOffset = 0;
  TrackPart pressed = TrackPart::None;
  int32_t mouseX = 0, mouseY = 0;
  uint32_t nextRepeat = 0;
};

ScrollBar* barOf(Hwnd control) {
  // Yields null for handles of any other kind, so each setter and getter below does nothing on
  // them.
  return controlKind(control) == ControlKind::ScrollBar ? static_cast<ScrollBar*>(detail::widgetOf(control))
                                                        : nullptr;
}

}  // namespace

Hwnd createScrollBar(Hwnd parent, uint32_t id) {
  Hwnd h = createControl(ControlKind::ScrollBar, parent, id);
  // The widget is attached only when the control was created; a null handle is returned as is.
  if (h) detail::attachWidget(h, std::make_unique<ScrollBar>(h, parent));
  return h;
}

// The picture follows every change; `redraw` is accepted for the callers'
// sake (a repaint of the overlay is cheap and nothing may show stale).
void scrollSetRange(Hwnd control, int32_t min, int32_t max, bool) {
  if (ScrollBar* b = barOf(control)) {
    b->info.min = min;
    // Max is raised to min, so the range always holds at least one value.
    b->info.max = std::max(min, max);
    // Re-clamped because a narrower range or larger page can leave the old position past maxPos.
    b->info.pos = b->clampPos(b->info.pos);
    b->dirty = true;
  }
}

void scrollSetPage(Hwnd control, int32_t page, bool) {
  if (ScrollBar* b = barOf(control)) {
    // A negative page counts as 0.
    b->info.page = std::max(0, page);
    b->info.pos = b->clampPos(b->info.pos);
    b->dirty = true;
  }
}

void scrollSetPos(Hwnd control, int32_t pos, bool) {
  if (ScrollBar* b = barOf(control)) {
    b->info.pos = b->clampPos(pos);
    b->dirty = true;
  }
}

ScrollInfo scrollGet(Hwnd control) {
  ScrollBar* b = barOf(control);
  // A non-scroll-bar handle gives a default ScrollInfo.
  return b ? b->info : ScrollInfo{};
}

ScrollParts scrollParts(Hwnd control) {
  ScrollBar* b = barOf(control);
  if (!b) return {};
  const auto g = b->geometry();
  return {g.less, g.more, g.thumb};
}

}  // namespace host::ui
