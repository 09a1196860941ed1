// The owner-drawn control wrappers (buttons, check boxes) and the surface
// they are painted on.
#include "screens/controls.h"

#include <algorithm>
#include <utility>

#include "platform/backdrop.h"
#include "platform/draw.h"
#include "platform/effects.h"

namespace bv {

namespace ui = host::ui;

namespace {

// The fallback source: the display's primary surface.
Surface* visiblePage() {
  return display.primary;
}

// Called on every currentControlSurface, so a new source takes effect for the next paint.
ControlSurfaceFn controlSurfaceSource = visiblePage;

}  // namespace

void setControlSurfaceSource(ControlSurfaceFn source) {
  // A null source falls back to the visible page, so currentControlSurface always has a function
  // to call.
  controlSurfaceSource = source ? source : visiblePage;
}

Surface* currentControlSurface() {
  return controlSurfaceSource();
}

// position is derived from the rectangle: left 10, top 20, right 110, bottom 50 give x 10, y 20,
// width 100, height 30. The window is made later, when each derived constructor calls createWindow
// after setting its own members.
OComCtrl::OComCtrl(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, uint8_t ownerDrawn_)
    : rectangle{left, top, right, bottom},
      position{left, top, right - left, bottom - top},
      id(id_),
      ownerDrawn(ownerDrawn_) {}

OComCtrl::~OComCtrl() {
  // The window is destroyed only while it still exists, so one already gone with its parent is not
  // destroyed again.
  if (window && ui::isWindow(window)) ui::destroyWindow(window);
}

void OComCtrl::createWindow(ui::ControlKind kind, ui::Hwnd parent) {
  // The system control id is the wrapper's id, which is also its index in the screen's children
  // table.
  window = ui::createControl(kind, parent, static_cast<uint32_t>(id));
  // When creation fails the window stays null and place does nothing.
  place();
}

void OComCtrl::place() {
  if (window) ui::moveWindow(window, position.x, position.y, position.width, position.height, false);
}

void OComCtrl::hide() {
  // The window is kept but given no area; place restores it from position.
  if (window) ui::moveWindow(window, 0, 0, 0, 0, false);
}

ui::LResult OComCtrl::send(uint32_t message, ui::WParam w, ui::LParam l) {
  // With no window nothing is sent and 0 is returned.
  return window ? ui::sendMessage(window, message, w, l) : 0;
}

OButton::OButton(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, ui::Hwnd parent,
                 const Rect& normal, const Rect& pressed, Surface* images, bool sound)
    : OComCtrl(left, top, right, bottom, id_, 1),
      normalImage(normal),
      pressedImage(pressed),
      imageSurface(images),
      pressSound(sound) {
  createWindow(ui::ControlKind::Button, parent);
}

void OButton::Draw(const ui::DrawItem* item, Surface* target) {
  if (!target) return;
  // A null item, a paint the program asks for, always draws the normal picture.
  const bool pressed = item && (item->state & ui::kStateSelected);
  const Rect& image = pressed ? pressedImage : normalImage;
  if (backgroundSurface) {
    // Compose tile and picture on the work surface, then copy the result, so
    // the visible page never shows the bare tile.
    if (Surface* work = workSurface(rectangle.right, rectangle.bottom)) {
      // The tile, the shadow and the keyed picture are built up on the work surface within the
      // button's rectangle. The block is then copied to the same place on target.
      tile(backgroundTile, backgroundSurface, work, &rectangle, false);
      castShadowOn(work, rectangle);
      blt(&rectangle, imageSurface, work, &image, host::video::kBltSrcColorKey);
      bltFast(rectangle.left, rectangle.top, work, target, &rectangle, 0);
    }
  }
  // With no background surface this is the only paint. With one, the picture is keyed over the
  // copied block again.
  blt(&rectangle, imageSurface, target, &image, host::video::kBltSrcColorKey);
  // The sound plays on every pressed paint, not once per click.
  if (pressed && pressSound) playEffect(SfxButtonDown, 0);
}

void OButton::castShadowOn(Surface* target, const Rect& clip) const {
  // No shadow without a background surface or while the backdrop is not lit.
  if (!backgroundSurface || !backdropLit()) return;
  // Both sizes come from scaling 4 and 6, each with a floor of 2, so neither drops below 2 at
  // small scales.
  castShadow(target, clip, rectangle, imageSurface, normalImage, std::max(2, scale(4)),
             std::max(2, scale(6)));
}

OTextButton::OTextButton(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_,
                         ui::Hwnd parent, std::string text_, host::text::Font* font_, Surface* background,
                         const Rect& tileRect)
    : OComCtrl(left, top, right, bottom, id_, 1),
      text(std::move(text_)),
      font(font_),
      backgroundSurface(background),
      backgroundTile(tileRect) {
  createWindow(ui::ControlKind::Button, parent);
}

void OTextButton::Draw(const ui::DrawItem* item, Surface* target) {
  if (!target) return;
  const bool pressed = item && (item->state & ui::kStateSelected);
  // The tile goes straight onto target, with no work-surface step as in OButton.
  if (backgroundSurface) tile(backgroundTile, backgroundSurface, target, &rectangle, false);
  // The frame lies inside the rectangle, so the button never paints outside it.
  const int edge = 2;
  const Rect inner{rectangle.left + edge, rectangle.top + edge, rectangle.right - edge,
                   rectangle.bottom - edge};
  // The bevel is drawn only while target is locked. If locking fails the frame is skipped, but the
  // text is still written.
  if (lock(target) == host::kOk) {
    bevel(inner, !pressed, edge, uiColorDark, uiColorLight, 40);
    unlock();
  }
  if (font) {
    // Shifting the text rectangle one pixel right and down makes the label look pushed in.
    const int shift = pressed ? 1 : 0;
    const Rect textRect{inner.left + shift, inner.top + shift, inner.right + shift, inner.bottom + shift};
    drawShadowText(text, textRect, *font, pressed ? TextColor{255, 230, 120} : TextColor{255, 200, 80}, 1, 1,
                   host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine, target);
  }
  // There is no sound switch here: every pressed paint plays the effect.
  if (pressed) playEffect(SfxButtonDown, 0);
}

OCheckBox::OCheckBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, ui::Hwnd parent,
                     const Rect& unchecked, const Rect& checked, Surface* images, uint8_t* bound,
                     const Rect* tileRect)
    : OComCtrl(left, top, right, bottom, id_, 1),
      uncheckedImage(unchecked),
      checkedImage(checked),
      imageSurface(images),
      hasBackgroundTile(tileRect != nullptr),
      backgroundTile(tileRect ? *tileRect : Rect{}),
      boundByte(bound),
      soundOn(SfxSwitchOn),
      soundOff(SfxSwitchOff),
      soundRefused(SfxNotPossible) {
  createWindow(ui::ControlKind::CheckBox, parent);
}

void OCheckBox::Draw(const ui::DrawItem*, Surface* target) {
  if (!target) return;
  // The tile is cut from the same image surface as the two pictures.
  if (hasBackgroundTile) tile(backgroundTile, imageSurface, target, &rectangle, false);
  // A null bound byte draws the unchecked picture.
  const bool checked = boundByte && *boundByte != 0;
  blt(&rectangle, imageSurface, target, checked ? &checkedImage : &uncheckedImage,
      host::video::kBltSrcColorKey);
}

void OCheckBox::Click() {
  // A check box with no bound byte is refused like a disabled one.
  if (!enabled || !boundByte) {
    playEffect(soundRefused, 0);
    return;
  }
  *boundByte = *boundByte ? 0 : 1;
  playEffect(*boundByte ? soundOn : soundOff, 0);
  // Drawn with a null item, since no draw record exists here, so the new state shows without
  // waiting for the system to request a paint.
  Draw(nullptr, currentControlSurface());
}

}  // namespace bv
