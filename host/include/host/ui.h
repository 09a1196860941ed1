// host::ui — the main window, its message queue and the child controls.
//
// One thread runs the queue. SDL events (or, on the null back end, events
// injected by tests) are translated into the messages below and delivered to
// window procedures through peekMessage/getMessage and dispatchMessage, as
// the screens expect: activation, keys, mouse, close. Child controls are
// light-weight windows of our own drawn over the display: owner-drawn buttons
// and check boxes ask their parent to draw them with WM_DRAWITEM.
#pragma once

#include <host/sys.h>
#include <host/text.h>
#include <host/video.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace host::ui {

struct Window;  // opaque; every call checks that the handle is alive
using Hwnd = Window*;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(Hwnd window, uint32_t msg, WParam w, LParam l);

// ---------------------------------------------------------------------------
// Messages. Values are our own.
constexpr uint32_t WM_DESTROY = 0x0002;      // window being destroyed (main window: then post quit)
constexpr uint32_t WM_CLOSE = 0x0010;        // close request; the default procedure destroys the window
constexpr uint32_t kMsgQuit = 0x0012;        // ends the loop: getMessage returns false; w = exit code
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;  // w = 1 the application became active, 0 inactive
constexpr uint32_t kMsgSetCursor =
    0x0020;  // mouse moved over the window: answer 1 when the handler set the cursor
constexpr uint32_t kMsgDrawItem = 0x002B;
constexpr uint32_t WM_DRAWITEM = kMsgDrawItem;  // w = control id, l = const DrawItem*; answer 1
constexpr uint32_t kMsgKeyDown = 0x0100;  // w = VKey, l = key code (host::input numbering) | kKeyAltFlag
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgSysKeyDown = 0x0104;  // key down while Alt is held, and F10
constexpr uint32_t kMsgSysKeyUp = 0x0105;
constexpr uint32_t WM_COMMAND =
    0x0111;  // w = makeWParam(control id, notification), l = control (0 when posted)
constexpr uint32_t WM_HSCROLL = 0x0114;  // horizontal scroll bar (later controls)
constexpr uint32_t kMsgVScroll = 0x0115;
constexpr uint32_t kMsgMouseMove = 0x0200;  // l = makeLParam(x, y) in logical (mode) pixels
constexpr uint32_t kMsgLButtonDown = 0x0201;
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgRButtonDown = 0x0204;
constexpr uint32_t kMsgRButtonUp = 0x0205;
constexpr uint32_t kMsgMouseWheel = 0x020A;       // w = signed steps (positive away from the user)
constexpr uint32_t kMsgUser = 0x0400;             // first value free for the program's own messages
constexpr uint32_t kMsgRegisteredFirst = 0xC000;  // registerMessage() values start here

// Set in l of key messages when Alt was held as the key moved (the state at
// the event, not at dispatch).
constexpr LParam kKeyAltFlag = LParam{1} << 29;
// Set in l of key messages when Ctrl / Shift was held as the key moved.
constexpr LParam kKeyCtrlFlag = LParam{1} << 28;
constexpr LParam kKeyShiftFlag = LParam{1} << 27;
constexpr uint8_t keyCodeOf(LParam l) {
  return static_cast<uint8_t>(l & 0xFF);
}

// Notification codes in the high word of WM_COMMAND's w.
constexpr uint16_t kNotifyClicked = 0;

// Keys of key messages (w). l holds the key code, so any key can be told apart.
enum VKey : uint32_t {
  kVkOther = 0,
  kVkEscape,
  kVkReturn,
  kVkSpace,
  kVkTab,
  kVkBack,
  kVkPageUp,
  kVkPageDown,
  kVkEnd,
  kVkHome,
  kVkLeft,
  kVkUp,
  kVkRight,
  kVkDown,
  kVkInsert,
  kVkDelete,
  kVkF1,  // kVkF1 + n - 1 is Fn, up to F12
  kVkF12 = kVkF1 + 11,
  kVkAlt,
  kVkControl,
  kVkShift,
  kVkPrintScreen,
};

constexpr WParam makeWParam(uint32_t low, uint32_t high) {
  return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr uint32_t loWord(uintptr_t v) {
  return static_cast<uint32_t>(v & 0xFFFFu);
}
constexpr uint32_t hiWord(uintptr_t v) {
  return static_cast<uint32_t>((v >> 16) & 0xFFFFu);
}
// Mouse position packing: x in the low 16 bits, y in the next 16 (signed).
constexpr LParam makeLParam(int32_t x, int32_t y) {
  return static_cast<LParam>((static_cast<uint32_t>(x) & 0xFFFFu) |
                             ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int32_t lParamX(LParam l) {
  return static_cast<int16_t>(l & 0xFFFF);
}
constexpr int32_t lParamY(LParam l) {
  return static_cast<int16_t>((l >> 16) & 0xFFFF);
}

struct Point {
  int32_t x = 0, y = 0;
};

// WM_DRAWITEM record.
constexpr uint32_t kDrawEntire = 1;
constexpr uint32_t kDrawSelect = 2;     // action: whole repaint / press state changed
constexpr uint32_t kStateSelected = 1;  // state: the control is pressed
struct DrawItem {
  uint32_t controlId = 0;
  int32_t itemId = 0;  // -1 for controls without items
  uint32_t action = 0;
  uint32_t state = 0;
  Hwnd control = nullptr;
  video::Rect item;  // the control's rectangle in its parent (logical pixels); for list
                     // box items the item's rectangle inside the list (host/listbox.h)
};

struct Message {
  Hwnd window = nullptr;
  uint32_t msg = 0;
  WParam w = 0;
  LParam l = 0;
};

// ---------------------------------------------------------------------------
// The main window and the queue.

// Creates and shows the one top-level window with `proc` as its procedure.
// Sdl: a desktop-fullscreen window (Alt+Enter switches to a window and back)
// whose content is the display's logical page, scaled with the aspect kept;
// the file "gfx/icon.bmp" becomes its icon when it exists. Null: no window on
// screen. Either way WM_ACTIVATEAPP(1) is queued once it is shown (a window
// without focus events counts as active); later activation messages follow
// focus changes. nullptr if a main window exists or SDL fails.
Hwnd createMainWindow(std::string_view cp1252Title, WindowProc proc, Backend backend);
// Whether createMainWindow makes the Sdl window desktop-fullscreen (the
// default) or a 1024 x 768 window, as Alt+Enter would switch it; a display
// created later takes the window's state over.
void setStartFullscreen(bool on);
// The main window, or nullptr.
Hwnd mainWindow();
// Size of the desktop (the Null back end answers 1024 x 768).
Point screenSize();
// True while the application is active (last WM_ACTIVATEAPP value queued).
bool isActive();
// True while `window` names a live window.
bool isWindow(Hwnd window);

// Takes the next message: pumps pending events first; with `remove` false
// the message stays queued. Returns false when the queue is empty. While the
// queue is empty it also presents the display's front page if it changed.
bool peekMessage(Message& out, bool remove);
// Waits for the next message; returns false for the quit message.
bool getMessage(Message& out);
// Blocks until a message is queued (the loop sleeps while inactive).
void waitMessage();
// Keyboard translation step of the loop (nothing to do yet; kept for the
// loop's shape and later text input).
void translateMessage(const Message& message);
// Calls the procedure of the message's window; 0 for a dead window.
LResult dispatchMessage(const Message& message);
// Queues a message (FIFO); false for a dead window. A null window posts to
// the thread: it arrives with window == nullptr.
bool postMessage(Hwnd window, uint32_t msg, WParam w, LParam l);
// Calls the window's procedure at once and returns its answer (0 for a dead
// window); queued messages stay queued.
LResult sendMessage(Hwnd window, uint32_t msg, WParam w, LParam l);
// Queues the quit message with `exitCode`; it is delivered once no posted
// message is waiting.
void postQuitMessage(int32_t exitCode);
// What the system does with a message nobody handled: WM_CLOSE destroys the
// window; Alt+F4 (system key) posts WM_CLOSE; kMsgSetCursor sets the arrow
// and answers 0; everything else answers 0.
LResult defaultWindowProc(Hwnd window, uint32_t msg, WParam w, LParam l);
// A message value unique to `name` for this process (same name, same value).
uint32_t registerMessage(std::string_view name);
// Destroys a window: sends it WM_DESTROY, then its children are destroyed and
// the handle dies. Destroying the main window closes the SDL window.
void destroyWindow(Hwnd window);

// Keyboard focus (key messages go to the main window whichever has it).
void setFocus(Hwnd window);
Hwnd focus();

// Mouse cursor shape; Hidden shows none.
enum class Cursor { Arrow, Hidden, Move, Stop };
void setCursor(Cursor cursor);
Cursor cursor();
// Moves the mouse to a point given in 0..65535 desktop coordinates.
void moveMouseNormalized(int32_t nx, int32_t ny);
// Last known mouse position in logical pixels.
Point cursorPos();

// ---------------------------------------------------------------------------
// Child controls. The table of kinds is meant to grow (edit, combo box,
// scroll bar, list box come later).
enum class ControlKind {
  Button,     // owner-drawn push button
  CheckBox,   // owner-drawn button used as a check box (the owner keeps the value)
  Edit,       // one-line text field painted by this layer (see createEdit)
  Combo,      // drop-down list painted by this layer (see createCombo)
  ScrollBar,  // horizontal scroll bar painted by this layer (see createScrollBar)
  ListBox,    // owner-drawn list of strings (see host/listbox.h)
};

// Creates a visible child control of `parent` at (0,0) with size 0 x 0 (so it
// is not drawn until moved). nullptr for a dead parent.
Hwnd createControl(ControlKind kind, Hwnd parent, uint32_t id);
ControlKind controlKind(Hwnd control);
uint32_t controlId(Hwnd control);
// Moves and sizes a window; with `repaint` the control is drawn again.
bool moveWindow(Hwnd window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// The window's rectangle in its parent.
video::Rect windowRect(Hwnd window);
// Asks for one repaint (WM_DRAWITEM to the parent) at the next pass of the
// queue when it is empty; several invalidations before it give one repaint.
void invalidate(Hwnd window);
// True while the button is held pressed with the mouse inside it.
bool isPressed(Hwnd control);

// Owner-drawn buttons: a left press inside asks for a draw with
// kStateSelected, moving out and back while held draws released and pressed
// again, and the release draws released; a release inside then sends
// WM_COMMAND(id, kNotifyClicked) to the parent. Each visual change is exactly
// one WM_DRAWITEM, sent to the parent's procedure.

// ---------------------------------------------------------------------------
// Controls painted by this layer: edits, drop-down combo boxes, horizontal
// scroll bars. They are drawn into the display's overlay (host::video), which
// is composited over whichever page is shown, so a flip never hides them.
// Before painting, an edit or a combo's closed field asks its parent for
// colours with WM_CTLCOLOREDIT, an open combo list with WM_CTLCOLORLISTBOX
// (l = ColorRequest*; an answer of 0 or -1 keeps black text on white).
// Notifications are sent (not posted) to the parent; the parent may destroy
// the control from inside them.

constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
constexpr uint32_t WM_CTLCOLORLISTBOX = 0x0134;

// Combo notifications (high word of WM_COMMAND's w); never 0, which is a click.
constexpr uint16_t kNotifySelChange = 1;  // the selection changed by the user
constexpr uint16_t kNotifyDropDown = 7;   // the list is about to open
constexpr uint16_t kNotifyCloseUp = 8;    // the list closed
// Edit notification: the text changed by the user.
constexpr uint16_t kNotifyEditChange = 0x0300;

// WM_HSCROLL: w = makeWParam(request, position), l = the scroll bar. The bar
// never moves itself (only its thumb image follows a drag): the parent reads
// the request and writes the new position with scrollSetPos.
constexpr uint32_t SB_LINELEFT = 0;
constexpr uint32_t SB_LINERIGHT = 1;
constexpr uint32_t SB_PAGELEFT = 2;
constexpr uint32_t SB_PAGERIGHT = 3;
constexpr uint32_t SB_THUMBPOSITION = 4;  // the thumb was released at the position
constexpr uint32_t SB_THUMBTRACK = 5;     // the thumb is dragged to the position
constexpr uint32_t SB_ENDSCROLL = 8;      // after every release of the mouse button
// Arrows and page areas repeat while held: first after this delay, then at
// this interval.
constexpr uint32_t kScrollRepeatDelayMs = 350;
constexpr uint32_t kScrollRepeatMs = 50;

// Colours of one paint, filled in by the parent's answer.
struct ColorRequest {
  Hwnd control = nullptr;
  text::Rgb text{0, 0, 0};
  text::Rgb back{255, 255, 255};
};

// Edit styles.
constexpr uint32_t kEditAutoHScroll = 1;  // scroll sideways instead of refusing text past the width
constexpr uint32_t kEditNumber = 2;       // digits only
constexpr uint32_t kEditCenter = 4;       // text centred
constexpr uint32_t kEditReadOnly = 8;
// Characters an edit holds at most (a settings text field with its zero).
constexpr size_t kEditMaxChars = 254;

// An edit: text of Latin-1 (cp1252) printable characters. A click focuses it
// and places the caret; dragging, Shift with Left/Right/Home/End and Ctrl+A
// select; Backspace and Delete erase. Characters that are not Latin-1 or
// not printable, non-digits under kEditNumber, characters beyond
// kEditMaxChars and, without kEditAutoHScroll, characters that would not fit
// the field's width are refused. Keys the edit does not use (Enter, Esc,
// Tab, function keys...) reach the main window as usual.
Hwnd createEdit(Hwnd parent, uint32_t id, uint32_t style);
// A drop-down list: a closed field showing the selection; a click on it (or
// Alt+Down, F4) opens the list below it (above when there is no room), a
// click on an item selects it and closes, a click anywhere else closes the
// list and does nothing else. Keys while focused and closed: Up, Down, Home,
// End move the selection; while open they move the highlight, Enter accepts
// and Esc cancels. Opening sends kNotifyDropDown, closing kNotifyCloseUp,
// then a changed selection kNotifySelChange. The control's height is the
// field plus the largest list.
Hwnd createCombo(Hwnd parent, uint32_t id);
// A horizontal scroll bar with arrows at both ends, page areas and a thumb
// that can be dragged. It takes no keyboard focus.
Hwnd createScrollBar(Hwnd parent, uint32_t id);

// Font of an edit or combo (not owned; nullptr = a default face); with
// `redraw` it is painted again.
void setFont(Hwnd control, text::Font* font, bool redraw);
// Edit text (cp1252); setText cuts it to kEditMaxChars and moves the caret to
// the end. getText returns at most maxChars - 1 characters (the window-text
// query with a buffer of maxChars).
void setText(Hwnd control, std::string_view cp1252);
std::string getText(Hwnd control, size_t maxChars);
// Selection of an edit as [start, end) character indices, caret at `end`.
void editSetSelection(Hwnd control, int32_t start, int32_t end);
void editGetSelection(Hwnd control, int32_t& start, int32_t& end);
// First character shown (sideways scrolling of an auto-scrolling edit).
int32_t editFirstVisible(Hwnd control);

// Combo items and selection (-1 = none).
int32_t comboAdd(Hwnd control, std::string_view cp1252);
int32_t comboCount(Hwnd control);
void comboSetSel(Hwnd control, int32_t index);
int32_t comboGetSel(Hwnd control);
bool comboIsOpen(Hwnd control);
// Height of the closed field in pixels (default 20), the rest of the
// rectangle is room for the list.
void comboSetFieldHeight(Hwnd control, int32_t height);
// Screen rectangle of the open list (empty when closed), and of one item.
video::Rect comboListRect(Hwnd control);

// Scroll bar range, page and position. The position is always kept within
// [min, max - max(page - 1, 0)], also after a change of range or page.
struct ScrollInfo {
  int32_t min = 0, max = 0, pos = 0, page = 0;
};
void scrollSetRange(Hwnd control, int32_t min, int32_t max, bool redraw);
void scrollSetPage(Hwnd control, int32_t page, bool redraw);
void scrollSetPos(Hwnd control, int32_t pos, bool redraw);
ScrollInfo scrollGet(Hwnd control);
// Where a scroll bar is painted: arrows, track and thumb, in screen pixels.
struct ScrollParts {
  video::Rect leftArrow, rightArrow, thumb;
};
ScrollParts scrollParts(Hwnd control);

// ---------------------------------------------------------------------------
// Marks: rectangular frames painted into the overlay above every control and
// below an open list (a keyboard focus ring, a hover highlight). Each slot
// holds one frame; an empty rectangle or a thickness below 1 removes it.
// The overlay is painted again only when a mark really changed, so a caller
// may set the same mark on every frame.
constexpr uint32_t kMarkSlots = 4;
void setMark(uint32_t slot, const video::Rect& rect, text::Rgb colour, int32_t thickness);
void clearMarks();
// The frame in a slot (empty rectangle when none or the slot is out of range).
video::Rect markRect(uint32_t slot);

// ---------------------------------------------------------------------------
// Test injection: events that run through the same translation as SDL's
// (null back end, or alongside SDL).
namespace test {
void mouseMove(int32_t x, int32_t y);
void mouseButton(bool left, bool down, int32_t x, int32_t y);
// A wheel turn of `steps` (positive away from the user) with the pointer at
// the last known position: a list box under the pointer scrolls, else the
// main window gets kMsgMouseWheel.
void mouseWheel(int32_t steps);
// A key event by key code (host::input numbering); feeds the keyboard state
// and produces the key messages, with Alt+Enter and Alt+F4 handled as on SDL.
void key(uint8_t keyCode, bool down);
void focus(bool gained);
// The window manager's close button.
void closeRequest();
// Text typed while an edit has the focus (UTF-8, as text input delivers it).
void typeText(std::string_view utf8);
// Paints the controls that changed into the display's overlay now (the
// message loop does it when its queue runs dry).
void paintControls();
// Destroys every window and clears the queue (between tests).
void reset();
}  // namespace test

}  // namespace host::ui
