// The screen base: child controls, the common per-frame and message work,
// the switch between screens and the screen registry.
#include "screens/control.h"

#include <host/sys.h>

#include "core/settings.h"
#include "platform/backdrop.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "screens/controls.h"
#include "screens/listbox.h"
#include "screens/syscontrols.h"

namespace bv {

BaseControl* currentControl = nullptr;

namespace {

BaseControl* registeredScreens[int(ScreenId::Count)] = {};

Surface* controlSurfaceSource() {
  return display.controlSurface;
}

// Moves a scroll bar as the user asked: a line is one step, a page the bar's
// page size, a thumb drag takes the dragged position; other requests (the
// thumb's release, the end of a scroll) keep the position. The bar keeps the
// position within its range when it is written back.
void applyScrollRequest(host::ui::Hwnd bar, host::ui::WParam w) {
  namespace ui = host::ui;
  if (!bar || !ui::isWindow(bar)) return;
  const ui::ScrollInfo info = ui::scrollGet(bar);
  std::int32_t position = info.pos;
  switch (ui::loWord(w)) {
    case ui::SB_LINELEFT:
      position -= 1;
      break;
    case ui::SB_LINERIGHT:
      position += 1;
      break;
    case ui::SB_PAGELEFT:
      position -= info.page;
      break;
    case ui::SB_PAGERIGHT:
      position += info.page;
      break;
    case ui::SB_THUMBTRACK:
      position = static_cast<std::int16_t>(ui::hiWord(w));
      break;
    default:
      break;
  }
  ui::scrollSetPos(bar, position, true);
}

// Looks of the two highlights: the focus a bright ring just outside its
// item, the pointer's a thinner pale one.
constexpr host::text::Rgb kFocusColour{255, 224, 64};
constexpr host::text::Rgb kHoverColour{255, 255, 255};

Rect grown(Rect r, std::int32_t by) {
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Controls that take the keys while focused: text fields, drop-down lists
// and list boxes. Everything else leaves the keys with the screen.
bool takesTyping(host::ui::Hwnd control) {
  const host::ui::ControlKind kind = host::ui::controlKind(control);
  return kind == host::ui::ControlKind::Edit || kind == host::ui::ControlKind::Combo ||
         kind == host::ui::ControlKind::ListBox;
}

bool inside(const Rect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

BaseControl::BaseControl(int childCount)
    : children(std::size_t(childCount > 0 ? childCount : 0)), childCount(childCount > 0 ? childCount : 0) {}

BaseControl::~BaseControl() = default;

OComCtrl* BaseControl::child(std::int64_t id) const {
  if (id < 0 || id >= childCount) return nullptr;
  return children[std::size_t(id)].get();
}

void BaseControl::setChild(int id, std::unique_ptr<OComCtrl> control) {
  if (id < 0 || id >= childCount) return;
  children[std::size_t(id)] = std::move(control);
}

void BaseControl::deleteChildren() {
  for (auto& c : children) c.reset();
}

void BaseControl::Enter() {
  // The wrappers of the previous visit were deleted by Leave.
  for (auto& c : children) c.reset();
  needsRedraw = 0;
  keyReady = 0;
  musicKeyEnabled = 1;
  flipAfterRedraw = 0;
  const std::uint32_t now = host::sys::tickCount();
  enterTick = lastKeyTick = currentTick = previousTick = now;
  holdKeysUntilReleased();
  framesSinceEnter = 0;
  countdown = 0;
  countdownRunning = 0;
  display.controlSurface = display.back;
  // The menus' backdrop is lit; the round's panels tile it unlit.
  setBackdropLit(this != screen(ScreenId::Game));
  // The wrappers paint on our control surface when they redraw themselves.
  setControlSurfaceSource(&controlSurfaceSource);
  // Every screen starts without a focused item; what a pad holds as the
  // screen comes acts only once released.
  focusedId = -1;
  hoverId = -1;
  lastKeyboardFocus_ = host::ui::focus();
  host::ui::clearMarks();
  for (int i = 0; i < 2; ++i) padReaders_[i].holdUntilReleased(pads[i]);
}

void BaseControl::Leave() {
  deleteChildren();
  focusedId = hoverId = -1;
  host::ui::clearMarks();
  // Both pages show the same picture, so the next screen starts from it
  // whichever page it draws on.
  if (display.primary && display.back) bltFast(0, 0, display.primary, display.back, nullptr, 0);
  flip();
  countdownRunning = 0;
}

bool BaseControl::takeKeyAction(bool keyIsDown) {
  if (!keyReady || !keyIsDown) return false;
  lastKeyTick = currentTick;
  keyReady = 0;
  return true;
}

void BaseControl::Frame() {
  const std::uint32_t now = host::sys::tickCount();
  ++framesSinceEnter;
  previousTick = currentTick;
  currentTick = now;
  if (now - lastKeyTick > kKeyRepeatMs) keyReady = 1;

  readKeyboard();
  readJoysticks();

  if (keyDown(kKeyLeftAlt) && keyDown(kKeyTab)) host::ui::setFocus(host::ui::mainWindow());

  updateMusic();

  if (musicKeyEnabled && takeKeyAction(keyDown(kKeyF5))) {
    rescanMusicFolder();
    const bool inGame = this == screen(ScreenId::Game);
    if ((inGame && settings.musicInGame) || (!inGame && settings.musicInMenus)) playNextTrack(nullptr);
  }

  if (takeKeyAction(keyDown(kKeySysRq))) {
    playEffect(SfxFlashbulb, 0);
    takeScreenshot();
  }

  if (needsRedraw) {
    if (flipAfterRedraw) flip();
    needsRedraw = 0;
    flipAfterRedraw = 0;
    Redraw();
    // Buttons cast their shadows onto the backdrop first: the part beside a
    // button stays when the button redraws only its own rectangle.
    const Rect page{0, 0, display.screenWidth, display.screenHeight};
    for (auto& c : children)
      if (auto* button = dynamic_cast<OButton*>(c.get())) button->castShadowOn(display.back, page);
    for (auto& c : children) {
      if (!c) continue;
      if (c->ownerDrawn) {
        c->place();
        c->Draw(nullptr, display.back);
      } else {
        host::ui::invalidate(c->window);
      }
    }
    flip();
  }

  display.controlSurface = display.primary;
  readPads();
  // A pad's command may have left the screen.
  if (currentControl == this) updateMarks();
}

std::vector<FocusItem> BaseControl::focusItems() const {
  return {};
}

void BaseControl::setFocusTo(int id) {
  focusedId = id;
  OComCtrl* c = child(id);
  host::ui::Hwnd keyboard = host::ui::mainWindow();
  if (c && c->window && takesTyping(c->window)) keyboard = c->window;
  if (host::ui::focus() != keyboard) host::ui::setFocus(keyboard);
  lastKeyboardFocus_ = host::ui::focus();
  updateMarks();
}

void BaseControl::updateMarks() {
  const std::vector<FocusItem> items = focusItems();
  // A click into a text field or drop-down list moves the keyboard there:
  // the focus follows it. A click into a list box does not: Return then
  // keeps doing the screen's own thing, as it always did for the mouse.
  const host::ui::Hwnd keyboard = host::ui::focus();
  if (keyboard != lastKeyboardFocus_) {
    lastKeyboardFocus_ = keyboard;
    const bool field = keyboard && (host::ui::controlKind(keyboard) == host::ui::ControlKind::Edit ||
                                    host::ui::controlKind(keyboard) == host::ui::ControlKind::Combo);
    for (const FocusItem& item : items)
      if (OComCtrl* c = child(item.id); field && c && c->window == keyboard) focusedId = item.id;
  }
  const int focused = focusIndexOf(items, focusedId);
  const int hovered = focusIndexOf(items, hoverId);
  const std::int32_t ring = std::max(2, scale(3));
  if (focused >= 0)
    host::ui::setMark(kFocusMarkSlot, grown(items[std::size_t(focused)].rect, ring + 1), kFocusColour, ring);
  else
    host::ui::setMark(kFocusMarkSlot, {}, kFocusColour, 0);
  if (hovered >= 0)
    host::ui::setMark(kHoverMarkSlot, grown(items[std::size_t(hovered)].rect, 1), kHoverColour, 2);
  else
    host::ui::setMark(kHoverMarkSlot, {}, kHoverColour, 0);
}

bool BaseControl::pressItem(int id) {
  OComCtrl* c = child(id);
  if (!c) return false;
  if (dynamic_cast<OEdit*>(c)) {
    // Return ends the typing: on to the next item.
    const std::vector<FocusItem> items = focusItems();
    const int next = moveFocus(items, focusIndexOf(items, id), MenuAction::Next);
    if (next >= 0) setFocusTo(items[std::size_t(next)].id);
    return true;
  }
  // Owner-drawn controls are buttons and check boxes: they get a click.
  if (!c->ownerDrawn) return false;
  auto* button = dynamic_cast<OButton*>(c);
  if ((button && button->pressSound) || dynamic_cast<OTextButton*>(c)) playEffect(SfxButtonDown, 0);
  host::ui::postMessage(host::ui::mainWindow(), host::ui::WM_COMMAND,
                        host::ui::makeWParam(std::uint32_t(id), host::ui::kNotifyClicked), 0);
  return true;
}

bool BaseControl::menuAction(MenuAction action, bool fromPad) {
  namespace ui = host::ui;
  const std::vector<FocusItem> items = focusItems();
  const int current = focusIndexOf(items, focusedId);
  OComCtrl* focused = current >= 0 ? child(focusedId) : nullptr;
  switch (action) {
    case MenuAction::None:
      return false;
    case MenuAction::Back:
      if (!fromPad) return false;  // Escape is each screen's polled key
      goBack();
      return true;
    case MenuAction::Accept:
      if (current < 0) {
        if (!fromPad) return false;  // Return is each screen's polled key
        acceptDefault();
        return true;
      }
      if (!fromPad && !takeKeyAction(true)) return true;
      return pressItem(focusedId);
    case MenuAction::Left:
    case MenuAction::Right:
      if (auto* bar = dynamic_cast<OScrollBar*>(focused); bar && bar->window) {
        // The same requests a click on the bar's arrows makes.
        const std::uint32_t request = action == MenuAction::Left ? ui::SB_LINELEFT : ui::SB_LINERIGHT;
        const auto handle = reinterpret_cast<ui::LParam>(bar->window);
        ui::sendMessage(ui::mainWindow(), ui::WM_HSCROLL, ui::makeWParam(request, 0), handle);
        ui::sendMessage(ui::mainWindow(), ui::WM_HSCROLL, ui::makeWParam(ui::SB_ENDSCROLL, 0), handle);
        return true;
      }
      break;
    case MenuAction::Up:
    case MenuAction::Down:
      // The keyboard reaches a focused list itself; a pad steps it here and
      // leaves it past either end.
      if (fromPad && focused && focused->window) {
        const int step = action == MenuAction::Up ? -1 : 1;
        if (auto* combo = dynamic_cast<OCombo*>(focused)) {
          const int to = combo->getSelection() + step;
          if (to >= 0 && to < ui::comboCount(combo->window)) {
            combo->setSelection(to);
            ui::sendMessage(ui::mainWindow(), ui::WM_COMMAND,
                            ui::makeWParam(std::uint32_t(combo->id), ui::kNotifySelChange),
                            reinterpret_cast<ui::LParam>(combo->window));
            return true;
          }
        } else if (auto* list = dynamic_cast<OListBox*>(focused)) {
          const int from = ui::listGetCurSel(list->window);
          const int to = from < 0 ? 0 : from + step;
          if (to >= 0 && to < ui::listCount(list->window)) {
            list->setSelection(to);
            ui::invalidate(list->window);
            return true;
          }
        }
      }
      break;
    default:
      break;
  }
  const int next = moveFocus(items, current, action);
  if (next < 0) return false;
  if (next != current) playEffect(SfxClick, 0);
  setFocusTo(items[std::size_t(next)].id);
  return true;
}

void BaseControl::readPads() {
  for (int i = 0; i < 2; ++i)
    for (MenuAction a : padReaders_[i].read(pads[i], currentTick)) {
      if (currentControl != this) return;  // the action left the screen
      menuAction(a, true);
    }
}

void BaseControl::Redraw() {}

host::ui::LResult BaseControl::HandleMessage(host::ui::Hwnd, std::uint32_t message, host::ui::WParam w,
                                             host::ui::LParam l) {
  switch (message) {
    case host::ui::WM_ACTIVATEAPP:
      if (w) {
        needsRedraw = 1;
        flipAfterRedraw = 1;
        display.controlSurface = display.back;
        // Out of sight until the redraw, so nothing shows over the picture.
        for (auto& c : children)
          if (c && c->ownerDrawn) c->hide();
      } else if (display.pageIndex != 0) {
        display.pageIndex = 0;
      }
      return -1;
    case host::ui::WM_DRAWITEM:
      if (OComCtrl* c = child(std::int64_t(w))) {
        c->Draw(reinterpret_cast<const host::ui::DrawItem*>(l), display.controlSurface);
        return 1;
      }
      return -1;
    case host::ui::WM_COMMAND:
      if (host::ui::hiWord(w) == host::ui::kNotifyClicked)
        if (OComCtrl* c = child(host::ui::loWord(w))) c->Click();
      // The derived handler still sees the command.
      return -1;
    case host::ui::WM_HSCROLL:
      applyScrollRequest(reinterpret_cast<host::ui::Hwnd>(l), w);
      return -1;
    case host::ui::kMsgKeyDown:
      menuAction(menuActionForKey(w, l), false);
      return -1;
    case host::ui::kMsgMouseMove: {
      const std::int32_t x = host::ui::lParamX(l), y = host::ui::lParamY(l);
      hoverId = -1;
      for (const FocusItem& item : focusItems())
        if (inside(item.rect, x, y)) hoverId = item.id;
      updateMarks();
      return -1;
    }
    default:
      return -1;
  }
}

void switchTo(BaseControl* next) {
  if (currentControl) currentControl->Leave();
  currentControl = next;
  if (next) next->Enter();
}

void registerScreen(ScreenId id, BaseControl* s) {
  if (id >= ScreenId::Game && id < ScreenId::Count) registeredScreens[int(id)] = s;
}

BaseControl* screen(ScreenId id) {
  if (id < ScreenId::Game || id >= ScreenId::Count) return nullptr;
  return registeredScreens[int(id)];
}

}  // namespace bv
