// host::ui: the one-line edit field painted by this layer.
#include <host/sys.h>

#include <algorithm>
#include <string>

#include "style.h"
#include "widgets.h"

namespace host::ui {

namespace {

using detail::Widget;

// Implements a one-line text field holding cp1252 text in `value`, where `caret` and `anchor`
// bound the selection and `first` is the index of the first character shown. Typed UTF-8 is
// converted one character at a time and filtered by the style flags before insert applies it.
// Every text change goes through changed, which rescrolls, restarts the caret blink and sends an
// edit-change notice to the parent. Caret moves use moveCaret and scrollToCaret and send no
// notice. paint draws the text from `first`, overpaints the selection and draws the caret on its
// blink phase; idle marks the field dirty when that phase flips. The public functions reach the
// Edit through editOf.
constexpr int32_t kMarginPx = 2;    // space between the frame and the text
constexpr uint32_t kBlinkMs = 500;  // caret on, caret off

// Key codes (host::input numbering) the edit uses.
constexpr uint8_t kKeyBack = 14, kKeyDelete = 211, kKeyLeft = 203, kKeyRight = 205, kKeyHome = 199,
                  kKeyEnd = 207, kKeyA = 30;

class Edit : public Widget {
 public:
  // The style flags are kept for the widget's lifetime.
  Edit(Hwnd window, Hwnd parent, uint32_t style) : Widget(window, parent), style(style) {}

  text::Font& face() { return font ? *font : detail::defaultFont(); }
  // An empty string measures 0 without asking the font.
  int32_t width(std::string_view s) { return s.empty() ? 0 : text::measureText(face(), s).cx; }
  // The window width less the margin on both sides, never negative.
  int32_t clientWidth() const { return std::max(0, windowRect(window).width() - 2 * kMarginPx); }
  // The anchor may lie on either side of the caret; these give the ordered bounds.
  int32_t selStart() const { return std::min(caret, anchor); }
  int32_t selEnd() const { return std::max(caret, anchor); }

  // Left edge of the shown text inside the control (centred text moves).
  int32_t textLeft() {
    // Text is centred only while scrolled to the start and narrower than the field. With a client
    // width of 100, text 40 wide and margin 2, it starts at 2 + 30 = 32.
    if ((style & kEditCenter) && first == 0) {
      const int32_t w = width(value);
      if (w < clientWidth()) return kMarginPx + (clientWidth() - w) / 2;
    }
    return kMarginPx;
  }

  // Keeps the caret in view by moving the first shown character.
  void scrollToCaret() {
    // Without auto-scroll the text always starts at index 0; insert refuses characters that would
    // not fit.
    if (!(style & kEditAutoHScroll)) {
      first = 0;
      return;
    }
    const int32_t len = static_cast<int32_t>(value.size());
    first = std::clamp(first, 0, len);
    // First the view moves left onto a caret before it, then right one character at a time until
    // the text from `first` to the caret fits.
    if (caret < first) first = caret;
    while (first < caret && width(std::string_view(value).substr(first, caret - first)) > clientWidth())
      ++first;
    // Use room freed on the right by a deletion.
    while (first > 0 && width(std::string_view(value).substr(first - 1)) <= clientWidth()) --first;
  }

  // Order matters: the scroll and blink are settled before the parent is notified. The handle is
  // copied because the parent may act on the control during the call.
  void changed() {
    scrollToCaret();
    dirty = true;
    restartBlink();
    const Hwnd self = window;
    sendMessage(parent, WM_COMMAND, makeWParam(controlId(self), kNotifyEditChange),
                reinterpret_cast<LParam>(self));
  }

  void restartBlink() { blinkStart = sys::tickCount(); }

  // Accepts one cp1252 character, or refuses it.
  bool accepts(unsigned char c) const {
    if (c < 0x20 || c == 0x7F) return false;
    if ((style & kEditNumber) && (c < '0' || c > '9')) return false;
    return true;
  }

  // Read-only fields ignore input. Each character is tried on a copy: the first replaces the
  // selection, and later ones insert at the caret because caret and anchor meet after each step. A
  // character is skipped if it would exceed kEditMaxChars, or, without auto-scroll, if the text
  // would no longer fit. One notice covers the whole string.
  void insert(std::string_view cp1252) {
    if (style & kEditReadOnly) return;
    bool any = false;
    for (unsigned char c : cp1252) {
      if (!accepts(c)) continue;
      std::string next = value;
      next.replace(selStart(), selEnd() - selStart(), 1, static_cast<char>(c));
      if (next.size() > kEditMaxChars) continue;
      if (!(style & kEditAutoHScroll) && width(next) > clientWidth()) continue;
      const int32_t at = selStart();
      value = std::move(next);
      caret = anchor = at + 1;
      any = true;
    }
    if (any) changed();
  }

  void text(std::string_view utf8) override {
    // One character at a time, so that a refused character drops alone.
    std::string cp;
    for (size_t i = 0; i < utf8.size();) {
      const unsigned char lead = static_cast<unsigned char>(utf8[i]);
      // Byte length from the UTF-8 lead byte: below 0x80 is 1, 110xxxxx is 2, 1110xxxx is 3,
      // 11110xxx is 4. Any other byte counts as 1, so stray bytes are consumed singly.
      size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
      // A sequence cut off by the end of the input is shortened to what remains.
      n = std::min(n, utf8.size() - i);
      std::string one;
      // Characters that do not convert to exactly one cp1252 byte are dropped.
      if (sys::utf8ToCp1252(utf8.substr(i, n), one) && one.size() == 1) cp += one;
      i += n;
    }
    insert(cp);
  }

  // A selection is deleted whole; otherwise Delete removes the character after the caret and
  // Backspace the one before. At either end of the text nothing changes and no notice is sent.
  void erase(bool forward) {
    if (style & kEditReadOnly) return;
    if (caret != anchor) {
      value.erase(selStart(), selEnd() - selStart());
      caret = anchor = selStart();
    } else if (forward && caret < static_cast<int32_t>(value.size())) {
      value.erase(caret, 1);
    } else if (!forward && caret > 0) {
      value.erase(--caret, 1);
      anchor = caret;
    } else {
      return;
    }
    changed();
  }

  void moveCaret(int32_t to) {
    caret = std::clamp(to, 0, static_cast<int32_t>(value.size()));
    // With Shift held the anchor stays, so the move extends the selection.
    if (!detail::shiftHeld()) anchor = caret;
    scrollToCaret();
    restartBlink();
    dirty = true;
  }

  bool keyDown(uint8_t code) override {
    switch (code) {
      case kKeyBack:
        erase(false);
        return true;
      case kKeyDelete:
        erase(true);
        return true;
      case kKeyLeft:
        // With a selection and no Shift, Left and Right collapse it to its near edge instead of
        // moving.
        if (caret != anchor && !detail::shiftHeld())
          moveCaret(selStart());
        else
          moveCaret(caret - 1);
        return true;
      case kKeyRight:
        if (caret != anchor && !detail::shiftHeld())
          moveCaret(selEnd());
        else
          moveCaret(caret + 1);
        return true;
      case kKeyHome:
        moveCaret(0);
        return true;
      case kKeyEnd:
        moveCaret(static_cast<int32_t>(value.size()));
        return true;
      case kKeyA:
        // Only Ctrl+A selects all, leaving the caret at the end; a plain A is left to text().
        if (!detail::ctrlHeld()) return false;
        anchor = 0;
        caret = static_cast<int32_t>(value.size());
        scrollToCaret();
        dirty = true;
        return true;
      default:
        return false;
    }
  }

  // Character boundary nearest to a screen x.
  int32_t indexAt(int32_t x) {
    const int32_t local = x - windowRect(window).left - textLeft();
    const int32_t len = static_cast<int32_t>(value.size());
    int32_t best = first, bestDist = INT32_MAX;
    for (int32_t i = first; i <= len; ++i) {
      const int32_t w = width(std::string_view(value).substr(first, i - first));
      const int32_t d = std::abs(w - local);
      if (d < bestDist) {
        best = i;
        bestDist = d;
      }
      if (w > local) break;
    }
    return best;
  }

  void mouseDown(int32_t x, int32_t) override {
    caret = indexAt(x);
    // Shift+click extends from the existing anchor; a plain click collapses the selection at the
    // click.
    if (!detail::shiftHeld()) anchor = caret;
    selecting = true;
    restartBlink();
    dirty = true;
  }
  void mouseMove(int32_t x, int32_t) override {
    if (!selecting) return;
    const video::Rect r = windowRect(window);
    // Dragging past either end scrolls an auto-scrolling field.
    int32_t to = indexAt(x);
    // Each move past the left edge steps the caret to one before `first`, so scrollToCaret reveals
    // one more character. Past the right edge, only an auto-scrolling field steps one past the
    // caret.
    if (x < r.left) to = std::max(0, first - 1);
    if (x >= r.right && (style & kEditAutoHScroll)) to = std::min<int32_t>(value.size(), caret + 1);
    if (to != caret) {
      caret = to;
      scrollToCaret();
      dirty = true;
    }
  }
  void mouseUp(int32_t, int32_t) override { selecting = false; }

  // Only the blink phase is compared with what paint last drew; paint itself updates caretShown.
  void idle(uint32_t now) override {
    if (focus() != window) return;
    const bool on = ((now - blinkStart) / kBlinkMs) % 2 == 0;
    if (on != caretShown) dirty = true;
  }

  // Ends a drag selection. caret and anchor are kept, but paint draws the selection and caret only
  // while focused, hence the repaint.
  void focusLost() override {
    selecting = false;
    dirty = true;
  }

  void paint(video::Surface& canvas) override {
    const ColorRequest colors = detail::askColors(parent, window, WM_CTLCOLOREDIT);
    const video::Rect all{0, 0, canvas.width(), canvas.height()};
    const bool focused = focus() == window;
    // A sunken well, rimmed in amber while it has the keyboard.
    detail::style::well(canvas, all, colors.back, hovered);
    if (focused) detail::style::frame(canvas, all, detail::style::kFocusRim);
    const int32_t left = textLeft();
    const std::string_view shown = std::string_view(value).substr(std::min<size_t>(first, value.size()));
    const video::Rect textRect{left, 0, canvas.width() - kMarginPx, canvas.height()};
    const uint32_t fmt = text::kAlignLeft | text::kAlignVCenter | text::kSingleLine;
    text::drawText(canvas, shown, textRect, face(), colors.text, fmt);
    if (focused && caret != anchor) {
      // The part of the selection left of `first` is not shown, and the highlight is cut at the
      // right margin.
      const int32_t a = std::max(selStart(), first), b = selEnd();
      if (b > a) {
        const int32_t x0 = left + width(std::string_view(value).substr(first, a - first));
        const int32_t x1 = left + width(std::string_view(value).substr(first, b - first));
        const video::Rect sel{x0, 0, std::min(x1, canvas.width() - kMarginPx), canvas.height()};
        detail::style::highlight(canvas, sel);
        const video::Rect selText{x0, 0, canvas.width() - kMarginPx, canvas.height()};
        text::drawText(canvas, std::string_view(value).substr(a, b - a), {sel.left, 0, sel.right, sel.bottom},
                       face(), detail::style::kHighlightText, fmt);
        (void)selText;
      }
    }
    // Recorded so idle can tell when the blink phase has flipped.
    caretShown = focused && ((sys::tickCount() - blinkStart) / kBlinkMs) % 2 == 0;
    if (caretShown && caret >= first) {
      const int32_t x = left + width(std::string_view(value).substr(first, caret - first));
      // The caret is as tall as "Ag", capped to the field, and centred vertically. It is drawn
      // only when it lies at or right of `first`.
      const int32_t h = std::min(canvas.height(), text::measureText(face(), "Ag").cy);
      const int32_t top = (canvas.height() - h) / 2;
      if (x < canvas.width()) detail::fillRgb(canvas, {x, top, x + 1, top + h}, colors.text);
    }
  }

  // Flags such as kEditCenter, kEditAutoHScroll, kEditNumber and kEditReadOnly.
  uint32_t style;
  std::string value;
  // Byte indices into value; the selection runs from min(caret, anchor) to max(caret, anchor).
  int32_t caret = 0, anchor = 0, first = 0;
  bool selecting = false;
  bool caretShown = false;
  // Tick at which the caret last restarted its visible phase.
  uint32_t blinkStart = 0;
};

Edit* editOf(Hwnd control) {
  return controlKind(control) == ControlKind::Edit ? static_cast<Edit*>(detail::widgetOf(control)) : nullptr;
}

}  // namespace

Hwnd createEdit(Hwnd parent, uint32_t id, uint32_t style) {
  Hwnd h = createControl(ControlKind::Edit, parent, id);
  if (h) detail::attachWidget(h, std::make_unique<Edit>(h, parent, style));
  return h;
}

void setText(Hwnd control, std::string_view cp1252) {
  Edit* e = editOf(control);
  if (!e) return;
  // Text longer than kEditMaxChars is cut. The caret goes to the end with no selection and the
  // view restarts at index 0; no edit-change notice is sent.
  e->value = std::string(cp1252.substr(0, kEditMaxChars));
  e->caret = e->anchor = static_cast<int32_t>(e->value.size());
  e->first = 0;
  e->scrollToCaret();
  e->dirty = true;
}

std::string getText(Hwnd control, size_t maxChars) {
  Edit* e = editOf(control);
  if (!e || maxChars == 0) return {};
  // maxChars includes a terminator slot, so at most maxChars-1 characters come back; 5 gives 4
  // characters and 0 gives an empty string.
  return e->value.substr(0, maxChars - 1);
}

void editSetSelection(Hwnd control, int32_t start, int32_t end) {
  Edit* e = editOf(control);
  if (!e) return;
  const int32_t len = static_cast<int32_t>(e->value.size());
  // start becomes the anchor and end the caret, so end may be less than start; both are clamped to
  // the text.
  e->anchor = std::clamp(start, 0, len);
  e->caret = std::clamp(end, 0, len);
  e->scrollToCaret();
  e->dirty = true;
}

void editGetSelection(Hwnd control, int32_t& start, int32_t& end) {
  // Outputs are ordered, and 0 and 0 for a handle that is not an edit field.
  start = end = 0;
  if (Edit* e = editOf(control)) {
    start = e->selStart();
    end = e->selEnd();
  }
}

int32_t editFirstVisible(Hwnd control) {
  Edit* e = editOf(control);
  return e ? e->first : 0;
}

}  // namespace host::ui
