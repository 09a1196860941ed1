// The key configuration screen: the grid of key slots and the binding of a
// pressed key.
#include "screens/keyset.h"

#include <host/ui.h>

#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "screens/controls.h"

namespace bv {

namespace ui = host::ui;

namespace {

constexpr Rect kTitle{0, 417, 389, 467};
constexpr Rect kHeadings[kKeySetCount] = {{284, 130, 299, 157}, {299, 130, 320, 157}, {320, 130, 340, 157}};
// Action labels in slot order: ActForward, ActRight, ActBack, ActLeft,
// ActFire, ActTurret, ActWeapon.
constexpr Rect kActionLabels[kKeySlots] = {
    {0, 104, 158, 129},   {335, 104, 528, 129}, {158, 104, 335, 129}, {528, 104, 692, 129},
    {692, 104, 757, 129}, {0, 129, 146, 179},   {146, 129, 284, 179},
};
constexpr Rect kBackNormal{0, 0, 153, 52}, kBackPressed{153, 0, 306, 52};
constexpr int kColumnLeft = 340, kColumnStep = 192, kRowTop = 158, kRowStep = 70;
constexpr int kSlotWidth = 141, kSlotHeight = 45;
constexpr int kNameTextureY = 1142, kWaitTextureY = 1166;
// What a gamepad does, under the key sets (pads are not configurable).
constexpr const char* kPadLine =
    "Gamepad:  stick or d-pad drive    A / RB fire    X / LB turret    B / Y weapon";
constexpr Rect kPadLineRect{50, 628, 974, 664};
constexpr std::uint32_t kCentred =
    host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine;

Rect shrunk(Rect r, int dy) {
  r.top += dy;
  r.bottom -= dy;
  return r;
}

}  // namespace

KeySetControl::KeySetControl() : BaseControl(1) {}

Rect KeySetControl::slotRect(int slot) {
  const int set = slot / kKeySlots, action = slot % kKeySlots;
  const int left = layoutX(kColumnLeft + kColumnStep * set), top = layoutY(kRowTop + kRowStep * action);
  return {left, top, left + scale(kSlotWidth), top + scale(kSlotHeight)};
}

void KeySetControl::Enter() {
  BaseControl::Enter();
  font = std::make_unique<host::text::Font>(host::text::FontSpec{"paddington", scale(23), scale(10), 400});
  const int left = layoutX(512 - 76), top = layoutY(696);
  auto back = std::make_unique<OButton>(left, top, left + scale(153), top + scale(52), 0, ui::mainWindow(),
                                        kBackNormal, kBackPressed, display.menuBitmap.get(), true);
  back->backgroundSurface = display.menuBitmap.get();
  back->backgroundTile = backgroundTile;
  setChild(0, std::move(back));
  capturing = 0;
  // Slots are hit only once Redraw has laid them out.
  for (Rect& r : slotRects) r = {};
  needsRedraw = 1;
}

void KeySetControl::Leave() {
  BaseControl::Leave();
  font.reset();
}

void KeySetControl::drawSlot(int slot, Surface* target) {
  const Rect r = slotRects[slot];
  tile(backgroundTile, display.menuBitmap.get(), target, &r, false);
  const std::int32_t code = settings.keyCode(slot / kKeySlots, slot % kKeySlots);
  const char* name = keyName(code);
  if (name && *name && font)
    drawShadowTexturedText(name, shrunk(r, 11), display.menuBitmap.get(), 0, kNameTextureY, *font, 2, 2,
                           kCentred, target);
}

void KeySetControl::Redraw() {
  Surface* back = display.back;
  Surface* menu = display.menuBitmap.get();
  tile(backgroundTile, menu, back, nullptr, false);
  const int titleLeft = layoutX(512) - scale(kTitle.width() / 2.0);
  const Rect title{titleLeft, layoutY(15), titleLeft + scale(kTitle.width()),
                   layoutY(15) + scale(kTitle.height())};
  blt(&title, menu, back, &kTitle, host::video::kBltSrcColorKey | host::video::kBltWait);
  if (lock(back) == host::kOk) {
    bevel({3, 3, display.screenWidth - 3, display.screenHeight - 3}, true, 3, uiColorDark, uiColorLight, 40);
    for (int y : {80, 668}) bevel(layoutRect(50, y, 974, y), false, 2, uiColorDark, uiColorLight, 40);
    unlock();
  }
  for (int set = 0; set < kKeySetCount; ++set) {
    const Rect& h = kHeadings[set];
    const int cx = layoutX(kColumnLeft + kColumnStep * set + kSlotWidth / 2.0);
    const int bottom = layoutY(kRowTop) - scale(26);
    const Rect heading{cx - scale(h.width() / 2.0), bottom - scale(h.height()),
                       cx - scale(h.width() / 2.0) + scale(h.width()), bottom};
    blt(&heading, menu, back, &h, host::video::kBltSrcColorKey | host::video::kBltWait);
    for (int action = 0; action < kKeySlots; ++action) {
      const int slot = set * kKeySlots + action;
      const Rect r = slotRect(slot);
      if (lock(back) == host::kOk) {
        bevel(r, false, 3, uiColorDark, uiColorLight, 40);
        unlock();
      }
      slotRects[slot] = r;
      drawSlot(slot, back);
      if (set == 0) {
        const Rect& l = kActionLabels[action];
        const int lx = r.left - scale(128), ly = (r.top + r.bottom) / 2;
        const Rect label{lx - scale(l.width() / 2.0), ly - scale(l.height() / 2.0),
                         lx - scale(l.width() / 2.0) + scale(l.width()),
                         ly - scale(l.height() / 2.0) + scale(l.height())};
        blt(&label, menu, back, &l, host::video::kBltSrcColorKey | host::video::kBltWait);
      }
    }
  }
  if (font) {
    const Rect line =
        layoutRect(kPadLineRect.left, kPadLineRect.top, kPadLineRect.right, kPadLineRect.bottom);
    // A plain colour: the name texture is a strip as wide and as tall as a
    // slot, too small for a line across the screen.
    drawShadowText(kPadLine, line, *font, {255, 200, 80}, 2, 2, kCentred, back);
  }
}

void KeySetControl::Frame() {
  BaseControl::Frame();
  if (keyReady && keyDown(kKeyEsc) && !capturing)
    ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(0, 0), 0);
  if (!capturing) return;
  // The lowest key held; codes are below 255, so a binding always indexes
  // the 256-entry keyboard state.
  int code = -1;
  for (int c = 0; c < 255; ++c)
    if (keyState[c] & 0x80) {
      code = c;
      break;
    }
  if (code < 0) return;
  if (code == kKeyEsc) {
    // The slot keeps its key, and this Esc press does not also leave.
    lastKeyTick = currentTick;
    keyReady = 0;
  } else {
    settings.keySets[selectedSlot / kKeySlots][selectedSlot % kKeySlots] = code;
  }
  capturing = 0;
  drawSlot(selectedSlot, display.primary);
}

ui::LResult KeySetControl::HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w, ui::LParam l) {
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  if (message == ui::WM_COMMAND && ui::hiWord(w) == ui::kNotifyClicked && ui::loWord(w) == 0 && child(0)) {
    if (BaseControl* options = screen(ScreenId::Options)) switchTo(options);
    return result;
  }
  if (message != ui::kMsgLButtonDown) return result;
  if (capturing) return 0;
  const int x = ui::lParamX(l), y = ui::lParamY(l);
  for (int slot = 0; slot < kKeySlotCount; ++slot) {
    const Rect& r = slotRects[slot];
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    selectedSlot = slot;
    capturing = 1;
    playEffect(SfxClick, 0);
    tile(backgroundTile, display.menuBitmap.get(), display.primary, &r, false);
    if (font)
      drawShadowTexturedText("???", shrunk(r, 13), display.menuBitmap.get(), 0, kWaitTextureY, *font, 2, 2,
                             kCentred, display.primary);
    break;
  }
  return 0;
}

}  // namespace bv
