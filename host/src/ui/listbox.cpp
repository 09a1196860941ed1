// host::ui: the owner-drawn list box with its vertical scroll bar, and the
// drag list made from it.
#include <host/listbox.h>
#include <host/sys.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "track.h"
#include "widgets.h"

namespace host::ui {

namespace {

using detail::TrackPart;
using detail::Widget;

// Implements an owner-drawn list box: items are texts with selected flags, the widget paints only
// its vertical scroll bar, and row pictures are requested from the parent as WM_DRAWITEM in
// paintItems. paintItems runs from idle once the items are dirty and redraw is on, or when forced.
// A press either holds a scroll-bar part, repeated from idle, or selects an item, and moving with
// the button held tracks the selection. In a drag list, moving past a threshold asks the parent to
// begin a drag; kDragging then follows each move and timer tick, ending with kDragDropped or
// kDragCancelled. Public calls mostly send kMsgList* messages handled in message(), and every call
// out to the parent is followed by a check that the list still exists.
constexpr uint8_t kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203, kKeyRight = 205, kKeyHome = 199,
                  kKeyEnd = 207, kKeyPageUp = 201, kKeyPageDown = 209, kKeyEsc = 1;

// Selection tracking with the button held above or below the list scrolls
// one row per this interval.
constexpr uint32_t kTrackScrollMs = 100;
// Size of the insertion mark left of a drag list.
constexpr int32_t kInsertMarkPx = 11;

constexpr text::Rgb kBlack{0, 0, 0};
constexpr text::Rgb kMarkColor{255, 220, 0};

// Pending follows a press in a drag list until the threshold is passed; Active follows the parent
// accepting kDragBegin; Ended follows a cancel and lasts until the button is released.
enum class Drag { None, Pending, Active, Ended };

// Case folding of cp1252 letters for the sorted order: ASCII and the
// Latin-1 capitals (except the multiplication sign).
unsigned char fold(unsigned char c) {
  // Capitals are moved to lower case by adding 32; the cp1252 range 0xC0 to 0xDE takes the same
  // offset, except 0xD7.
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// A byte-by-byte comparison after folding, where a prefix sorts before the longer string.
bool lessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
  });
}

// Right and bottom edges are excluded.
bool in(const video::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

struct Item {
  std::string text;
  bool selected = false;
};

class ListBox : public Widget {
 public:
  // The sorted and extended-selection styles are read once and cannot change later.
  ListBox(Hwnd window, Hwnd parent, uint32_t style)
      : Widget(window, parent),
        sorted((style & kListSorted) != 0),
        extended((style & kListExtendedSel) != 0) {}

  ~ListBox() override {
    // A list destroyed in the middle of a drag gives the pointer back.
    if (drag == Drag::Active) restoreCursor();
  }

  // ---- geometry ------------------------------------------------------------
  video::Rect rect() const { return windowRect(window); }
  int32_t count() const { return static_cast<int32_t>(items.size()); }
  bool valid(int32_t i) const { return i >= 0 && i < count(); }
  // Rows that fit whole, at least 1; a height of 100 with rows of 16 gives 6.
  int32_t fullRows() const { return std::max(1, rect().height() / itemHeight); }
  bool barShown() const {
    const video::Rect r = rect();
    // The bar is shown only while there are more items than whole rows and the window has an area.
    return r.width() > 0 && r.height() > 0 && count() > fullRows();
  }
  // Items use the width left of the bar, or all of it while the bar is hidden.
  int32_t itemWidth() const { return std::max(0, rect().width() - (barShown() ? kListScrollBarWidthPx : 0)); }
  // With 10 items and 6 rows, top can reach 4, so the last row is always filled.
  int32_t maxTop() const { return std::max(0, count() - fullRows()); }
  video::Rect clientItemRect(int32_t i) const {
    // Relative to the list's top-left; rows above `top` get a negative y.
    const int32_t y = (i - top) * itemHeight;
    return {0, y, itemWidth(), y + itemHeight};
  }
  // The item shown at a client point, or -1.
  int32_t itemAtClient(int32_t x, int32_t y) const {
    // Points over the scroll bar, or below the last item, give -1.
    if (x < 0 || x >= itemWidth() || y < 0 || y >= rect().height()) return -1;
    const int32_t i = top + y / itemHeight;
    return i < count() ? i : -1;
  }

  // The vertical bar at the right edge, shown only while the items do not
  // fit: arrow boxes as long as the bar is wide (at most half its height),
  // the thumb the share of the rows shown. `strip` is empty while hidden.
  struct Bar {
    video::Rect strip;
    detail::TrackLayout track;
  };
  Bar bar() const {
    Bar b;
    if (!barShown()) return b;
    const video::Rect r = rect();
    // The strip is the bar width at the right edge, or the whole list when narrower. The arrow
    // boxes are the bar width long, at most half the height. The track is laid out with fullRows
    // as the page, count as the range and top as the position.
    b.strip = {r.right - std::min(kListScrollBarWidthPx, r.width()), r.top, r.right, r.bottom};
    const int32_t arrow = std::min(kListScrollBarWidthPx, r.height() / 2);
    b.track = detail::layoutTrack(detail::TrackAxis::Vertical, b.strip, arrow, fullRows(),
                                  std::max(1, count()), top, maxTop());
    return b;
  }
  TrackPart partAt(int32_t x, int32_t y) const {
    const Bar b = bar();
    // Points outside the strip hit no part.
    if (!in(b.strip, x, y)) return TrackPart::None;
    return detail::trackPartAt(b.track, x, y);
  }

  // Outside the bar, the list's picture comes from the parent's WM_DRAWITEM drawing.
  video::Rect paintRect() const override { return barShown() ? bar().strip : video::Rect{}; }

  // ---- state changes -------------------------------------------------------
  // The picture changed: the items are painted again (unless suspended) and
  // the scroll bar follows.
  void changed() {
    // itemsDirty makes idle ask the parent for the rows; dirty repaints the bar.
    itemsDirty = true;
    dirty = true;
  }
  void invalidated() override {
    // Forcing repaints the rows even while redraw is off.
    forced = true;
    dirty = true;
  }
  bool scrollTo(int32_t t) {
    // Returns false when the clamped position equals the current one, so callers can skip work.
    t = std::clamp(t, 0, maxTop());
    if (t == top) return false;
    top = t;
    changed();
    return true;
  }
  // Scrolls as little as needed to show item i; invalid indices are ignored.
  void ensureVisible(int32_t i) {
    if (!valid(i)) return;
    const int32_t rows = fullRows();
    int32_t t = top;
    if (i < t) t = i;
    if (i >= t + rows) t = i - rows + 1;
    scrollTo(t);
  }
  // Sets the selection flags from a predicate; true when any flag changed.
  template <class Want>
  bool selectWhere(Want want) {
    bool any = false;
    for (int32_t j = 0; j < count(); ++j) {
      const bool w = want(j);
      if (items[size_t(j)].selected != w) {
        items[size_t(j)].selected = w;
        any = true;
      }
    }
    // One repaint for all flags, and none when nothing changed.
    if (any) changed();
    return any;
  }
  bool selectOnly(int32_t i) {
    caret = i;
    // Also moves the caret to i; the anchor is left to the caller.
    return selectWhere([i](int32_t j) { return j == i; });
  }
  bool selectRange(int32_t a, int32_t b) {
    // Inclusive, whichever end is larger.
    if (a > b) std::swap(a, b);
    return selectWhere([a, b](int32_t j) { return j >= a && j <= b; });
  }
  int32_t singleSelection() const {
    // The lowest selected index, or -1.
    for (int32_t j = 0; j < count(); ++j)
      if (items[size_t(j)].selected) return j;
    return -1;
  }

  // Sends a notification; false when the parent destroyed the list.
  bool notify(uint16_t code) {
    // Sends WM_COMMAND with the control id; false means the parent destroyed the list and no
    // member may be touched.
    const Hwnd self = window;
    sendMessage(parent, WM_COMMAND, makeWParam(controlId(self), code), reinterpret_cast<LParam>(self));
    return detail::widgetOf(self) == this;
  }

  // ---- mouse ---------------------------------------------------------------
  // Selection by the user at item i (click or tracking); `extend` makes a
  // range from the anchor. Returns false when the list was destroyed.
  bool userSelect(int32_t i, bool extend, bool toggle) {
    if (!valid(i)) return true;
    bool change = false;
    if (!extended) {
      change = selectOnly(i);
      anchor = i;
    } else if (toggle && !extend) {
      items[size_t(i)].selected = !items[size_t(i)].selected;
      caret = anchor = i;
      changed();
      change = true;
    } else if (extend) {
      if (!valid(anchor)) anchor = i;
      change = selectRange(anchor, i);
      caret = i;
    } else {
      change = selectOnly(i);
      anchor = i;
    }
    ensureVisible(i);
    dirty = true;
    return !change || notify(kNotifySelChange);
  }

  void mouseDown(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    pressed = partAt(x, y);
    // A press on the bar: the thumb records where along it the pointer grabbed; other parts step
    // once now and again from idle after kScrollRepeatDelayMs.
    if (pressed != TrackPart::None) {
      dirty = true;
      if (pressed == TrackPart::Thumb) {
        thumbOffset = detail::alongThumb(bar().track, x, y);
        return;
      }
      nextRepeat = sys::tickCount() + kScrollRepeatDelayMs;
      barStep();
      return;
    }
    const video::Rect r = rect();
    const int32_t i = itemAtClient(x - r.left, y - r.top);
    const uint32_t now = sys::tickCount();
    // A second press on the same item within kListDoubleClickMs is a double click. The remembered
    // item is then cleared, so a third press starts a new pair. A press on empty area gives i -1,
    // which userSelect ignores.
    const bool doubleClick = i >= 0 && i == lastClickItem && now - lastClickTick < kListDoubleClickMs;
    lastClickItem = doubleClick ? -1 : i;
    lastClickTick = now;
    tracking = true;
    nextTrackScroll = now;
    if (dragList) {
      drag = Drag::Pending;
      pressX = x;
      pressY = y;
    }
    // Shift extends and Ctrl toggles, only in extended lists. If the selection notice destroyed
    // the list, no double-click notice follows.
    if (!userSelect(i, extended && detail::shiftHeld(), extended && detail::ctrlHeld())) return;
    if (doubleClick) notify(kNotifyDoubleClick);
  }

  // Selection tracking while the button is held (not during a drag).
  void track(int32_t x, int32_t y) {
    const video::Rect r = rect();
    int32_t i = -1;
    if (y < r.top || y >= r.bottom) {
      const uint32_t now = sys::tickCount();
      if (static_cast<int32_t>(now - nextTrackScroll) < 0) return;
      nextTrackScroll = now + kTrackScrollMs;
      scrollTo(top + (y < r.top ? -1 : 1));
      i = y < r.top ? top : std::min(count() - 1, top + fullRows() - 1);
    } else {
      i = itemAtClient(std::clamp(x - r.left, 0, std::max(0, itemWidth() - 1)), y - r.top);
    }
    // Nothing happens unless the row differs from the caret, so the parent hears only of new rows.
    // Dragging extends from the anchor unless Ctrl is held.
    if (i < 0 || i == caret) return;
    userSelect(i, extended && !detail::ctrlHeld(), false);
  }

  void mouseMove(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
    if (pressed == TrackPart::Thumb) {
      // Dragging the thumb maps the pointer, less the grab offset, to a top index.
      scrollTo(detail::trackOffsetForPointer(bar().track, x, y, thumbOffset, maxTop()));
      return;
    }
    // The move order matters: a pressed arrow or page area ignores moves, an active drag takes
    // them all, and a cancelled drag ignores them until release.
    if (pressed != TrackPart::None) return;
    if (drag == Drag::Active) {
      dragging(x, y);
      return;
    }
    if (drag == Drag::Ended) return;
    if (drag == Drag::Pending &&
        (std::abs(x - pressX) >= kDragThresholdPx || std::abs(y - pressY) >= kDragThresholdPx)) {
      LResult answer = 0;
      if (!sendDrag(kDragBegin, {pressX, pressY}, answer)) return;
      if (answer != 0) {
        drag = Drag::Active;
        tracking = false;
        cursorBefore = cursor();
        cursorChanged = false;
        dragging(x, y);
        return;
      }
      drag = Drag::None;
    }
    if (tracking) track(x, y);
  }

  void mouseUp(int32_t x, int32_t y) override {
    tracking = false;
    if (pressed != TrackPart::None) {
      pressed = TrackPart::None;
      dirty = true;
      return;
    }
    // Pending and Ended drags just reset. An active one restores the cursor and reports
    // kDragDropped at the release point.
    const Drag was = std::exchange(drag, Drag::None);
    if (was != Drag::Active) return;
    restoreCursor();
    LResult answer = 0;
    sendDrag(kDragDropped, {x, y}, answer);
  }

  bool rightDown(int32_t x, int32_t y) override {
    // The right button only cancels an active drag; otherwise the press is not handled here.
    if (drag != Drag::Active) return false;
    cancelDrag({x, y});
    return true;
  }

  bool wheel(int32_t steps) override {
    // A positive step count scrolls toward the first item, kListWheelRows rows per step.
    scrollTo(top - steps * kListWheelRows);
    return true;
  }

  // ---- drag list -----------------------------------------------------------
  // Sends a drag-list notification; false when the parent destroyed the list.
  bool sendDrag(uint32_t code, Point p, LResult& answer) {
    const Hwnd self = window;
    DragListInfo info;
    info.notification = code;
    info.list = self;
    info.cursor = p;
    answer = sendMessage(parent, dragListMessage(), controlId(self), reinterpret_cast<LParam>(&info));
    return detail::widgetOf(self) == this;
  }
  void dragging(int32_t x, int32_t y) {
    // The last point is kept so idle can repeat kDragging every kDragTickMs while the pointer
    // rests.
    dragX = x;
    dragY = y;
    nextDragTick = sys::tickCount() + kDragTickMs;
    LResult answer = 0;
    // The cursor is set only if the list survived and the drag is still active. Answers other than
    // the three cursor codes leave the cursor as it is.
    if (!sendDrag(kDragging, {x, y}, answer) || drag != Drag::Active) return;
    switch (answer) {
      case kDragCursorStop:
        setCursor(Cursor::Stop);
        break;
      case kDragCursorCopy:
        setCursor(Cursor::Arrow);
        break;
      case kDragCursorMove:
        setCursor(Cursor::Move);
        break;
      default:
        return;
    }
    cursorChanged = true;
  }
  void restoreCursor() {
    // The cursor is restored only if a drag answer changed it.
    if (cursorChanged) setCursor(cursorBefore);
    cursorChanged = false;
  }
  // Ends an active drag with kDragCancelled; the held button then does
  // nothing more until it is released.
  void cancelDrag(Point p) {
    // Ended, not None, keeps later moves from restarting a drag before release.
    drag = Drag::Ended;
    restoreCursor();
    LResult answer = 0;
    sendDrag(kDragCancelled, p, answer);
  }

  // ---- keys ----------------------------------------------------------------
  bool keyDown(uint8_t code) override {
    // Esc cancels an active drag at its last point.
    if (code == kKeyEsc && drag == Drag::Active) {
      cancelDrag({dragX, dragY});
      return true;
    }
    // Ctrl with Up or Down belongs to the parent (it moves an entry of a
    // list the parent reorders).
    if (detail::ctrlHeld() && (code == kKeyUp || code == kKeyDown)) return false;
    // A page keeps one row of the old view in sight. With no valid caret, Down goes to 0, PageDown
    // to page and PageUp clamps to 0.
    const int32_t page = std::max(1, fullRows() - 1);
    const int32_t from = valid(caret) ? caret : -1;
    int32_t to = 0;
    switch (code) {
      case kKeyUp:
      case kKeyLeft:
        to = from < 0 ? 0 : from - 1;
        break;
      case kKeyDown:
      case kKeyRight:
        to = from + 1;
        break;
      case kKeyPageUp:
        to = from - page;
        break;
      case kKeyPageDown:
        to = from < 0 ? page : from + page;
        break;
      case kKeyHome:
        to = 0;
        break;
      case kKeyEnd:
        to = count() - 1;
        break;
      default:
        return false;
    }
    // Navigation keys count as handled even on an empty list.
    if (count() == 0) return true;
    userSelect(std::clamp(to, 0, count() - 1), extended && detail::shiftHeld(), false);
    return true;
  }

  // ---- timed work and painting -----------------------------------------------
  // One step of a held scroll-bar part while the pointer stays on it.
  void barStep() {
    // Repeats act only while the pointer stays on the pressed part; moving off pauses them without
    // releasing.
    if (partAt(mouseX, mouseY) != pressed) return;
    switch (pressed) {
      case TrackPart::LessArrow:
        scrollTo(top - 1);
        break;
      case TrackPart::MoreArrow:
        scrollTo(top + 1);
        break;
      case TrackPart::PageLess:
        scrollTo(top - fullRows());
        break;
      case TrackPart::PageMore:
        scrollTo(top + fullRows());
        break;
      default:
        break;
    }
  }

  void idle(uint32_t now) override {
    // Tracking and the drag timer may make the parent destroy the list.
    const Hwnd self = window;
    auto alive = [&] { return detail::widgetOf(self) == this; };
    const video::Rect r = rect();
    // A changed window size re-clamps `top` and repaints, since rows and bar depend on the size.
    if (!(r == lastRect)) {
      lastRect = r;
      top = std::clamp(top, 0, maxTop());
      changed();
    }
    // A held part other than the thumb repeats every kScrollRepeatMs once its first delay has
    // passed.
    if (pressed != TrackPart::None && pressed != TrackPart::Thumb &&
        static_cast<int32_t>(now - nextRepeat) >= 0) {
      nextRepeat = now + kScrollRepeatMs;
      barStep();
    }
    // Tracking scrolls on its own only while the pointer rests above or below the list.
    if (tracking && (mouseY < r.top || mouseY >= r.bottom)) {
      track(mouseX, mouseY);
      if (!alive()) return;
    }
    if (drag == Drag::Active && static_cast<int32_t>(now - nextDragTick) >= 0) {
      dragging(dragX, dragY);
      if (!alive()) return;
    }
    // With redraw off, only a forced repaint asks the parent for rows.
    if ((itemsDirty && redraw) || forced) paintItems();
  }

  // Sends one draw request per visible item, then one for the area below
  // the last item.
  void paintItems() {
    // The flags are cleared first, so a request made during the parent's drawing is kept for the
    // next idle.
    itemsDirty = forced = false;
    const video::Rect r = rect();
    if (r.width() <= 0 || r.height() <= 0) return;
    const Hwnd self = window;
    const uint32_t id = controlId(self);
    DrawItem d;
    d.controlId = id;
    d.action = kDrawEntire;
    d.control = self;
    int32_t y = 0;
    // Rows are sent from `top` while their top lies inside the list, so a partly shown last row is
    // included. With a height of 100 and rows of 16, seven rows at y 0 to 96 are sent, then the
    // rest rect {0, 100, w, 100}, which is empty.
    for (int32_t i = top; i < count() && y < r.height(); ++i, y += itemHeight) {
      d.itemId = i;
      d.state = items[size_t(i)].selected ? kStateSelected : 0u;
      d.item = {0, y, itemWidth(), y + itemHeight};
      sendMessage(parent, WM_DRAWITEM, id, reinterpret_cast<LParam>(&d));
      if (detail::widgetOf(self) != this) return;
    }
    // Item id -1 asks the parent to fill the area below the last row.
    d.itemId = -1;
    d.state = 0;
    y = std::min(y, r.height());
    d.item = {0, y, itemWidth(), r.height()};
    sendMessage(parent, WM_DRAWITEM, id, reinterpret_cast<LParam>(&d));
  }

  int32_t hoverPart(int32_t x, int32_t y) const override {
    // The part under the pointer as its TrackPart value, or 0 while the bar is hidden.
    return barShown() ? static_cast<int32_t>(partAt(x, y)) : 0;
  }

  void paint(video::Surface& canvas) override {
    const Bar b = bar();
    detail::paintTrack(canvas, b.track, b.strip, pressed,
                       hovered ? static_cast<TrackPart>(hoveredPart) : TrackPart::None);
  }

  // Screen rect of the insertion mark, left of the list and centred on the top edge of row
  // insertItem. It is 11 px tall. It is empty when there is no mark, or when that edge lies
  // outside the list; the bottom edge itself counts as inside.
  video::Rect decorationRect() const override {
    if (insertItem < 0) return {};
    const video::Rect r = rect();
    if (r.width() <= 0 || r.height() <= 0) return {};
    const int32_t y = r.top + (insertItem - top) * itemHeight;
    if (y < r.top || y > r.bottom) return {};
    return {r.left - kInsertMarkPx - 1, y - kInsertMarkPx / 2, r.left - 1, y + kInsertMarkPx / 2 + 1};
  }
  void paintDecoration(video::Surface& canvas) override {
    // An arrow pointing right at the insertion line.
    const int32_t h = canvas.height(), w = canvas.width();
    detail::fillRgb(canvas, {0, 0, w, h}, kBlack);
    for (int32_t x = 1; x < w - 1; ++x) {
      // Each column's half-height shrinks from h/2 at the left to nearly 0 at the right, giving a
      // right-pointing arrow. With w 11 and h 11, column 1 spans the full height and column 9 only
      // row 5.
      const int32_t half = std::max(0, (w - 1 - x) * (h / 2) / std::max(1, w - 2));
      detail::fillRgb(canvas, {x, h / 2 - half, x + 1, h / 2 + half + 1}, kMarkColor);
    }
  }

  // ---- messages --------------------------------------------------------------
  int32_t insertAt(int32_t i, std::string_view text) {
    // Callers check i. A caret or anchor at or after i shifts down with its item.
    items.insert(items.begin() + i, Item{std::string(text), false});
    if (caret >= i) ++caret;
    if (anchor >= i) ++anchor;
    changed();
    return i;
  }
  int32_t eraseAt(int32_t i) {
    items.erase(items.begin() + i);
    auto shift = [&](int32_t& v) {
      // Indices after i shift up by one. One equal to i stays on the following item, unless i was
      // last, when it moves to the new last item (or -1 when empty).
      if (v > i || (v == i && v >= count())) --v;
    };
    shift(caret);
    shift(anchor);
    top = std::clamp(top, 0, maxTop());
    if (insertItem > count()) insertItem = -1;
    changed();
    // Returns the number of items left.
    return count();
  }

  LResult message(uint32_t msg, WParam w, LParam l) override {
    // wParam carries the index sign-extended, so -1 arrives as -1.
    const int32_t index = static_cast<int32_t>(static_cast<intptr_t>(w));
    switch (msg) {
      case kMsgListAddString: {
        if (!l) return kListError;
        // lParam points to a std::string_view owned by the caller.
        const std::string_view text = *reinterpret_cast<const std::string_view*>(l);
        int32_t at = count();
        // Sorted lists insert after every item that compares equal when folded, so equal texts
        // keep their order of adding.
        if (sorted)
          at = static_cast<int32_t>(
              std::upper_bound(items.begin(), items.end(), text,
                               [](std::string_view t, const Item& it) { return lessNoCase(t, it.text); }) -
              items.begin());
        return insertAt(at, text);
      }
      case kMsgListInsertString:
        // -1 appends, and count() itself is a valid position.
        if (!l || index < -1 || index > count()) return kListError;
        return insertAt(index < 0 ? count() : index, *reinterpret_cast<const std::string_view*>(l));
      case kMsgListDeleteString:
        return valid(index) ? eraseAt(index) : kListError;
      case kMsgListResetContent:
        items.clear();
        caret = anchor = insertItem = -1;
        top = 0;
        changed();
        return 0;
      case kMsgListGetCount:
        return count();
      case kMsgListGetText:
        if (!valid(index) || !l) return kListError;
        *reinterpret_cast<std::string*>(l) = items[size_t(index)].text;
        return static_cast<LResult>(items[size_t(index)].text.size());
      case kMsgListGetTextLength:
        return valid(index) ? static_cast<LResult>(items[size_t(index)].text.size()) : kListError;
      case kMsgListSetCurSel:
        // Index -1 clears every selection and returns kListError.
        if (index == -1) {
          selectWhere([](int32_t) { return false; });
          return kListError;
        }
        if (!valid(index)) return kListError;
        selectOnly(index);
        anchor = index;
        ensureVisible(index);
        return index;
      case kMsgListGetCurSel:
        // A single-select list reports its lowest selected item; an extended list reports the
        // caret only while that item is selected.
        if (!extended) return singleSelection();
        return valid(caret) && items[size_t(caret)].selected ? caret : kListError;
      case kMsgListSetSel: {
        // Here lParam holds the index (-1 for all) and wParam the flag; only extended lists accept
        // it.
        const int32_t which = static_cast<int32_t>(l);
        if (!extended || which < -1 || which >= count()) return kListError;
        const bool on = w != 0;
        if (which == -1)
          selectWhere([on](int32_t) { return on; });
        else
          selectWhere([&](int32_t j) { return j == which ? on : items[size_t(j)].selected; });
        // The caret lands on the item only when there was none.
        if (!valid(caret) && which >= 0) caret = which;
        return 0;
      }
      case kMsgListGetSel:
        // A selected flag comes back as 1, otherwise 0.
        return valid(index) ? LResult{items[size_t(index)].selected} : kListError;
      case kMsgListGetSelCount:
        return std::count_if(items.begin(), items.end(), [](const Item& it) { return it.selected; });
      case kMsgListGetSelItems: {
        if (!l) return kListError;
        auto& out = *reinterpret_cast<std::vector<int32_t>*>(l);
        out.clear();
        for (int32_t j = 0; j < count(); ++j)
          if (items[size_t(j)].selected) out.push_back(j);
        return static_cast<LResult>(out.size());
      }
      case kMsgListGetCaretIndex:
        return valid(caret) ? caret : kListError;
      case kMsgListGetTopIndex:
        return top;
      case kMsgListSetTopIndex:
        if (!valid(index)) return kListError;
        scrollTo(index);
        // Returns the clamped top, which may be smaller than the index asked for.
        return top;
      case kMsgListGetItemRect:
        if (!valid(index) || !l) return kListError;
        *reinterpret_cast<video::Rect*>(l) = clientItemRect(index);
        return 0;
      case kMsgListItemFromPoint:
        return itemAtClient(lParamX(l), lParamY(l));
      case kMsgListGetItemHeight:
        return itemHeight;
      case kMsgListSetItemHeight:
        // The new height comes in wParam and must be at least 1.
        if (index < 1) return kListError;
        itemHeight = index;
        top = std::clamp(top, 0, maxTop());
        changed();
        return 0;
      case kMsgSetRedraw:
        redraw = w != 0;
        // Turning redraw back on repaints the rows; turning it off only stops unforced paintItems
        // calls.
        if (redraw) changed();
        return 0;
      default:
        return 0;
    }
  }

  std::vector<Item> items;
  const bool sorted;
  const bool extended;
  // Replaced in createListBox by the font height or the parent's WM_MEASUREITEM answer.
  int32_t itemHeight = 16;
  int32_t top = 0;
  // Focused item, moved by keys and clicks; -1 for none.
  int32_t caret = -1;
  // Fixed end of Shift ranges.
  int32_t anchor = -1;
  bool redraw = true;
  bool itemsDirty = true;
  bool forced = false;
  // Window rect at the last idle, used to notice resizes.
  video::Rect lastRect;
  // Mouse.
  TrackPart pressed = TrackPart::None;
  // Where along the thumb the pointer grabbed it.
  int32_t thumbOffset = 0;
  int32_t mouseX = 0, mouseY = 0;
  // Tick of the next repeat of a held scroll-bar part.
  uint32_t nextRepeat = 0;
  bool tracking = false;
  uint32_t nextTrackScroll = 0;
  int32_t lastClickItem = -1;
  uint32_t lastClickTick = 0;
  // Drag list.
  bool dragList = false;
  Drag drag = Drag::None;
  int32_t pressX = 0, pressY = 0;
  int32_t dragX = 0, dragY = 0;
  uint32_t nextDragTick = 0;
  Cursor cursorBefore = Cursor::Arrow;
  bool cursorChanged = false;
  bool autoScrolled = false;
  // Together with autoScrolled, limits dragItemFromPoint to one scroll per kDragTickMs.
  uint32_t lastAutoScroll = 0;
  // Row whose top edge carries the insertion mark; -1 for none, and count() marks the end.
  int32_t insertItem = -1;
};

ListBox* listOf(Hwnd control) {
  return controlKind(control) == ControlKind::ListBox ? static_cast<ListBox*>(detail::widgetOf(control))
                                                      : nullptr;
}

LResult sendTo(Hwnd list, uint32_t msg, WParam w, LParam l) {
  // Handles that are not list boxes give kListError without a message being sent.
  return listOf(list) ? sendMessage(list, msg, w, l) : kListError;
}

WParam indexParam(int32_t index) {
  // Passing through intptr_t keeps negative indices negative inside message().
  return static_cast<WParam>(static_cast<intptr_t>(index));
}

}  // namespace

Hwnd createListBox(Hwnd parent, uint32_t id, uint32_t style) {
  Hwnd h = createControl(ControlKind::ListBox, parent, id);
  if (!h) return nullptr;
  auto owned = std::make_unique<ListBox>(h, parent, style);
  // The raw pointer is kept because ownership moves into attachWidget.
  ListBox* list = owned.get();
  detail::attachWidget(h, std::move(owned));
  // The default row is the height of "Ag" plus 2 px. The parent's WM_MEASUREITEM answer replaces
  // it when at least 1.
  list->itemHeight = std::max(1, text::measureText(detail::defaultFont(), "Ag").cy + 2);
  MeasureItem m;
  m.controlId = id;
  m.itemWidth = windowRect(h).width();
  sendMessage(parent, WM_MEASUREITEM, id, reinterpret_cast<LParam>(&m));
  // Returns null when the parent destroyed the list while measuring.
  if (!listOf(h)) return nullptr;  // destroyed by the parent meanwhile
  if (m.itemHeight >= 1) list->itemHeight = m.itemHeight;
  return h;
}

int32_t listAddString(Hwnd list, std::string_view text) {
  return static_cast<int32_t>(sendTo(list, kMsgListAddString, 0, reinterpret_cast<LParam>(&text)));
}
int32_t listInsertString(Hwnd list, int32_t index, std::string_view text) {
  return static_cast<int32_t>(
      sendTo(list, kMsgListInsertString, indexParam(index), reinterpret_cast<LParam>(&text)));
}
int32_t listDeleteString(Hwnd list, int32_t index) {
  return static_cast<int32_t>(sendTo(list, kMsgListDeleteString, indexParam(index), 0));
}
void listResetContent(Hwnd list) {
  sendTo(list, kMsgListResetContent, 0, 0);
}
int32_t listCount(Hwnd list) {
  // Gives 0 rather than kListError for a handle that is not a list box.
  return listOf(list) ? static_cast<int32_t>(sendMessage(list, kMsgListGetCount, 0, 0)) : 0;
}
std::string listGetText(Hwnd list, int32_t index) {
  std::string out;
  // An empty string also comes back for an invalid index or handle.
  sendTo(list, kMsgListGetText, indexParam(index), reinterpret_cast<LParam>(&out));
  return out;
}
int32_t listSetCurSel(Hwnd list, int32_t index) {
  return static_cast<int32_t>(sendTo(list, kMsgListSetCurSel, indexParam(index), 0));
}
int32_t listGetCurSel(Hwnd list) {
  return static_cast<int32_t>(sendTo(list, kMsgListGetCurSel, 0, 0));
}
int32_t listSetSel(Hwnd list, bool selected, int32_t index) {
  // The flag goes in wParam and the index in lParam, the reverse of the other calls.
  return static_cast<int32_t>(sendTo(list, kMsgListSetSel, selected ? 1 : 0, index));
}
int32_t listGetSel(Hwnd list, int32_t index) {
  return static_cast<int32_t>(sendTo(list, kMsgListGetSel, indexParam(index), 0));
}
std::vector<int32_t> listSelectedItems(Hwnd list) {
  std::vector<int32_t> out;
  sendTo(list, kMsgListGetSelItems, 0, reinterpret_cast<LParam>(&out));
  return out;
}
int32_t listCaretIndex(Hwnd list) {
  return static_cast<int32_t>(sendTo(list, kMsgListGetCaretIndex, 0, 0));
}
int32_t listTopIndex(Hwnd list) {
  return listOf(list) ? static_cast<int32_t>(sendMessage(list, kMsgListGetTopIndex, 0, 0)) : 0;
}
int32_t listSetTopIndex(Hwnd list, int32_t index) {
  return static_cast<int32_t>(sendTo(list, kMsgListSetTopIndex, indexParam(index), 0));
}
bool listItemRect(Hwnd list, int32_t index, video::Rect& out) {
  video::Rect r;
  // out is left untouched on failure.
  if (sendTo(list, kMsgListGetItemRect, indexParam(index), reinterpret_cast<LParam>(&r)) != 0) return false;
  out = r;
  return true;
}
int32_t listItemFromPoint(Hwnd list, int32_t clientX, int32_t clientY) {
  return static_cast<int32_t>(sendTo(list, kMsgListItemFromPoint, 0, makeLParam(clientX, clientY)));
}
int32_t listItemHeight(Hwnd list) {
  return listOf(list) ? static_cast<int32_t>(sendMessage(list, kMsgListGetItemHeight, 0, 0)) : 0;
}
void listSetItemHeight(Hwnd list, int32_t height) {
  sendTo(list, kMsgListSetItemHeight, indexParam(height), 0);
}
void listSetRedraw(Hwnd list, bool on) {
  sendTo(list, kMsgSetRedraw, on ? 1 : 0, 0);
}
text::Font& listFont(Hwnd list) {
  ListBox* l = listOf(list);
  // Falls back to the default font when the list has none or the handle is not a list box.
  return l && l->font ? *l->font : detail::defaultFont();
}
int32_t listVisibleRows(Hwnd list) {
  ListBox* l = listOf(list);
  return l ? l->fullRows() : 1;
}
ListScrollParts listScrollParts(Hwnd list) {
  ListBox* l = listOf(list);
  if (!l) return {};
  const auto b = l->bar();
  // All-empty parts while the bar is hidden.
  return {b.track.less, b.track.more, b.track.thumb};
}

uint32_t dragListMessage() {
  // Registered once, on the first call, and shared by every later call.
  static const uint32_t value = registerMessage(kDragListMessageName);
  return value;
}

bool makeDragList(Hwnd list) {
  ListBox* l = listOf(list);
  if (!l) return false;
  // Later presses then start Pending drags.
  l->dragList = true;
  return true;
}

int32_t dragItemFromPoint(Hwnd list, Point p, bool autoScroll) {
  ListBox* l = listOf(list);
  if (!l) return -1;
  const video::Rect r = l->rect();
  // Inside the list this is the item under the point, or -1 below the last one.
  if (in(r, p.x, p.y)) return l->itemAtClient(p.x - r.left, p.y - r.top);
  // Outside the list, scrolling happens only when asked for and the point is within the list's
  // columns, above or below it.
  if (!autoScroll || p.x < r.left || p.x >= r.right || (p.y >= r.top && p.y < r.bottom)) return -1;
  const uint32_t now = sys::tickCount();
  // The first auto-scroll happens at once, and later ones at most once per kDragTickMs; it always
  // returns -1.
  if (l->autoScrolled && now - l->lastAutoScroll < kDragTickMs) return -1;
  l->autoScrolled = true;
  l->lastAutoScroll = now;
  l->scrollTo(l->top + (p.y < r.top ? -1 : 1));
  return -1;
}

void dragDrawInsert(Hwnd parent, Hwnd list, int32_t item) {
  ListBox* l = listOf(list);
  // Only the list's own parent may move the mark.
  if (!l || parent != l->parent) return;
  // Indices 0 to count() mark a row edge, count() meaning after the last item; anything else
  // clears the mark.
  const int32_t mark = item >= 0 && item <= l->count() ? item : -1;
  // The list is repainted only when the mark moves.
  if (mark == l->insertItem) return;
  l->insertItem = mark;
  l->dirty = true;
}

video::Rect dragInsertRect(Hwnd list) {
  ListBox* l = listOf(list);
  return l ? l->decorationRect() : video::Rect{};
}

}  // namespace host::ui
