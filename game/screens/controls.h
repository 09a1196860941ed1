// Wrappers of the child controls that menu screens place over the display.
// A screen creates them in its Enter, keeps them in its `children` table at
// their control ids, and deletes them when it is left (which destroys their
// windows). Buttons and check boxes are owner-drawn: the control asks its
// parent to draw it (WM_DRAWITEM) and the wrapper paints it with pictures from
// the sheet bitmaps.
#pragma once

#include <host/text.h>
#include <host/ui.h>

#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/effect_ids.h"

namespace bv {

// Base of every wrapper.
class OComCtrl {
 public:
  struct Placement {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
  };

  virtual ~OComCtrl();
  OComCtrl(const OComCtrl&) = delete;
  OComCtrl& operator=(const OComCtrl&) = delete;

  // Paints the control on `target` (nothing when target is null); `item` is
  // the system's draw record, or null for a paint the program asks for.
  virtual void Draw(const host::ui::DrawItem* item, Surface* target) = 0;
  // The control was clicked (before the screen sees the command).
  virtual void Click() {}

  // Moves and sizes the window to its placement without repainting.
  void place();
  // Moves the window to (0,0) with size 0 x 0 without repainting, so the
  // system draws nothing over the display before the screen is redrawn.
  void hide();
  // Sends a message to the control's window.
  host::ui::LResult send(std::uint32_t message, host::ui::WParam w, host::ui::LParam l);

  host::ui::Hwnd window = nullptr;  // the child control; null when it could not be made
  Rect rectangle;                   // in screen pixels (already scaled)
  Placement position;               // x = left, y = top, width, height of the rectangle
  std::int32_t id = 0;              // control id = index in the screen's children
  std::uint8_t ownerDrawn = 0;      // 1 for buttons and check boxes

 protected:
  OComCtrl(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
           std::uint8_t ownerDrawn);
  // Creates the window of the given kind as a child of `parent` and places it.
  void createWindow(host::ui::ControlKind kind, host::ui::Hwnd parent);
};

// An owner-drawn push button showing a normal and a pressed picture.
class OButton : public OComCtrl {
 public:
  OButton(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
          host::ui::Hwnd parent, const Rect& normalImage, const Rect& pressedImage, Surface* imageSurface,
          bool pressSound);

  // The pressed picture while the button is held (the draw record's selected
  // state), else the normal one, fitted to the button's rectangle (so layouts
  // scale with the screen), over the background tile when the screen set
  // a background surface. Plays SfxButtonDown each time it draws pressed when
  // the press sound is on.
  void Draw(const host::ui::DrawItem* item, Surface* target) override;
  // The soft shadow the button casts onto a lit menu backdrop, drawn on
  // target inside `clip` (its own rectangle when it redraws itself, the
  // whole page under a screen's redraw).
  void castShadowOn(Surface* target, const Rect& clip) const;

  Rect normalImage;
  Rect pressedImage;
  Surface* imageSurface = nullptr;
  Surface* backgroundSurface = nullptr;  // none unless the screen sets it
  Rect backgroundTile;
  bool pressSound = false;
};

// An owner-drawn push button that shows a word instead of a picture: the
// text centred in a bevelled frame over the screen's background tile, the
// frame sunken and the text moved by a pixel while the button is held. For
// commands the sheets have no picture for.
class OTextButton : public OComCtrl {
 public:
  OTextButton(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
              host::ui::Hwnd parent, std::string text, host::text::Font* font, Surface* backgroundSurface,
              const Rect& backgroundTile);
  void Draw(const host::ui::DrawItem* item, Surface* target) override;

  std::string text;
  host::text::Font* font = nullptr;  // not owned; nothing is written without one
  Surface* backgroundSurface = nullptr;
  Rect backgroundTile;
};

// An owner-drawn check box bound to one byte of the settings.
class OCheckBox : public OComCtrl {
 public:
  OCheckBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
            host::ui::Hwnd parent, const Rect& uncheckedImage, const Rect& checkedImage,
            Surface* imageSurface, std::uint8_t* boundByte, const Rect* backgroundTile);

  // The checked picture when the bound byte is nonzero, else the unchecked
  // one, over the background tile when there is one.
  void Draw(const host::ui::DrawItem* item, Surface* target) override;
  // When enabled: toggles the byte between 0 and 1, plays the switch sound and
  // draws itself at once on the control surface. When disabled: plays the
  // refusal sound and changes nothing.
  void Click() override;

  Rect uncheckedImage;
  Rect checkedImage;
  Surface* imageSurface = nullptr;
  bool hasBackgroundTile = false;
  Rect backgroundTile;
  std::uint8_t* boundByte = nullptr;
  std::uint8_t enabled = 1;
  SfxId soundOn;       // SfxSwitchOn
  SfxId soundOff;      // SfxSwitchOff
  SfxId soundRefused;  // SfxNotPossible
};

// The surface owner-drawn controls paint on when asked outside a full redraw.
// The screen framework sets it (back page during a pending redraw, else the
// visible page); check boxes draw themselves there on a click.
using ControlSurfaceFn = Surface* (*)();
void setControlSurfaceSource(ControlSurfaceFn source);
Surface* currentControlSurface();

}  // namespace bv
