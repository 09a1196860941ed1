// Private to bvhost: the hooks between the message queue (ui.cpp) and the
// controls this layer paints itself (edit.cpp, combo.cpp, scrollbar.cpp,
// listbox.cpp).
#pragma once

#include <host/ui.h>

#include <cstdint>
#include <memory>

namespace host::ui::detail {

// State of one self-painted control. The queue owns the Window; this record
// lives beside it from creation until the window dies.
class Widget {
 public:
  Widget(Hwnd window, Hwnd parent) : window(window), parent(parent) {}
  virtual ~Widget() = default;
  // Paints the control into `target` (a 32-bit surface of the control's
  // size at the origin); rect is where that lands on the screen.
  virtual void paint(video::Surface& target) = 0;
  // A left button press inside the control (screen pixels); true when used.
  virtual void mouseDown(int32_t x, int32_t y) = 0;
  virtual void mouseMove(int32_t, int32_t) {}
  virtual void mouseUp(int32_t, int32_t) {}
  // Key down (host::input numbering) while focused; true when used.
  virtual bool keyDown(uint8_t) { return false; }
  virtual void text(std::string_view) {}
  // Time passes (repeats, caret blink); called when the queue runs dry.
  virtual void idle(uint32_t) {}
  // Whether a press at the point belongs to this control even outside its
  // rectangle (an open list).
  virtual bool ownsPoint(int32_t, int32_t) const { return false; }
  // The part of the rectangle that is painted (a closed combo paints only
  // its field); screen pixels.
  virtual video::Rect paintRect() const { return windowRect(window); }
  // Extra painting above every control (an open list): its screen rectangle
  // and its picture on a surface of that size.
  virtual bool hasPopup() const { return false; }
  virtual video::Rect popupRect() const { return {}; }
  virtual void paintPopup(video::Surface&) {}
  // The control lost the focus or the mouse was taken from it.
  virtual void focusLost() {}
  // A message sent to the control's window (sendMessage); the answer.
  virtual LResult message(uint32_t, WParam, LParam) { return 0; }
  // A repaint was asked for (invalidate).
  virtual void invalidated() { dirty = true; }
  // A right press while the control holds the mouse; true when used.
  virtual bool rightDown(int32_t, int32_t) { return false; }
  // A wheel turn over the control; true when used.
  virtual bool wheel(int32_t) { return false; }
  // A mark painted beside the control, above every control (screen pixels),
  // and its picture on a surface of that size; empty when none.
  virtual video::Rect decorationRect() const { return {}; }
  virtual void paintDecoration(video::Surface&) {}
  // Which part of the control a pointer at (x, y) is over (a scroll bar's
  // arrow or thumb); the control is painted anew when this or `hovered`
  // changes. 0 for a control that looks the same wherever the pointer is.
  virtual int32_t hoverPart(int32_t, int32_t) const { return 0; }

  Hwnd window;
  Hwnd parent;
  text::Font* font = nullptr;
  bool dirty = true;
  bool hovered = false;     // the pointer is over the control
  int32_t hoveredPart = 0;  // hoverPart() where the pointer is
};

// The record of a live self-painted control, or null.
Widget* widgetOf(Hwnd window);
// Registers the record of a newly created control.
void attachWidget(Hwnd window, std::unique_ptr<Widget> widget);

// A default font for controls given none.
text::Font& defaultFont();
// Asks the parent for the colours of a paint (WM_CTLCOLOREDIT or
// WM_CTLCOLORLISTBOX).
ColorRequest askColors(Hwnd parent, Hwnd control, uint32_t message);
// Which keys are held (kept from the key events the queue sees).
bool shiftHeld();
bool ctrlHeld();
bool altHeld();
// The widget holding the mouse (pressed on it), or none.
void setMouseCapture(Hwnd window);
Hwnd mouseCapture();

// Hooks called by ui.cpp. Each returns true when the event was used by a
// self-painted control and must not be handled further.
bool widgetMouseButton(bool left, bool down, int32_t x, int32_t y, Hwnd topmostControl);
bool widgetMouseMove(int32_t x, int32_t y);
// The pointer moved to (x, y) over `topmostControl` (or none): the hover
// looks follow it.
void widgetHover(Hwnd topmostControl, int32_t x, int32_t y);
// A wheel turn with the pointer over `topmostControl` (or none).
bool widgetWheel(int32_t steps, Hwnd topmostControl);
bool widgetKey(uint8_t keyCode, bool down);
void widgetText(std::string_view utf8);
// Due work when the queue is empty: repeats, blinking and painting.
void widgetsIdle();
// True for the kinds this layer paints (no WM_DRAWITEM for them).
bool isSelfPainted(ControlKind kind);
// A repaint was asked for (invalidate).
void widgetInvalidate(Hwnd window);
// The window is being destroyed, or every window (tests).
void widgetDestroyed(Hwnd window);
void widgetsReset();

// Fills `r` of a 32-bit surface with a colour.
void fillRgb(video::Surface& s, const video::Rect& r, text::Rgb c);
// A scroll-bar or drop button, or a thumb: a metal plate, raised, lit
// (hovered) or sunken (pressed).
void bevelBox(video::Surface& s, const video::Rect& r, bool pressed, bool hovered = false);

}  // namespace host::ui::detail
