// host::ui: the drop-down list combo box painted by this layer.
#include <algorithm>
#include <string>
#include <vector>

#include "style.h"
#include "widgets.h"

namespace host::ui {

namespace {

using detail::Widget;

// Implements a combo box whose field shows the selected item beside a drop button, with the open
// list painted as a separate pop-up through hasPopup, popupRect and paintPopup. Clicks and keys
// open the list with openList, move `highlight` inside it, and close it with closeList, which
// either accepts the highlight into `selection` or keeps the old one. While the list is closed,
// keys change `selection` at once through select. Every notice to the parent goes through notify,
// which reports whether the widget still exists afterwards. The public functions find the Combo
// behind a handle with comboOf and return -1, 0, false or an empty rect for handles of other
// kinds.
constexpr int32_t kTextMarginPx = 3;

constexpr uint8_t kKeyUp = 200, kKeyDown = 208, kKeyLeft = 203, kKeyRight = 205, kKeyHome = 199,
                  kKeyEnd = 207, kKeyPageUp = 201, kKeyPageDown = 209, kKeyF4 = 62, kKeyEsc = 1,
                  kKeyEnter = 28, kKeyPadEnter = 156;

class Combo : public Widget {
 public:
  using Widget::Widget;

  text::Font& face() { return font ? *font : detail::defaultFont(); }
  int32_t count() const { return static_cast<int32_t>(items.size()); }
  // One row is the height of "Ag" plus 2 px, and at least 1; a font 14 px tall gives 16.
  int32_t itemHeight() { return std::max(1, text::measureText(face(), "Ag").cy + 2); }

  // The window may be taller than the field, and that extra height is the room the open list is
  // sized against.
  video::Rect fieldRect() const {
    video::Rect r = windowRect(window);
    r.bottom = std::min(r.bottom, r.top + fieldHeight);
    return r;
  }
  video::Rect paintRect() const override { return fieldRect(); }

  // The open list: below the field, above it when it would leave the screen.
  video::Rect listRect() {
    const video::Rect r = windowRect(window);
    const video::Rect f = fieldRect();
    const int32_t ih = itemHeight();
    // Room is the window height less the field and a 2 px border, never below one row. With window
    // 120, field 20 and rows of 16: room 98, 98/16 = 6 rows, clamped to the item count, so 3 items
    // give rows 3 and h = 3*16+2 = 50.
    int32_t room = std::max(ih, r.height() - fieldHeight - 2);
    const int32_t rows = std::clamp(room / ih, 1, std::max(1, count()));
    const int32_t h = rows * ih + 2;
    // With no current display mode the bottom is effectively unlimited, so the list stays below
    // the field.
    int32_t screenBottom = 1 << 30;
    if (auto* d = video::Display::current(); d && d->mode().height > 0) screenBottom = d->mode().height;
    // The list flips above the field only when it overflows the screen bottom and still fits above
    // y 0.
    if (f.bottom + h > screenBottom && f.top - h >= 0) return {r.left, f.top - h, r.right, f.top};
    return {r.left, f.bottom, r.right, f.bottom + h};
  }
  // Derived back from listRect: its height less the 2 px border, divided by the row height.
  int32_t visibleRows() { return std::max(1, (listRect().height() - 2) / itemHeight()); }

  // Scrolls `top` as little as possible so `index` is shown, then clamps it so the last page stays
  // full. With rows 6, 10 items, top 0 and index 8, top becomes 8-6+1 = 3.
  void keepInView(int32_t index) {
    const int32_t rows = visibleRows();
    if (index < top) top = index;
    if (index >= top + rows) top = index - rows + 1;
    top = std::clamp(top, 0, std::max(0, count() - rows));
  }

  // Sends WM_COMMAND with the control id and code. The handle is copied first because the parent
  // may destroy this object during the call. When it returns false the caller must not touch any
  // member.
  bool notify(uint16_t code) {
    const Hwnd self = window;
    sendMessage(parent, WM_COMMAND, makeWParam(controlId(self), code), reinterpret_cast<LParam>(self));
    return detail::widgetOf(self) == this;  // false when the parent destroyed us
  }

  void openList() {
    if (open) return;
    // The drop-down notice goes out before `open` is set. If the parent destroys the combo in
    // response, nothing more happens.
    if (!notify(kNotifyDropDown)) return;
    open = true;
    // The highlight starts on the current selection, or on item 0 when nothing is selected.
    highlight = selection >= 0 ? selection : 0;
    keepInView(std::max(0, highlight));
    dirty = true;
  }

  // Closes the list; with `accept` the highlighted item becomes the selection.
  void closeList(bool accept) {
    if (!open) return;
    open = false;
    dirty = true;
    // The selection changes only when accepting, with a highlight inside the items that differs
    // from the current selection.
    const bool change = accept && highlight >= 0 && highlight < count() && highlight != selection;
    if (change) selection = highlight;
    // The state is final before close-up is sent, so the parent already sees the new selection.
    // The selection-change notice follows only if the combo survived close-up.
    if (!notify(kNotifyCloseUp)) return;
    if (change) notify(kNotifySelChange);
  }

  void select(int32_t index) {
    if (count() == 0) return;
    // Clamping makes stepping past either end a no-op. With selection -1, selection+1 picks item
    // 0.
    index = std::clamp(index, 0, count() - 1);
    if (index == selection) return;
    selection = index;
    dirty = true;
    notify(kNotifySelChange);
  }

  int32_t itemAt(int32_t y) {
    const video::Rect l = listRect();
    // Rows sit inside the list's 1 px border. With l.top 100, rows of 16, top 2 and y 120: 2 +
    // 19/16 = 3. A point on the border, or below the last item, gives -1.
    if (y < l.top + 1 || y >= l.bottom - 1) return -1;
    const int32_t i = top + (y - l.top - 1) / itemHeight();
    return i < count() ? i : -1;
  }

  bool ownsPoint(int32_t x, int32_t y) const override {
    if (!open) return false;
    // listRect is not const because it measures text through the font.
    const video::Rect l = const_cast<Combo*>(this)->listRect();
    const video::Rect f = fieldRect();
    auto in = [&](const video::Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    return in(l) || in(f);
  }

  // With the list closed, only a click on the field opens it. With it open, a click on the field
  // closes it unchanged, a click on an item accepts that item, and a click anywhere else cancels.
  void mouseDown(int32_t x, int32_t y) override {
    const video::Rect f = fieldRect();
    const bool inField = x >= f.left && x < f.right && y >= f.top && y < f.bottom;
    if (!open) {
      if (inField) openList();
      return;
    }
    if (inField) {
      closeList(false);
      return;
    }
    const int32_t i = itemAt(y);
    if (i >= 0) {
      highlight = i;
      closeList(true);
    } else {
      closeList(false);
    }
  }

  void mouseMove(int32_t x, int32_t y) override {
    if (!open) return;
    const video::Rect l = listRect();
    // The highlight follows the pointer only within the list's horizontal span.
    if (x < l.left || x >= l.right) return;
    const int32_t i = itemAt(y);
    if (i >= 0 && i != highlight) {
      highlight = i;
      dirty = true;
    }
  }

  bool keyDown(uint8_t code) override {
    // The page step is the visible row count while open; closed, PageUp and PageDown move 4 items.
    const int32_t rows = open ? visibleRows() : 1;
    if (open) {
      switch (code) {
        case kKeyUp:
        case kKeyLeft:
          highlight = std::max(0, highlight - 1);
          break;
        case kKeyDown:
        case kKeyRight:
          // With no items, Down and End leave the highlight at -1.
          highlight = std::min(count() - 1, highlight + 1);
          break;
        case kKeyHome:
          highlight = 0;
          break;
        case kKeyEnd:
          highlight = count() - 1;
          break;
        case kKeyPageUp:
          highlight = std::max(0, highlight - rows);
          break;
        case kKeyPageDown:
          highlight = std::min(count() - 1, highlight + rows);
          break;
        case kKeyEnter:
        case kKeyPadEnter:
        case kKeyF4:
          closeList(true);
          return true;
        case kKeyEsc:
          closeList(false);
          return true;
        default:
          return false;
      }
      // A negative highlight, possible only when the list is empty, is not scrolled to.
      if (highlight >= 0) keepInView(highlight);
      dirty = true;
      return true;
    }
    switch (code) {
      case kKeyF4:
        openList();
        return true;
      case kKeyDown:
        // Alt+Down opens the list like F4; plain Down selects the next item and notifies at once.
        if (detail::altHeld())
          openList();
        else
          select(selection + 1);
        return true;
      case kKeyRight:
        select(selection + 1);
        return true;
      case kKeyUp:
      case kKeyLeft:
        // Up with nothing selected picks item 0; select's clamp keeps item 0 in place.
        select(selection < 0 ? 0 : selection - 1);
        return true;
      case kKeyHome:
        select(0);
        return true;
      case kKeyEnd:
        select(count() - 1);
        return true;
      case kKeyPageUp:
        select(selection < 0 ? 0 : selection - 4);
        return true;
      case kKeyPageDown:
        select(selection + 4);
        return true;
      default:
        return false;
    }
  }

  // Losing focus closes an open list without accepting.
  void focusLost() override { closeList(false); }

  bool hasPopup() const override { return open; }
  video::Rect popupRect() const override {
    return open ? const_cast<Combo*>(this)->listRect() : video::Rect{};
  }

  int32_t hoverPart(int32_t x, int32_t) const override {
    // The drop button lights on its own; the field lights as a whole.
    const video::Rect f = fieldRect();
    // The drop button is the square of field height at the right end. It reports part 2, which
    // paint uses to light the button alone; the rest of the field reports 1.
    return x >= f.right - std::min(f.width(), f.height()) ? 2 : 1;
  }

  void paint(video::Surface& canvas) override {
    // The parent is asked for colors as for an edit field.
    const ColorRequest colors = detail::askColors(parent, window, WM_CTLCOLOREDIT);
    const int32_t w = canvas.width(), h = canvas.height();
    // The button is square, bw = min(w, h), taken off the right of the field.
    const int32_t bw = std::min(w, h);
    // The field: a sunken well; the drop button: a metal plate with an arrow
    // pressed in while the list is open.
    detail::style::well(canvas, {0, 0, w - bw, h}, colors.back, hovered);
    const video::Rect button{w - bw, 0, w, h};
    detail::bevelBox(canvas, button, open, hovered && hoveredPart == 2);
    detail::style::arrow(canvas, button, detail::style::Pointing::Down);
    // The focus look is shown only while the list is closed.
    const bool focused = focus() == window && !open;
    if (focused) {
      detail::style::highlight(canvas, {1, 1, w - bw - 1, h - 1});
      detail::style::frame(canvas, {0, 0, w - bw, h}, detail::style::kFocusRim);
    }
    // Text is drawn only for a selection inside the items, starting kTextMarginPx in from the
    // left.
    if (selection >= 0 && selection < count()) {
      const video::Rect tr{kTextMarginPx, 0, w - bw - 1, h};
      text::drawText(canvas, items[selection], tr, face(),
                     focused ? detail::style::kHighlightText : colors.text,
                     text::kAlignLeft | text::kAlignVCenter | text::kSingleLine);
    }
  }

  void paintPopup(video::Surface& canvas) override {
    const ColorRequest colors = detail::askColors(parent, window, WM_CTLCOLORLISTBOX);
    const int32_t w = canvas.width(), h = canvas.height();
    // A leather panel in a metal rim: ink outline, a lit rim, the list.
    detail::fillRgb(canvas, {0, 0, w, h}, detail::style::kInk);
    detail::style::gradient(canvas, {1, 1, w - 1, h - 1}, colors.back,
                            detail::style::darker(colors.back, 0.3));
    const int32_t ih = itemHeight();
    // Rows start at y 1 inside the ink outline, and drawing stops once a whole row no longer fits
    // above the bottom border. With h 50 and rows of 16, rows sit at y 1, 17 and 33.
    for (int32_t i = top, y = 1; i < count() && y + ih <= h - 1; ++i, y += ih) {
      text::Rgb color = colors.text;
      if (i == highlight) {
        detail::style::highlight(canvas, {1, y, w - 1, y + ih});
        color = detail::style::kHighlightText;
      }
      text::drawText(canvas, items[i], {kTextMarginPx, y, w - 1, y + ih}, face(), color,
                     text::kAlignLeft | text::kAlignVCenter | text::kSingleLine);
    }
  }

  // Item texts in cp1252, in the order they were added.
  std::vector<std::string> items;
  // Index of the item shown in the field; -1 for none.
  int32_t selection = -1;
  // Row lit in the open list; keys and hovering move it, and accepting copies it into selection.
  int32_t highlight = -1;
  // First item shown in the open list.
  int32_t top = 0;
  // Height of the field at the top of the window; the rest of the window height is list room.
  int32_t fieldHeight = 20;
  bool open = false;
};

// Null for any handle that is not a combo control.
Combo* comboOf(Hwnd control) {
  return controlKind(control) == ControlKind::Combo ? static_cast<Combo*>(detail::widgetOf(control))
                                                    : nullptr;
}

}  // namespace

Hwnd createCombo(Hwnd parent, uint32_t id) {
  Hwnd h = createControl(ControlKind::Combo, parent, id);
  // The widget is attached only when the control was created; otherwise the null handle is
  // returned as is.
  if (h) detail::attachWidget(h, std::make_unique<Combo>(h, parent));
  return h;
}

// Appends without sorting or notifying and returns the new index, or -1 for a handle that is not a
// combo.
int32_t comboAdd(Hwnd control, std::string_view cp1252) {
  Combo* c = comboOf(control);
  if (!c) return -1;
  c->items.emplace_back(cp1252);
  c->dirty = true;
  return c->count() - 1;
}

int32_t comboCount(Hwnd control) {
  Combo* c = comboOf(control);
  return c ? c->count() : 0;
}

void comboSetSel(Hwnd control, int32_t index) {
  Combo* c = comboOf(control);
  if (!c) return;
  // An out-of-range index clears the selection. No selection-change notice is sent, unlike
  // keyboard and mouse changes.
  c->selection = index >= 0 && index < c->count() ? index : -1;
  c->highlight = c->selection;
  c->dirty = true;
}

int32_t comboGetSel(Hwnd control) {
  Combo* c = comboOf(control);
  return c ? c->selection : -1;
}

bool comboIsOpen(Hwnd control) {
  Combo* c = comboOf(control);
  return c && c->open;
}

void comboSetFieldHeight(Hwnd control, int32_t height) {
  if (Combo* c = comboOf(control)) {
    // Heights below 1 become 1.
    c->fieldHeight = std::max(1, height);
    c->dirty = true;
  }
}

video::Rect comboListRect(Hwnd control) {
  Combo* c = comboOf(control);
  // Empty while the list is closed.
  return c && c->open ? c->listRect() : video::Rect{};
}

}  // namespace host::ui
