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
#include <host/video.h>

#include <cstdint>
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
  video::Rect item;  // the control's rectangle in its parent (logical pixels)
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
// Queues the quit message with `exitCode`.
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
  Button,    // owner-drawn push button
  CheckBox,  // owner-drawn button used as a check box (the owner keeps the value)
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
// Test injection: events that run through the same translation as SDL's
// (null back end, or alongside SDL).
namespace test {
void mouseMove(int32_t x, int32_t y);
void mouseButton(bool left, bool down, int32_t x, int32_t y);
// A key event by key code (host::input numbering); feeds the keyboard state
// and produces the key messages, with Alt+Enter and Alt+F4 handled as on SDL.
void key(uint8_t keyCode, bool down);
void focus(bool gained);
// The window manager's close button.
void closeRequest();
// Destroys every window and clears the queue (between tests).
void reset();
}  // namespace test

}  // namespace host::ui
