// host::ui: the horizontal scroll bar painted by this layer.
#include <host/sys.h>

#include <algorithm>

#include "widgets.h"

namespace host::ui {

namespace {

using detail::Widget;

constexpr int32_t kMinThumbPx = 8;
constexpr text::Rgb kTrack{224, 224, 224};
constexpr text::Rgb kTrackPressed{96, 96, 96};
constexpr text::Rgb kBlack{0, 0, 0};

enum class Part { None, LeftArrow, RightArrow, PageLeft, PageRight, Thumb };

class ScrollBar : public Widget {
 public:
  using Widget::Widget;

  int32_t maxPos() const { return std::max(info.min, info.max - std::max(info.page - 1, 0)); }
  int32_t clampPos(int32_t p) const { return std::clamp(p, info.min, maxPos()); }

  struct Geometry {
    video::Rect left, right, track, thumb;
  };
  Geometry geometry() const {
    const video::Rect r = windowRect(window);
    Geometry g;
    const int32_t arrow = std::min(r.height(), r.width() / 2);
    g.left = {r.left, r.top, r.left + arrow, r.bottom};
    g.right = {r.right - arrow, r.top, r.right, r.bottom};
    g.track = {g.left.right, r.top, g.right.left, r.bottom};
    const int32_t trackW = std::max(0, g.track.width());
    const int64_t range = int64_t(info.max) - info.min + 1;
    int32_t thumbW =
        range > 0 && info.page > 0 ? static_cast<int32_t>(int64_t(trackW) * info.page / range) : 0;
    thumbW = std::min(trackW, std::max(kMinThumbPx, thumbW));
    const int32_t span = maxPos() - info.min;
    const int32_t p = (tracking ? trackPos : info.pos) - info.min;
    const int32_t x =
        g.track.left + (span > 0 ? static_cast<int32_t>(int64_t(p) * (trackW - thumbW) / span) : 0);
    g.thumb = {x, r.top, x + thumbW, r.bottom};
    return g;
  }

  static bool in(const video::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }

  Part partAt(int32_t x, int32_t y) const {
    const Geometry g = geometry();
    if (in(g.left, x, y)) return Part::LeftArrow;
    if (in(g.right, x, y)) return Part::RightArrow;
    if (in(g.thumb, x, y)) return Part::Thumb;
    if (in(g.track, x, y)) return x < g.thumb.left ? Part::PageLeft : Part::PageRight;
    return Part::None;
  }

  // Sends a request; false when the parent destroyed the bar meanwhile.
  bool request(uint32_t code, int32_t position) {
    const Hwnd self = window;
    sendMessage(parent, WM_HSCROLL, makeWParam(code, static_cast<uint32_t>(position) & 0xFFFFu),
                reinterpret_cast<LParam>(self));
    return detail::widgetOf(self) == this;
  }

  // The request of a held part, or none when the pointer has left it (a page
  // area also stops once the thumb reaches the pointer).
  bool repeatRequest() {
    switch (pressed) {
      case Part::LeftArrow:
        return partAt(mouseX, mouseY) == Part::LeftArrow && request(SB_LINELEFT, 0);
      case Part::RightArrow:
        return partAt(mouseX, mouseY) == Part::RightArrow && request(SB_LINERIGHT, 0);
      case Part::PageLeft:
        return partAt(mouseX, mouseY) == Part::PageLeft && request(SB_PAGELEFT, 0);
      case Part::PageRight:
        return partAt(mouseX, mouseY) == Part::PageRight && request(SB_PAGERIGHT, 0);
      default:
        return false;
    }
  }

  void mouseDown(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    pressed = partAt(x, y);
    dirty = true;
    if (pressed == Part::Thumb) {
      tracking = true;
      trackPos = info.pos;
      dragOffset = x - geometry().thumb.left;
      return;
    }
    nextRepeat = sys::tickCount() + kScrollRepeatDelayMs;
    repeatRequest();
  }

  void mouseMove(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    if (!tracking) return;
    const Geometry g = geometry();
    const int32_t room = g.track.width() - g.thumb.width();
    const int32_t span = maxPos() - info.min;
    int32_t p = info.min;
    if (room > 0 && span > 0) {
      const int32_t offset = std::clamp(x - dragOffset - g.track.left, 0, room);
      p = info.min + static_cast<int32_t>((int64_t(offset) * span + room / 2) / room);
    }
    p = clampPos(p);
    if (p == trackPos) return;
    trackPos = p;
    dirty = true;
    request(SB_THUMBTRACK, p);
  }

  void mouseUp(int32_t, int32_t) override {
    const bool wasTracking = tracking;
    tracking = false;
    pressed = Part::None;
    dirty = true;
    if (wasTracking && !request(SB_THUMBPOSITION, trackPos)) return;
    request(SB_ENDSCROLL, 0);
  }

  void idle(uint32_t now) override {
    if (pressed == Part::None || pressed == Part::Thumb) return;
    if (static_cast<int32_t>(now - nextRepeat) < 0) return;
    nextRepeat = now + kScrollRepeatMs;
    repeatRequest();
  }

  void paint(video::Surface& canvas) override {
    const video::Rect r = windowRect(window);
    const Geometry g = geometry();
    auto local = [&](video::Rect x) {
      return video::Rect{x.left - r.left, x.top - r.top, x.right - r.left, x.bottom - r.top};
    };
    detail::fillRgb(canvas, {0, 0, canvas.width(), canvas.height()}, kTrack);
    if (pressed == Part::PageLeft)
      detail::fillRgb(canvas, local({g.track.left, r.top, g.thumb.left, r.bottom}), kTrackPressed);
    if (pressed == Part::PageRight)
      detail::fillRgb(canvas, local({g.thumb.right, r.top, g.track.right, r.bottom}), kTrackPressed);
    auto box = [&](video::Rect b, bool down) { detail::bevelBox(canvas, local(b), down); };
    box(g.left, pressed == Part::LeftArrow);
    box(g.right, pressed == Part::RightArrow);
    if (g.thumb.width() > 0) box(g.thumb, false);
    // Arrow heads.
    auto arrow = [&](video::Rect b, bool pointsLeft) {
      b = local(b);
      const int32_t size = std::max(1, b.height() / 4);
      const int32_t cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
      for (int32_t i = 0; i < size; ++i) {
        const int32_t x = pointsLeft ? cx - size / 2 + i : cx + size / 2 - i;
        detail::fillRgb(canvas, {x, cy - i, x + 1, cy + i + 1}, kBlack);
      }
    };
    arrow(g.left, true);
    arrow(g.right, false);
  }

  ScrollInfo info;
  bool tracking = false;
  int32_t trackPos = 0;
  int32_t dragOffset = 0;
  Part pressed = Part::None;
  int32_t mouseX = 0, mouseY = 0;
  uint32_t nextRepeat = 0;
};

ScrollBar* barOf(Hwnd control) {
  return controlKind(control) == ControlKind::ScrollBar ? static_cast<ScrollBar*>(detail::widgetOf(control))
                                                        : nullptr;
}

}  // namespace

Hwnd createScrollBar(Hwnd parent, uint32_t id) {
  Hwnd h = createControl(ControlKind::ScrollBar, parent, id);
  if (h) detail::attachWidget(h, std::make_unique<ScrollBar>(h, parent));
  return h;
}

// The picture follows every change; `redraw` is accepted for the callers'
// sake (a repaint of the overlay is cheap and nothing may show stale).
void scrollSetRange(Hwnd control, int32_t min, int32_t max, bool) {
  if (ScrollBar* b = barOf(control)) {
    b->info.min = min;
    b->info.max = std::max(min, max);
    b->info.pos = b->clampPos(b->info.pos);
    b->dirty = true;
  }
}

void scrollSetPage(Hwnd control, int32_t page, bool) {
  if (ScrollBar* b = barOf(control)) {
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
  return b ? b->info : ScrollInfo{};
}

ScrollParts scrollParts(Hwnd control) {
  ScrollBar* b = barOf(control);
  if (!b) return {};
  const auto g = b->geometry();
  return {g.left, g.right, g.thumb};
}

}  // namespace host::ui
