// host::ui: the main window, the message queue, event translation and the
// owner-drawn child controls.
#include <SDL.h>
#include <host/input.h>
#include <host/ui.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "../sys/sdl_support.h"
#include "../video/video_internal.h"
#include "widgets.h"

namespace host::ui {

// Both the main window and the controls use this record. An Hwnd is a pointer to it, and a handle
// is only usable while it is in State::live. The order of children sets both the hit-test priority
// and the repaint order.
struct Window {
  bool isMain = false;
  WindowProc proc = nullptr;
  Window* parent = nullptr;
  std::vector<Window*> children;
  ControlKind kind = ControlKind::Button;
  uint32_t id = 0;
  video::Rect rect;
  bool pressed = false;   // drawn pressed
  bool captured = false;  // the left button went down on it and is still held
  bool invalid = false;   // a repaint is due
};

namespace {

// Key codes (host::input numbering) of the keys that have a VKey.
struct CodeKey {
  uint8_t code;
  VKey key;
};
// Several codes may give the same VKey. A code that is not listed becomes kVkOther in vkFromCode.
constexpr CodeKey kCodeKeys[] = {
    {1, kVkEscape},         {28, kVkReturn},       {156, kVkReturn},      {57, kVkSpace},
    {15, kVkTab},           {14, kVkBack},         {201, kVkPageUp},      {73, kVkPageUp},
    {209, kVkPageDown},     {81, kVkPageDown},     {207, kVkEnd},         {79, kVkEnd},
    {199, kVkHome},         {71, kVkHome},         {203, kVkLeft},        {75, kVkLeft},
    {200, kVkUp},           {72, kVkUp},           {205, kVkRight},       {77, kVkRight},
    {208, kVkDown},         {80, kVkDown},         {210, kVkInsert},      {82, kVkInsert},
    {211, kVkDelete},       {83, kVkDelete},       {59, kVkF1},           {60, VKey(kVkF1 + 1)},
    {61, VKey(kVkF1 + 2)},  {62, VKey(kVkF1 + 3)}, {63, VKey(kVkF1 + 4)}, {64, VKey(kVkF1 + 5)},
    {65, VKey(kVkF1 + 6)},  {66, VKey(kVkF1 + 7)}, {67, VKey(kVkF1 + 8)}, {68, VKey(kVkF1 + 9)},
    {87, VKey(kVkF1 + 10)}, {88, kVkF12},          {56, kVkAlt},          {184, kVkAlt},
    {29, kVkControl},       {157, kVkControl},     {42, kVkShift},        {54, kVkShift},
    {183, kVkPrintScreen},
};
// The numeric keypad keys above stand for the cursor keys (NumLock off).

VKey vkFromCode(uint8_t code) {
  // A linear scan; the first matching entry wins.
  for (const auto& ck : kCodeKeys)
    if (ck.code == code) return ck.key;
  return kVkOther;
}

constexpr uint8_t kCodeLeftAlt = 56, kCodeRightAlt = 184, kCodeEnter = 28, kCodeNumPadEnter = 156,
                  kCodeF10 = 68;

// A single process-wide instance, reached through S(). The queue, the quit flag and the registered
// names are read and written under mutex, and live is changed under it.
struct State {
  std::mutex mutex;  // guards the queue (posts may come from other threads)
  std::condition_variable posted;
  std::deque<Message> queue;
  bool quitPending = false;
  int32_t quitCode = 0;

  Backend backend = Backend::Null;
  Window* main = nullptr;
  SDL_Window* sdlWindow = nullptr;
  std::unordered_set<Window*> live;
  // Destroyed windows stay allocated until test::reset. Their addresses are therefore never handed
  // out again, so a stale Hwnd fails the check in alive() instead of matching a newer window.
  std::vector<std::unique_ptr<Window>> storage;  // windows are not reused while the process runs
  Window* focus = nullptr;
  bool active = false;
  bool altLeft = false, altRight = false;
  bool startFullscreen = true;  // the window createMainWindow makes
  Point mouse;
  Cursor cursor = Cursor::Arrow;
  SDL_Cursor* sdlCursors[4] = {};
  std::map<std::string, uint32_t> registered;
};

// The function-local static is built on first use.
State& S() {
  static State s;
  return s;
}

bool alive(Hwnd w) {
  return w && S().live.count(w) != 0;
}

// Sends the owner-draw request of a control to its parent.
void drawControl(Window* c, uint32_t action) {
  // Dead or zero-sized controls get no paint. invalid is cleared before the self-painted test, so
  // idleWork does not keep picking up widgets that paint themselves.
  if (!alive(c) || !alive(c->parent)) return;
  if (c->rect.width() <= 0 || c->rect.height() <= 0) return;
  c->invalid = false;
  if (detail::isSelfPainted(c->kind)) return;  // painted by this layer, not by the parent
  DrawItem item;
  item.controlId = c->id;
  item.itemId = -1;
  item.action = action;
  item.state = c->pressed ? uint32_t{kStateSelected} : 0u;
  item.control = c;
  item.item = c->rect;
  // item lives on this stack frame and is only valid during the synchronous send, so the parent
  // must not keep the pointer.
  sendMessage(c->parent, WM_DRAWITEM, c->id, reinterpret_cast<LParam>(&item));
}

bool inside(const video::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Only direct children of the main window are hit-tested. Zero-sized controls count as hidden.
Window* controlAt(int32_t x, int32_t y) {
  State& s = S();
  if (!s.main) return nullptr;
  // The control created last lies on top.
  for (auto it = s.main->children.rbegin(); it != s.main->children.rend(); ++it) {
    Window* c = *it;
    if (c->rect.width() > 0 && c->rect.height() > 0 && inside(c->rect, x, y)) return c;
  }
  return nullptr;
}

// Returns the first child with captured set, or null if none.
Window* capturedControl() {
  State& s = S();
  if (!s.main) return nullptr;
  for (Window* c : s.main->children)
    if (c->captured) return c;
  return nullptr;
}

// Does nothing when the state is unchanged or there is no main window, so each change posts
// exactly one WM_ACTIVATEAPP, with 1 when gained and 0 when lost.
void setActive(bool active) {
  State& s = S();
  if (s.active == active || !s.main) return;
  s.active = active;
  if (!active) {
    // Video memory would be lost and held keys not seen released while away.
    if (auto* d = video::Display::current()) d->loseSurfaces();
    input::resetKeyboard();
    s.altLeft = s.altRight = false;
  }
  postMessage(s.main, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// A current Display toggles its own mode. Without one, the SDL window is flipped between desktop
// fullscreen and windowed.
void toggleFullscreen() {
  State& s = S();
  if (auto* d = video::Display::current()) {
    d->setFullscreen(!d->fullscreen());
  } else if (s.sdlWindow) {
    const bool on = (SDL_GetWindowFlags(s.sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.sdlWindow, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

// ---------------------------------------------------------------------------
// Translation of events (SDL's and injected ones) into messages.

void onKey(uint8_t code, bool down, bool repeat) {
  // Alt state is updated before the Alt+Enter check, so pressing Enter while either Alt key is
  // held toggles fullscreen.
  State& s = S();
  if (code == kCodeLeftAlt) s.altLeft = down;
  if (code == kCodeRightAlt) s.altRight = down;
  const bool alt = s.altLeft || s.altRight;
  if (down && alt && (code == kCodeEnter || code == kCodeNumPadEnter)) {
    // Alt+Enter belongs to the window, not to the game.
    if (!repeat) toggleFullscreen();
    return;
  }
  // Auto-repeats are not fed to the input layer, but they are still posted as key messages below.
  if (!repeat) input::keyEvent(code, down);
  if (!s.main) return;
  // The keyboard state has already been updated at this point, so a key used by a widget is still
  // seen as held.
  if (detail::widgetKey(code, down)) return;  // used by the focused edit or combo
  // The Alt keys themselves always count as system keys. Releasing left Alt clears altLeft, so alt
  // is false, yet the message is still kMsgSysKeyUp.
  const bool system = alt || code == kCodeF10 || code == kCodeLeftAlt || code == kCodeRightAlt;
  const uint32_t msg = down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
  const LParam modifiers = (alt ? kKeyAltFlag : 0) | (detail::ctrlHeld() ? kKeyCtrlFlag : 0) |
                           (detail::shiftHeld() ? kKeyShiftFlag : 0);
  // wParam carries the VKey. lParam carries the raw code ORed with the modifier flags.
  postMessage(s.main, msg, vkFromCode(code), static_cast<LParam>(code) | modifiers);
}

void onMouseMove(int32_t x, int32_t y) {
  State& s = S();
  s.mouse = {x, y};
  // Hover is updated for every move, even when a widget or a captured control consumes the event
  // below.
  detail::widgetHover(controlAt(x, y), x, y);
  if (detail::widgetMouseMove(x, y)) return;
  // While a control holds the capture, it is drawn pressed only while the pointer is over it. No
  // mouse-move message reaches the main window then.
  if (Window* c = capturedControl()) {
    const bool in = inside(c->rect, x, y);
    if (in != c->pressed) {
      c->pressed = in;
      drawControl(c, kDrawSelect);
    }
    return;
  }
  if (!s.main) return;
  // The cursor request is sent synchronously, so the main window can change the cursor before the
  // posted move is processed.
  sendMessage(s.main, kMsgSetCursor, reinterpret_cast<WParam>(s.main), 0);
  postMessage(s.main, kMsgMouseMove, 0, makeLParam(x, y));
}

void onMouseButton(bool left, bool down, int32_t x, int32_t y) {
  State& s = S();
  s.mouse = {x, y};
  if (!s.main) return;
  // Widgets get the first chance. Only a left press passes the control under the pointer to them.
  if (detail::widgetMouseButton(left, down, x, y, left && down ? controlAt(x, y) : nullptr)) return;
  if (left) {
    if (down) {
      if (Window* c = controlAt(x, y)) {
        c->captured = true;
        c->pressed = true;
        drawControl(c, kDrawSelect);
        return;
      }
    } else if (Window* c = capturedControl()) {
      c->captured = false;
      // A click needs the release inside a control that is still drawn pressed. Leaving the
      // control and releasing outside cancels it.
      const bool click = c->pressed && inside(c->rect, x, y);
      if (c->pressed) {
        c->pressed = false;
        drawControl(c, kDrawSelect);
      }
      // Repainting sends WM_DRAWITEM to the parent, which may destroy the control or itself, so
      // both are checked again.
      if (click && alive(c) && alive(c->parent))
        sendMessage(c->parent, WM_COMMAND, makeWParam(c->id, kNotifyClicked), reinterpret_cast<LParam>(c));
      return;
    }
  }
  // Right buttons, left presses outside any control and left releases with no captured control go
  // to the main window as posted messages.
  const uint32_t msg =
      left ? (down ? kMsgLButtonDown : kMsgLButtonUp) : (down ? kMsgRButtonDown : kMsgRButtonUp);
  postMessage(s.main, msg, 0, makeLParam(x, y));
}

void onMouseWheel(int32_t steps) {
  State& s = S();
  if (!s.main) return;
  // The wheel has no position of its own, so the last known pointer position picks the control.
  if (detail::widgetWheel(steps, controlAt(s.mouse.x, s.mouse.y))) return;
  postMessage(s.main, kMsgMouseWheel, static_cast<WParam>(static_cast<intptr_t>(steps)), 0);
}

void onClose() {
  State& s = S();
  if (s.main) postMessage(s.main, WM_CLOSE, 0, 0);
}

void pumpSdlEvent(const SDL_Event& e) {
  // A key or button pressed in our window means the window has the user's
  // attention, whatever focus events came before: without a window manager a
  // lost focus is never followed by a regained one, and the game would sleep
  // with a black page for good.
  if ((e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) && !S().active) setActive(true);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // key.repeat marks auto-repeated presses, which onKey keeps out of the input layer.
      onKey(input::keyCodeFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_MOUSEMOTION:
      onMouseMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Buttons other than left and right are dropped.
      if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
        onMouseButton(e.button.button == SDL_BUTTON_LEFT, e.type == SDL_MOUSEBUTTONDOWN, e.button.x,
                      e.button.y);
      break;
    case SDL_MOUSEWHEEL:
      // Only vertical wheel steps are used; horizontal scrolling is ignored.
      onMouseWheel(e.wheel.y);
      break;
    case SDL_TEXTINPUT:
      detail::widgetText(e.text.text);
      break;
    case SDL_QUIT:
      onClose();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          setActive(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setActive(false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          onClose();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Marks the front buffer for redrawing, so the next idleWork presents it again.
          if (auto* d = video::Display::current()) d->markFrontDirty();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void pumpEvents() {
  State& s = S();
  // The Null back end has no event source, so there is nothing to pump.
  if (s.backend != Backend::Sdl || !s.sdlWindow) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) pumpSdlEvent(e);
}

// Work done when the queue has run dry: due repaints, then the picture.
void idleWork() {
  State& s = S();
  if (s.main) {
    // Due controls are gathered first because drawControl sends messages whose handlers may change
    // the children list.
    std::vector<Window*> due;
    for (Window* c : s.main->children)
      if (c->invalid) due.push_back(c);
    for (Window* c : due) drawControl(c, kDrawEntire);
  }
  detail::widgetsIdle();
  if (auto* d = video::Display::current()) d->presentIfDirty();
}

// Queued messages come before the quit request, so kMsgQuit (with a null window) is only seen once
// the queue is empty. With remove false, the message is peeked and stays in place.
bool takeMessage(Message& out, bool remove) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.queue.empty()) {
    out = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
  }
  if (s.quitPending) {
    out = Message{nullptr, kMsgQuit, static_cast<WParam>(s.quitCode), 0};
    if (remove) s.quitPending = false;
    return true;
  }
  return false;
}

// System cursors are created on first use and cached by the Cursor value. Hidden only hides the
// pointer and keeps the cached cursor.
void applyCursor() {
  State& s = S();
  if (s.backend != Backend::Sdl || !s.sdlWindow) return;
  if (s.cursor == Cursor::Hidden) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  const int idx = static_cast<int>(s.cursor);
  if (!s.sdlCursors[idx]) {
    SDL_SystemCursor sc = s.cursor == Cursor::Move   ? SDL_SYSTEM_CURSOR_SIZEALL
                          : s.cursor == Cursor::Stop ? SDL_SYSTEM_CURSOR_NO
                                                     : SDL_SYSTEM_CURSOR_ARROW;
    s.sdlCursors[idx] = SDL_CreateSystemCursor(sc);
  }
  if (s.sdlCursors[idx]) SDL_SetCursor(s.sdlCursors[idx]);
  SDL_ShowCursor(SDL_ENABLE);
}

void setWindowIcon(SDL_Window* win) {
  std::vector<uint8_t> bytes;
  if (!sys::readWholeFile("gfx/icon.bmp", bytes)) return;
  video::Image image;
  // Icons larger than 512 pixels in either dimension are skipped, and so is a file that is missing
  // or fails to decode.
  if (!video::decodeBmp(bytes.data(), bytes.size(), image) || image.width > 512 || image.height > 512) return;
  // Cyan is the transparent colour of all our art.
  std::vector<uint32_t> argb(image.rgb.size());
  for (size_t i = 0; i < argb.size(); ++i)
    argb[i] = (image.rgb[i] & 0xFFFFFF) == 0x00FFFF ? 0 : (0xFF000000u | image.rgb[i]);
  // The surface wraps argb without owning it, so it is freed before argb goes out of scope.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), image.width, image.height, 32,
                                                         image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(win, icon);
  SDL_FreeSurface(icon);
}

// Controls painted by this layer answer their own messages (list boxes).
LResult controlProc(Hwnd window, uint32_t msg, WParam w, LParam l) {
  detail::Widget* widget = detail::widgetOf(window);
  return widget ? widget->message(msg, w, l) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Main window and queue

void setStartFullscreen(bool on) {
  S().startFullscreen = on;
}

Hwnd createMainWindow(std::string_view cp1252Title, WindowProc proc, Backend backend) {
  State& s = S();
  // Only one main window can exist, and a null procedure is refused.
  if (s.main || !proc) return nullptr;
  SDL_Window* sdlWin = nullptr;
  if (backend == Backend::Sdl) {
    if (!host::detail::initSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return nullptr;
    SDL_DisplayMode dm;
    // Fullscreen takes the desktop size, falling back to 1024x768 if that cannot be read. A
    // windowed start is always 1024x768 and centred.
    int w = 1024, h = 768;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
      w = dm.w;
      h = dm.h;
    }
    const std::string title = sys::cp1252ToUtf8(cp1252Title);
    if (!s.startFullscreen) {
      w = 1024;
      h = 768;
    }
    const int pos = s.startFullscreen ? SDL_WINDOWPOS_UNDEFINED : SDL_WINDOWPOS_CENTERED;
    const Uint32 flags = (s.startFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) | SDL_WINDOW_SHOWN;
    // Made for OpenGL from the start where the video driver offers it: SDL's
    // default renderer (and the software one, which presents through a GL
    // texture when it can) would otherwise destroy and remake the window
    // when the display first presents, which costs a second round of window
    // set-up on the X server.
    sdlWin = SDL_CreateWindow(title.c_str(), pos, pos, w, h, flags | SDL_WINDOW_OPENGL);
    // The window is retried without the OpenGL flag when the driver refuses it.
    if (!sdlWin) sdlWin = SDL_CreateWindow(title.c_str(), pos, pos, w, h, flags);
    if (!sdlWin) return nullptr;
    setWindowIcon(sdlWin);
    // Text input stays off until a widget needs it, so key presses do not also produce
    // SDL_TEXTINPUT.
    SDL_StopTextInput();
    host::detail::setMainSdlWindow(sdlWin);
  }
  auto w = std::make_unique<Window>();
  w->isMain = true;
  w->proc = proc;
  Window* raw = w.get();
  s.storage.push_back(std::move(w));
  {
    std::lock_guard<std::mutex> lock(s.mutex);  // posts from other threads read the set
    s.live.insert(raw);
  }
  s.main = raw;
  s.focus = raw;
  s.backend = backend;
  s.sdlWindow = sdlWin;
  // active is forced to false so that the setActive(true) below changes the state and posts
  // WM_ACTIVATEAPP.
  s.active = false;
  if (sdlWin) SDL_RaiseWindow(sdlWin);
  // Shown: counts as active even where no focus event will ever come.
  setActive(true);
  applyCursor();
  return raw;
}

Hwnd mainWindow() {
  return S().main;
}

// Returns 1024x768 when SDL video is not up or the desktop mode cannot be read.
Point screenSize() {
  State& s = S();
  if (s.backend == Backend::Sdl && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) return {dm.w, dm.h};
  }
  return {1024, 768};
}

bool isActive() {
  return S().active;
}
bool isWindow(Hwnd window) {
  return alive(window);
}

// Events are pumped first. If nothing is waiting, idle work (repaints, widget upkeep, presenting)
// runs and the queue is checked again, because that work may post.
bool peekMessage(Message& out, bool remove) {
  pumpEvents();
  if (takeMessage(out, remove)) return true;
  idleWork();
  return takeMessage(out, remove);
}

// Returns false only for the quit message. out still holds it, so its wParam gives the exit code.
bool getMessage(Message& out) {
  while (!peekMessage(out, true)) waitMessage();
  return out.msg != kMsgQuit;
}

// Returns at once when something is pending. Otherwise it does the idle work and then blocks for
// at most one SDL event for 50 ms, or for 1 ms on the Null back end.
void waitMessage() {
  State& s = S();
  pumpEvents();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.queue.empty() || s.quitPending) return;
  }
  idleWork();
  if (s.backend == Backend::Sdl && s.sdlWindow) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50)) pumpSdlEvent(e);
    return;
  }
  // Null back end: only other threads can post; wait briefly for them.
  std::unique_lock<std::mutex> lock(s.mutex);
  s.posted.wait_for(lock, std::chrono::milliseconds(1), [&] { return !s.queue.empty() || s.quitPending; });
}

// Keys are already translated to text by widgetText, so this has nothing to do.
void translateMessage(const Message&) {}

LResult dispatchMessage(const Message& m) {
  if (!alive(m.window)) return 0;
  return sendMessage(m.window, m.msg, m.w, m.l);
}

// A null window is accepted; the message is then posted with no target. A destroyed window is
// refused, and the post returns false.
bool postMessage(Hwnd window, uint32_t msg, WParam w, LParam l) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (window && !s.live.count(window)) return false;
  s.queue.push_back({window, msg, w, l});
  s.posted.notify_all();
  return true;
}

// Runs synchronously on the caller's thread. The main window uses its own procedure and controls
// go through controlProc, so a control's id-based notifications reach the parent only through
// explicit sends.
LResult sendMessage(Hwnd window, uint32_t msg, WParam w, LParam l) {
  if (!alive(window)) return 0;
  WindowProc proc = window->isMain ? window->proc : controlProc;
  return proc ? proc(window, msg, w, l) : 0;
}

void postQuitMessage(int32_t exitCode) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.quitPending = true;
  s.quitCode = exitCode;
  s.posted.notify_all();
}

LResult defaultWindowProc(Hwnd window, uint32_t msg, WParam w, LParam l) {
  switch (msg) {
    case WM_CLOSE:
      destroyWindow(window);
      return 0;
    case kMsgSysKeyDown:
      // Alt together with the key kVkF1 + 3 asks the window to close by posting WM_CLOSE, which
      // this procedure turns into destroyWindow.
      if (w == static_cast<WParam>(kVkF1 + 3) && (l & kKeyAltFlag) && alive(window))
        postMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case kMsgSetCursor:
      setCursor(Cursor::Arrow);
      return 0;
    default:
      return 0;
  }
}

// The same name always yields the same id. New names get consecutive ids from kMsgRegisteredFirst
// in order of first registration: "a" then "b" give First and First+1, and "a" again gives First.
uint32_t registerMessage(std::string_view name) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto [it, inserted] = s.registered.try_emplace(
      std::string(name), kMsgRegisteredFirst + static_cast<uint32_t>(s.registered.size()));
  return it->second;
}

// WM_DESTROY is sent while the window and its children are still alive. The children list is
// copied because each recursive call erases that child from it. Focus falls back to the parent,
// and destroying the main window also tears down the SDL window.
void destroyWindow(Hwnd window) {
  State& s = S();
  if (!alive(window)) return;
  sendMessage(window, WM_DESTROY, 0, 0);
  if (!alive(window)) return;  // destroyed from inside its own WM_DESTROY
  const std::vector<Window*> children = window->children;
  for (Window* c : children) destroyWindow(c);
  if (window->parent && alive(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  detail::widgetDestroyed(window);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.live.erase(window);
  }
  if (s.focus == window) s.focus = window->parent;
  if (window == s.main) {
    s.main = nullptr;
    s.active = false;
    if (s.sdlWindow) {
      video::detail::windowClosing();
      host::detail::setMainSdlWindow(nullptr);
      SDL_DestroyWindow(s.sdlWindow);
      s.sdlWindow = nullptr;
    }
  }
}

// Dead handles are ignored and the current focus is kept.
void setFocus(Hwnd window) {
  if (alive(window)) S().focus = window;
}
Hwnd focus() {
  return alive(S().focus) ? S().focus : nullptr;
}

void setCursor(Cursor c) {
  S().cursor = c;
  applyCursor();
}
Cursor cursor() {
  return S().cursor;
}

// The range 0..65535 maps onto the window, e.g. nx 32768 on a 1024-wide window warps to x 512. On
// the Null back end only the stored position moves, and no mouse-move message is produced.
void moveMouseNormalized(int32_t nx, int32_t ny) {
  State& s = S();
  nx = std::clamp(nx, 0, 65535);
  ny = std::clamp(ny, 0, 65535);
  if (s.backend == Backend::Sdl && s.sdlWindow) {
    int w = 0, h = 0;
    SDL_GetWindowSize(s.sdlWindow, &w, &h);
    SDL_WarpMouseInWindow(s.sdlWindow, static_cast<int>(int64_t(nx) * w / 65536),
                          static_cast<int>(int64_t(ny) * h / 65536));
    return;
  }
  // Null back end: the desktop is the logical page.
  Point size{1024, 768};
  if (auto* d = video::Display::current(); d && d->mode().width > 0)
    size = {d->mode().width, d->mode().height};
  s.mouse = {static_cast<int32_t>(int64_t(nx) * size.x / 65536),
             static_cast<int32_t>(int64_t(ny) * size.y / 65536)};
}

Point cursorPos() {
  return S().mouse;
}

// ---------------------------------------------------------------------------
// Controls

Hwnd createControl(ControlKind kind, Hwnd parent, uint32_t id) {
  State& s = S();
  if (!alive(parent)) return nullptr;
  auto w = std::make_unique<Window>();
  w->kind = kind;
  w->id = id;
  w->parent = parent;
  Window* raw = w.get();
  s.storage.push_back(std::move(w));
  {
    std::lock_guard<std::mutex> lock(s.mutex);  // posts from other threads read the set
    s.live.insert(raw);
  }
  // The parent must be alive, but any live window, even a control, is accepted as parent. Only the
  // main window's children are hit-tested and repainted, though.
  parent->children.push_back(raw);
  return raw;
}

ControlKind controlKind(Hwnd control) {
  return alive(control) ? control->kind : ControlKind::Button;
}
uint32_t controlId(Hwnd control) {
  return alive(control) ? control->id : 0;
}

// Negative sizes are refused. For the main window the request is ignored yet reported as a
// success.
bool moveWindow(Hwnd window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  if (!alive(window) || width < 0 || height < 0) return false;
  if (window->isMain) return true;  // the main window always fills its screen
  window->rect = {x, y, x + width, y + height};
  if (window->rect.width() == 0 || window->rect.height() == 0) {
    // A hidden control cannot stay pressed.
    window->captured = window->pressed = false;
    window->invalid = false;
  } else if (repaint) {
    window->invalid = true;
  }
  return true;
}

// The main window reports the display's mode, or the desktop size when no display mode is set yet.
video::Rect windowRect(Hwnd window) {
  if (!alive(window)) return {};
  if (window->isMain) {
    if (auto* d = video::Display::current(); d && d->mode().width > 0)
      return {0, 0, d->mode().width, d->mode().height};
    const Point p = screenSize();
    return {0, 0, p.x, p.y};
  }
  return window->rect;
}

// Self-painted widgets track their own repaints. Other controls are only flagged while visible,
// and the main window never is.
void invalidate(Hwnd window) {
  if (alive(window) && detail::isSelfPainted(window->kind)) return detail::widgetInvalidate(window);
  if (alive(window) && !window->isMain && window->rect.width() > 0 && window->rect.height() > 0)
    window->invalid = true;
}

bool isPressed(Hwnd control) {
  return alive(control) && control->pressed;
}

// ---------------------------------------------------------------------------
// Test injection

namespace test {
void mouseMove(int32_t x, int32_t y) {
  onMouseMove(x, y);
}
void mouseButton(bool left, bool down, int32_t x, int32_t y) {
  onMouseButton(left, down, x, y);
}
void mouseWheel(int32_t steps) {
  onMouseWheel(steps);
}
void key(uint8_t keyCode, bool down) {
  onKey(keyCode, down, false);
}
void focus(bool gained) {
  setActive(gained);
}
void closeRequest() {
  onClose();
}
// Procedures are cleared first, so any send made during teardown returns 0. Registered message
// ids, cached SDL cursors and the fullscreen preference survive the reset.
void reset() {
  detail::widgetsReset();
  State& s = S();
  if (s.main) {
    // Tear down without calling procedures that may no longer exist.
    const std::vector<Window*> all(s.live.begin(), s.live.end());
    for (Window* w : all) w->proc = nullptr;
    if (s.sdlWindow) {
      video::detail::windowClosing();
      host::detail::setMainSdlWindow(nullptr);
      SDL_DestroyWindow(s.sdlWindow);
      s.sdlWindow = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queue.clear();
  s.quitPending = false;
  s.live.clear();
  s.storage.clear();
  s.main = nullptr;
  s.focus = nullptr;
  s.active = false;
  s.altLeft = s.altRight = false;
  s.mouse = {};
  s.cursor = Cursor::Arrow;
}
}  // namespace test

}  // namespace host::ui
