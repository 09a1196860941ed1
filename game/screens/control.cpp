// The screen base: child controls, the common per-frame and message work,
// the switch between screens and the screen registry.
#include "screens/control.h"

#include <host/sys.h>

#include "core/settings.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "screens/controls.h"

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
  // The wrappers paint on our control surface when they redraw themselves.
  setControlSurfaceSource(&controlSurfaceSource);
}

void BaseControl::Leave() {
  deleteChildren();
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
