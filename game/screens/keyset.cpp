// The key configuration screen: the grid of key slots and the binding of a
// pressed key.
#include "screens/keyset.h"

#include <host/ui.h>

#include <algorithm>

#include "core/settings.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/typeface.h"
#include "screens/controls.h"

namespace bv {

namespace ui = host::ui;

namespace {

constexpr Rect kTitle{0, 417, 389, 467};
constexpr Rect kBackNormal{0, 0, 153, 52}, kBackPressed{153, 0, 306, 52};
constexpr int kColumnLeft = 340, kColumnStep = 192, kRowTop = 158, kRowStep = 70;
constexpr int kSlotWidth = 141, kSlotHeight = 45;
constexpr int kNameTextureY = 1142, kWaitTextureY = 1166;
constexpr int kNameTextureRows = 24, kWaitTextureRows = 19;
// What a gamepad does, under the key sets (pads are not configurable).
constexpr const char* kPadLine =
    "Gamepad:  stick or d-pad drive    A / RB fire    X / LB turret    B / Y weapon";
constexpr Rect kPadLineRect{50, 628, 974, 664};
// The Defaults buttons sit under their columns' headings, above the first row.
constexpr int kHeadingTop = 84, kHeadingBottom = 114;
constexpr int kDefaultsTop = 119, kDefaultsHeight = 28;
constexpr std::uint32_t kCentred =
    host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine;
constexpr TextColor kDuplicateColour{255, 40, 40};

// The rectangle less `dy` layout pixels at its top and bottom (a slot's
// text stays clear of its bevel on every mode).
Rect shrunk(Rect r, int dy) {
  r.top += scale(dy);
  r.bottom -= scale(dy);
  return r;
}

// The lowest code below 255 held in the keyboard state, or -1. Codes are
// below 255, so a binding always indexes the 256-entry keyboard state.
int lowestKeyHeld() {
  for (int c = 0; c < 255; ++c)
    if (keyState[c] & 0x80) return c;
  return -1;
}

}  // namespace

std::array<bool, kKeySlotCount> duplicateKeySlots(const std::int32_t (*keySets)[kKeySlots]) {
  std::array<bool, kKeySlotCount> out{};
  for (int a = 0; a < kKeySlotCount; ++a) {
    const std::int32_t code = keySets[a / kKeySlots][a % kKeySlots];
    if (code == 0) continue;
    for (int b = 0; b < kKeySlotCount; ++b)
      if (b != a && keySets[b / kKeySlots][b % kKeySlots] == code) out[std::size_t(a)] = true;
  }
  return out;
}

KeySetControl::KeySetControl() : BaseControl(kKeySetChildCount) {}

Rect KeySetControl::slotRect(int slot) {
  const int set = slot / kKeySlots, action = slot % kKeySlots;
  const int left = layoutX(kColumnLeft + kColumnStep * set), top = layoutY(kRowTop + kRowStep * action);
  return {left, top, left + scale(kSlotWidth), top + scale(kSlotHeight)};
}

void KeySetControl::Enter() {
  BaseControl::Enter();
  font = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Label));
  smallFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Small));
  const int left = layoutX(512 - 76), top = layoutY(696);
  auto back =
      std::make_unique<OButton>(left, top, left + scale(153), top + scale(52), KeySetBack, ui::mainWindow(),
                                kBackNormal, kBackPressed, display.menuBitmap.get(), true);
  back->backgroundSurface = display.menuBitmap.get();
  back->backgroundTile = backgroundTile;
  setChild(KeySetBack, std::move(back));
  for (int set = 0; set < kKeySetCount; ++set) {
    const Rect column = slotRect(set * kKeySlots);
    const int top = layoutY(kDefaultsTop);
    setChild(KeySetDefaults1 + set,
             std::make_unique<OTextButton>(column.left, top, column.right, top + scale(kDefaultsHeight),
                                           KeySetDefaults1 + set, ui::mainWindow(), kDefaultsText,
                                           smallFont.get(), display.menuBitmap.get(), backgroundTile));
  }
  capturing = 0;
  captureArmed = 0;
  // Slots are hit only once Redraw has laid them out.
  for (Rect& r : slotRects) r = {};
  needsRedraw = 1;
}

void KeySetControl::Leave() {
  capturing = 0;
  BaseControl::Leave();
  font.reset();
  smallFont.reset();
}

void KeySetControl::drawSlot(int slot, Surface* target, bool duplicate) {
  const Rect r = slotRects[slot];
  tile(backgroundTile, display.menuBitmap.get(), target, &r, false);
  const std::int32_t code = settings.keyCode(slot / kKeySlots, slot % kKeySlots);
  const char* name = keyName(code);
  if (!name || !*name || !font) return;
  if (duplicate)
    drawShadowText(name, shrunk(r, 11), *font, kDuplicateColour, 2, 2, kCentred, target);
  else
    drawShadowTexturedText(name, shrunk(r, 11), display.menuBitmap.get(), 0, kNameTextureY, *font, 2, 2,
                           kCentred, target, kNameTextureRows);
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
  const std::array<bool, kKeySlotCount> duplicate = duplicateKeySlots(settings.keySets);
  for (int set = 0; set < kKeySetCount; ++set) {
    // The column's heading names the controller as the options screen does.
    const int cx = layoutX(kColumnLeft + kColumnStep * set + kSlotWidth / 2.0);
    const Rect heading{cx - scale(kColumnStep / 2.0), layoutY(kHeadingTop), cx + scale(kColumnStep / 2.0),
                       layoutY(kHeadingBottom)};
    // Plain colour: the name texture is a strip only a slot wide.
    if (font) drawShadowText(kControllerNames[set], heading, *font, {255, 200, 80}, 2, 2, kCentred, back);
    for (int action = 0; action < kKeySlots; ++action) {
      const int slot = set * kKeySlots + action;
      const Rect r = slotRect(slot);
      if (lock(back) == host::kOk) {
        bevel(r, false, 3, uiColorDark, uiColorLight, 40);
        unlock();
      }
      slotRects[slot] = r;
      drawSlot(slot, back, duplicate[std::size_t(slot)]);
      if (set == 0 && font) {
        const Rect label{layoutX(60), r.top, r.left - scale(20), r.bottom};
        drawShadowText(kActionNames[action], shrunk(label, 11), *font, {255, 200, 80}, 2, 2,
                       host::text::kAlignRight | host::text::kAlignVCenter | host::text::kSingleLine, back);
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
  if (smallFont && std::find(duplicate.begin(), duplicate.end(), true) != duplicate.end()) {
    const Rect line = layoutRect(60, 696, 512 - 76 - 10, 748);
    drawShadowText(kDuplicateKeysText, line, *smallFont, kDuplicateColour, 1, 1,
                   host::text::kAlignLeft | host::text::kAlignVCenter | host::text::kSingleLine, back);
  }
}

void KeySetControl::beginCapture(int slot) {
  if (slot < 0 || slot >= kKeySlotCount) return;
  const Rect& r = slotRects[slot];
  if (r.right <= r.left) return;  // not laid out yet
  selectedSlot = slot;
  capturing = 1;
  // A key that started the wait (Return on the slot) is not the key bound.
  captureArmed = lowestKeyHeld() < 0 ? 1 : 0;
  playEffect(SfxClick, 0);
  tile(backgroundTile, display.menuBitmap.get(), display.primary, &r, false);
  if (font)
    drawShadowTexturedText("???", shrunk(r, 13), display.menuBitmap.get(), 0, kWaitTextureY, *font, 2, 2,
                           kCentred, display.primary, kWaitTextureRows);
}

void KeySetControl::Frame() {
  BaseControl::Frame();
  if (keyReady && keyDown(kKeyEsc) && !capturing) goBack();
  if (!capturing) return;
  const int code = lowestKeyHeld();
  if (!captureArmed) {
    if (code < 0) captureArmed = 1;
    return;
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
  // The whole grid again: another slot may have become, or stopped being, a
  // duplicate of the new key.
  needsRedraw = 1;
}

std::vector<FocusItem> KeySetControl::focusItems() const {
  std::vector<FocusItem> items;
  for (int set = 0; set < kKeySetCount; ++set) {
    for (int action = 0; action < kKeySlots; ++action) {
      const int slot = set * kKeySlots + action;
      items.push_back({kKeySlotFocusBase + slot, slotRect(slot)});
    }
    if (const OComCtrl* c = child(KeySetDefaults1 + set)) items.push_back({c->id, c->rectangle});
  }
  if (const OComCtrl* c = child(KeySetBack)) items.push_back({KeySetBack, c->rectangle});
  return items;
}

bool KeySetControl::menuAction(MenuAction action, bool fromPad) {
  if (capturing) return true;
  return BaseControl::menuAction(action, fromPad);
}

bool KeySetControl::pressItem(int id) {
  if (id >= kKeySlotFocusBase && id < kKeySlotFocusBase + kKeySlotCount) {
    beginCapture(id - kKeySlotFocusBase);
    return true;
  }
  return BaseControl::pressItem(id);
}

void KeySetControl::goBack() {
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(KeySetBack, 0), 0);
}

ui::LResult KeySetControl::HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w, ui::LParam l) {
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  if (message == ui::WM_COMMAND && ui::hiWord(w) == ui::kNotifyClicked) {
    const int id = int(ui::loWord(w));
    if (id == KeySetBack && child(KeySetBack)) {
      if (BaseControl* options = screen(ScreenId::Options)) switchTo(options);
    } else if (id >= KeySetDefaults1 && id < KeySetDefaults1 + kKeySetCount && child(id) && !capturing) {
      const int set = id - KeySetDefaults1;
      for (int slot = 0; slot < kKeySlots; ++slot) settings.keySets[set][slot] = kDefaultKeySets[set][slot];
      playEffect(SfxClear, 0);
      needsRedraw = 1;
    }
    return result;
  }
  if (message != ui::kMsgLButtonDown) return result;
  if (capturing) return 0;
  const int x = ui::lParamX(l), y = ui::lParamY(l);
  for (int slot = 0; slot < kKeySlotCount; ++slot) {
    const Rect& r = slotRects[slot];
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    beginCapture(slot);
    break;
  }
  return 0;
}

}  // namespace bv
