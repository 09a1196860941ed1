// host::ui: the common part of the controls this layer paints itself
// (edits, combo boxes, scroll bars, list boxes): their records, the routing of mouse,
// keys and text to them, and their painting into the display's overlay.
#include "widgets.h"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "../sys/sdl_support.h"
#include "style.h"

namespace host::ui::detail {

namespace {

struct Registry {
  std::vector<std::pair<Hwnd, std::unique_ptr<Widget>>> widgets;  // creation order = paint order
  // Records of destroyed controls, freed at the next idle pass: a control may
  // be destroyed by its parent from inside one of its own notifications.
  std::vector<std::unique_ptr<Widget>> graveyard;
  Hwnd capture = nullptr;
  Hwnd lastFocus = nullptr;
  bool shift[2] = {}, ctrl[2] = {}, alt[2] = {};
  bool layoutChanged = false;  // a control went away: the overlay is painted anew
  bool overlayInUse = false;   // something was painted into the overlay
  video::Surface* lastOverlay = nullptr;
  video::Mode lastMode;
  std::vector<video::Rect> lastRects;
  bool textInput = false;
  struct Mark {
    video::Rect rect;
    text::Rgb colour{0, 0, 0};
    int32_t thickness = 0;
    bool operator==(const Mark& o) const {
      return rect == o.rect && colour.r == o.colour.r && colour.g == o.colour.g && colour.b == o.colour.b &&
             thickness == o.thickness;
    }
  };
  Mark marks[kMarkSlots];
  bool marksChanged = false;
};

// The one Registry, built on the first call and kept for the life of the program; every function
// in this file reaches the shared state through it.
Registry& R() {
  static Registry r;
  return r;
}

// Half-open test: the right and bottom edges are outside, so for left 10 and right 20, x = 19 hits
// and x = 20 misses.
bool inside(const video::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The first record, in creation order, whose list is open; press, move and wheel routing all ask
// this first.
Widget* popupOwner() {
  for (auto& [h, w] : R().widgets)
    if (w->hasPopup()) return w.get();
  return nullptr;
}

// Copies a painted 32-bit surface onto the overlay at (x, y), opaque.
void copyOpaque(const video::Surface& from, video::Surface& overlay, int32_t x, int32_t y) {
  for (int32_t row = 0; row < from.height(); ++row) {
    const int32_t oy = y + row;
    if (oy < 0 || oy >= overlay.height()) continue;
    const auto* src = reinterpret_cast<const uint32_t*>(from.row(row));
    auto* dst = reinterpret_cast<uint32_t*>(overlay.row(oy));
    for (int32_t col = 0; col < from.width(); ++col) {
      const int32_t ox = x + col;
      if (ox < 0 || ox >= overlay.width()) continue;
      // Alpha is forced to 0xFF so a control's pixels fully cover the page; pixels falling outside
      // the overlay are skipped, which clips a control that is partly off screen.
      dst[ox] = 0xFF000000u | (src[col] & 0xFFFFFFu);
    }
  }
}

// A mark with no thickness or an empty rectangle is hidden; setMark stores such a mark as the
// default Mark.
bool markShown(const Registry::Mark& m) {
  return m.thickness > 0 && m.rect.width() > 0 && m.rect.height() > 0;
}

// Paints a frame of `thickness` pixels just inside `r`, opaque, clipped to
// the overlay.
void paintFrame(video::Surface& overlay, const video::Rect& r, text::Rgb c, int32_t thickness) {
  // The band is capped at half a side plus one so opposite bands meet: for a 10x4 rectangle and
  // thickness 5, t = min(5, 6, 3) = 3, and the top and bottom bands together fill all 4 rows.
  const int32_t t = std::min({thickness, r.width() / 2 + 1, r.height() / 2 + 1});
  const video::Rect sides[4] = {{r.left, r.top, r.right, r.top + t},
                                {r.left, r.bottom - t, r.right, r.bottom},
                                {r.left, r.top, r.left + t, r.bottom},
                                {r.right - t, r.top, r.right, r.bottom}};
  const uint32_t pixel = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
  for (const video::Rect& s : sides)
    for (int32_t y = std::max(0, s.top); y < std::min(overlay.height(), s.bottom); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(overlay.row(y));
      for (int32_t x = std::max(0, s.left); x < std::min(overlay.width(), s.right); ++x) row[x] = pixel;
    }
}

// Zero is a fully transparent pixel, so the page shows wherever nothing is painted.
void clearOverlay(video::Surface& overlay) {
  for (int32_t y = 0; y < overlay.height(); ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(overlay.row(y)), overlay.width(), 0u);
}

// SDL text input is wanted only while the focus is on an Edit with a live record; the flag follows
// that even when there is no SDL window, but SDL is called only when one exists.
void updateTextInput() {
  Registry& r = R();
  Hwnd f = focus();
  const bool want = f && controlKind(f) == ControlKind::Edit && widgetOf(f);
  if (want == r.textInput) return;
  r.textInput = want;
  if (!host::detail::mainSdlWindow()) return;
  if (want)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace

// A handle that isWindow rejects gives null even while its record is still listed; otherwise this
// is a linear search returning the first match.
Widget* widgetOf(Hwnd window) {
  if (!window || !isWindow(window)) return nullptr;
  for (auto& [h, w] : R().widgets)
    if (h == window) return w.get();
  return nullptr;
}

// Null handles are dropped; a second record for the same handle is appended, but widgetOf only
// ever finds the first.
void attachWidget(Hwnd window, std::unique_ptr<Widget> widget) {
  if (!window) return;
  R().widgets.emplace_back(window, std::move(widget));
}

text::Font& defaultFont() {
  static text::Font font(text::FontSpec{"verdana", 14, 0, 400});
  return font;
}

ColorRequest askColors(Hwnd parent, Hwnd control, uint32_t message) {
  ColorRequest request;
  request.control = control;
  // The parent fills in the request through its address; an answer of 0 or -1 means it declined,
  // and the default list colours are used.
  const LResult answer = sendMessage(parent, message, 0, reinterpret_cast<LParam>(&request));
  if (answer == 0 || answer == -1) return ColorRequest{control, style::kListText, style::kListBack};
  return request;
}

// Each modifier has two slots, one per key code, so releasing one key keeps the query true while
// its partner is still down.
bool shiftHeld() {
  return R().shift[0] || R().shift[1];
}
bool ctrlHeld() {
  return R().ctrl[0] || R().ctrl[1];
}
bool altHeld() {
  return R().alt[0] || R().alt[1];
}

// Replaces the holder without telling the previous one.
void setMouseCapture(Hwnd window) {
  R().capture = window;
}
Hwnd mouseCapture() {
  return R().capture;
}

void fillRgb(video::Surface& s, const video::Rect& r, text::Rgb c) {
  // The colour is mapped in the surface's format but stored as 32-bit words, so `s` must be a
  // 32-bit surface; the rectangle is clipped to it.
  const uint32_t p = s.mapRgb(c.r, c.g, c.b);
  for (int32_t y = std::max(0, r.top); y < std::min(s.height(), r.bottom); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(s.row(y));
    for (int32_t x = std::max(0, r.left); x < std::min(s.width(), r.right); ++x) row[x] = p;
  }
}

void bevelBox(video::Surface& s, const video::Rect& r, bool pressed, bool hovered) {
  style::plate(s, r, pressed ? style::Look::Pressed : hovered ? style::Look::Hovered : style::Look::Normal);
}

bool isSelfPainted(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::Combo || kind == ControlKind::ScrollBar ||
         kind == ControlKind::ListBox;
}

void widgetInvalidate(Hwnd window) {
  if (Widget* w = widgetOf(window)) w->invalidated();
}

bool widgetMouseButton(bool left, bool down, int32_t x, int32_t y, Hwnd topmost) {
  Registry& r = R();
  if (down) {
    // An open list is above everything: a press inside it is the list's, a
    // press anywhere else only closes it.
    if (Widget* owner = popupOwner()) {
      // A left press in the list or in the owner's own window goes to the owner and captures the
      // mouse; any other press only closes the list, and it is still reported as used, so nothing
      // under it sees it.
      if (left && (owner->ownsPoint(x, y) || inside(windowRect(owner->window), x, y))) {
        r.capture = owner->window;
        owner->mouseDown(x, y);
      } else {
        owner->focusLost();
      }
      return true;
    }
    if (!left) {
      // A right press belongs to the control holding the mouse when it wants it.
      Widget* held = widgetOf(r.capture);
      // With nothing holding the mouse, the right press is not used.
      return held && held->rightDown(x, y);
    }
    Widget* w = widgetOf(topmost);
    if (!w) return false;
    // Scroll bars are pressed without taking the focus, so keys keep going to the control that had
    // it.
    if (controlKind(w->window) != ControlKind::ScrollBar) setFocus(w->window);
    r.capture = w->window;
    w->mouseDown(x, y);
    return true;
  }
  // Only a left release with a holder is used; the capture is cleared before mouseUp, so a mouseUp
  // that destroys the control or captures again does not meet a stale holder.
  if (!left || !r.capture) return false;
  Hwnd captured = std::exchange(r.capture, nullptr);
  if (Widget* w = widgetOf(captured)) w->mouseUp(x, y);
  return true;
}

bool widgetMouseMove(int32_t x, int32_t y) {
  Registry& r = R();
  if (Widget* w = widgetOf(r.capture)) {
    w->mouseMove(x, y);
    return true;
  }
  if (Widget* owner = popupOwner()) {
    owner->mouseMove(x, y);  // the open list follows the pointer
    // The list tracks the pointer, but the move is left to the caller as well.
    return false;
  }
  return false;
}

void widgetHover(Hwnd topmost, int32_t x, int32_t y) {
  for (auto& [h, w] : R().widgets) {
    const bool in = h == topmost;
    const int32_t part = in ? w->hoverPart(x, y) : 0;
    // Only a real change in hover state or part marks the control for repainting; every control
    // but the topmost one gets part 0.
    if (in != w->hovered || part != w->hoveredPart) w->dirty = true;
    w->hovered = in;
    w->hoveredPart = part;
  }
}

bool widgetWheel(int32_t steps, Hwnd topmost) {
  if (popupOwner()) return false;
  Widget* w = widgetOf(topmost);
  return w && w->wheel(steps);
}

// Modifier state is recorded for every key event, focused control or not; a release is never
// reported as used.
bool widgetKey(uint8_t code, bool down) {
  Registry& r = R();
  switch (code) {
    case 42:
      r.shift[0] = down;
      break;
    case 54:
      r.shift[1] = down;
      break;
    case 29:
      r.ctrl[0] = down;
      break;
    case 157:
      r.ctrl[1] = down;
      break;
    case 56:
      r.alt[0] = down;
      break;
    case 184:
      r.alt[1] = down;
      break;
    default:
      break;
  }
  if (!down) return false;
  Widget* w = widgetOf(focus());
  return w && w->keyDown(code);
}

void widgetText(std::string_view utf8) {
  if (Widget* w = widgetOf(focus())) w->text(utf8);
}

void widgetDestroyed(Hwnd window) {
  Registry& r = R();
  for (auto it = r.widgets.begin(); it != r.widgets.end(); ++it)
    if (it->first == window) {
      // The record is parked rather than freed: a method of this control may still be running,
      // having caused its own destruction through a notification. layoutChanged makes the next
      // pass wipe its pixels.
      r.graveyard.push_back(std::move(it->second));
      r.widgets.erase(it);
      r.layoutChanged = true;
      break;
    }
  if (r.capture == window) r.capture = nullptr;
  if (r.lastFocus == window) r.lastFocus = nullptr;
}

void widgetsReset() {
  Registry& r = R();
  r.widgets.clear();
  r.graveyard.clear();
  r.capture = r.lastFocus = nullptr;
  r.layoutChanged = false;
  r.overlayInUse = false;
  r.lastOverlay = nullptr;
  r.lastRects.clear();
  for (bool* b : {r.shift, r.ctrl, r.alt}) b[0] = b[1] = false;
  // SDL is stopped only if this layer had started it.
  if (r.textInput && host::detail::mainSdlWindow()) SDL_StopTextInput();
  r.textInput = false;
  for (auto& m : r.marks) m = {};
  r.marksChanged = false;
}

void widgetsIdle() {
  Registry& r = R();
  // At the start of an idle pass no control method is running, so parked records can be freed
  // here.
  r.graveyard.clear();
  const uint32_t now = sys::tickCount();
  // Timed work may send notifications that destroy controls: walk a copy.
  std::vector<Hwnd> handles;
  for (auto& [h, w] : r.widgets) handles.push_back(h);
  for (Hwnd h : handles)
    if (Widget* w = widgetOf(h)) w->idle(now);

  Hwnd f = focus();
  // On a focus change the old control gets focusLost, and both the old and the new control are
  // repainted.
  if (f != r.lastFocus) {
    if (Widget* old = widgetOf(r.lastFocus)) {
      old->focusLost();
      old->dirty = true;
    }
    if (Widget* now = widgetOf(f)) now->dirty = true;
    r.lastFocus = f;
  }
  updateTextInput();

  video::Display* display = video::Display::current();
  if (!display || display->mode().width <= 0) return;
  // Nothing painted before and nothing changed: no overlay work at all.
  if (r.widgets.empty() && !r.overlayInUse && !r.layoutChanged && !r.marksChanged) return;

  bool repaint = r.layoutChanged || r.marksChanged;
  std::vector<video::Rect> rects;
  for (auto& [h, w] : r.widgets) {
    rects.push_back(w->paintRect());
    rects.push_back(w->decorationRect());
    repaint = repaint || w->dirty;
  }
  // Comparing both rectangles of every control with the last pass catches a moved, resized, opened
  // or closed control that is not marked dirty.
  repaint = repaint || rects != r.lastRects;
  // Nothing to paint and no overlay made for this mode yet: nothing stale to
  // wipe either, so no mode-sized overlay is made just to be cleared.
  if (r.widgets.empty() && !display->hasOverlay() &&
      std::none_of(std::begin(r.marks), std::end(r.marks), markShown)) {
    r.layoutChanged = r.marksChanged = r.overlayInUse = false;
    return;
  }
  video::Surface* overlay = display->overlay();
  if (!overlay) return;
  // A new mode makes a new (blank) overlay, possibly at the old address.
  const video::Mode mode = display->mode();
  repaint = repaint || overlay != r.lastOverlay || !(mode == r.lastMode);
  // The mode is recorded even when no repaint follows, so a mode change forces exactly one
  // repaint.
  r.lastMode = mode;
  if (!repaint) return;

  r.layoutChanged = false;
  r.marksChanged = false;
  r.lastOverlay = overlay;
  r.lastRects = rects;
  // A repaint redraws everything, not just the dirty controls, in layers: controls, then
  // decorations, then marks, then open lists, each layer overwriting the one before.
  clearOverlay(*overlay);
  r.overlayInUse = false;
  // The list is collected again because the idle() calls above may have destroyed controls.
  handles.clear();
  for (auto& [h, w] : r.widgets) handles.push_back(h);
  for (Hwnd h : handles) {
    Widget* w = widgetOf(h);
    if (!w) continue;
    w->dirty = false;
    const video::Rect rect = w->paintRect();
    if (rect.width() <= 0 || rect.height() <= 0) continue;
    // Each control paints into its own canvas at the origin, so it cannot draw outside its
    // rectangle.
    video::Surface canvas(rect.width(), rect.height(), 32);
    w->paint(canvas);
    copyOpaque(canvas, *overlay, rect.left, rect.top);
    r.overlayInUse = true;
  }
  for (Hwnd h : handles)
    if (Widget* w = widgetOf(h)) {
      const video::Rect rect = w->decorationRect();
      if (rect.width() <= 0 || rect.height() <= 0) continue;
      video::Surface canvas(rect.width(), rect.height(), 32);
      w->paintDecoration(canvas);
      copyOpaque(canvas, *overlay, rect.left, rect.top);
      r.overlayInUse = true;
    }
  for (const Registry::Mark& m : r.marks)
    if (markShown(m)) {
      paintFrame(*overlay, m.rect, m.colour, m.thickness);
      r.overlayInUse = true;
    }
  for (Hwnd h : handles)
    if (Widget* w = widgetOf(h); w && w->hasPopup()) {
      const video::Rect rect = w->popupRect();
      if (rect.width() <= 0 || rect.height() <= 0) continue;
      video::Surface canvas(rect.width(), rect.height(), 32);
      w->paintPopup(canvas);
      copyOpaque(canvas, *overlay, rect.left, rect.top);
      r.overlayInUse = true;
    }
  // The new overlay is shown at the next presentIfDirty, even without a flip.
  display->markFrontDirty();
}

}  // namespace host::ui::detail

namespace host::ui {

namespace test {
void typeText(std::string_view utf8) {
  detail::widgetText(utf8);
}
void paintControls() {
  detail::widgetsIdle();
}
}  // namespace test

void setMark(uint32_t slot, const video::Rect& rect, text::Rgb colour, int32_t thickness) {
  // Out-of-range slots are ignored. Hidden marks are stored as the default Mark, so hiding one
  // twice is no change, and marksChanged is set only on a real change.
  if (slot >= kMarkSlots) return;
  detail::Registry& r = detail::R();
  detail::Registry::Mark m{rect, colour, thickness};
  if (!detail::markShown(m)) m = {};
  if (m == r.marks[slot]) return;
  r.marks[slot] = m;
  r.marksChanged = true;
}

void clearMarks() {
  for (uint32_t slot = 0; slot < kMarkSlots; ++slot) setMark(slot, {}, {0, 0, 0}, 0);
}

video::Rect markRect(uint32_t slot) {
  // A hidden mark reads back as an empty rectangle, since setMark stores it as the default.
  return slot < kMarkSlots ? detail::R().marks[slot].rect : video::Rect{};
}

// Helpers every kind shares.
void setFont(Hwnd control, text::Font* font, bool redraw) {
  // The font pointer is stored, not owned; without `redraw` the new font appears at the next
  // repaint that something else causes.
  if (detail::Widget* w = detail::widgetOf(control)) {
    w->font = font;
    if (redraw) w->dirty = true;
  }
}

}  // namespace host::ui
