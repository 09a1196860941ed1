// Wrappers of the child controls that the platform layer paints itself: the
// edit field, the drop-down combo box and the horizontal scroll bar. They are
// not owner-drawn; Draw only asks the layer to paint them again. Values the
// player edits in them are read back by the screen (getText, getSelection,
// position()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screens/controls.h"

namespace bv {

// A one-line text field.
class OEdit : public OComCtrl {
 public:
  // autoScroll: the text scrolls sideways instead of refusing characters
  // past the field's width. extraStyles: host::ui::kEditNumber,
  // kEditCenter, kEditReadOnly.
  OEdit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
        host::ui::Hwnd parent, bool autoScroll, std::uint32_t extraStyles);
  // Asks for a repaint when a target is given.
  void Draw(const host::ui::DrawItem* item, Surface* target) override;
  void setText(std::string_view cp1252);
  // At most 254 characters (what a settings text field holds).
  std::string getText() const;
  void setFont(host::text::Font* font);
};

// A drop-down list.
class OCombo : public OComCtrl {
 public:
  // The rectangle's height includes the room of the open list; the closed
  // field is fieldHeight pixels high.
  OCombo(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
         host::ui::Hwnd parent, std::int32_t fieldHeight = 20);
  void Draw(const host::ui::DrawItem* item, Surface* target) override;
  void addString(std::string_view cp1252);
  void setSelection(std::int32_t index);
  // The selected index, or -1.
  std::int32_t getSelection() const;
  void setFont(host::text::Font* font);
};

// A horizontal scroll bar. The screen framework moves it in answer to its
// requests (BaseControl's WM_HSCROLL handling).
class OScrollBar : public OComCtrl {
 public:
  OScrollBar(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
             host::ui::Hwnd parent);
  void Draw(const host::ui::DrawItem* item, Surface* target) override;
  // Range, then position, then page size; the position is kept within
  // minimum .. maximum - page + 1.
  void setup(std::int32_t minimum, std::int32_t maximum, std::int32_t position, std::int32_t page);
  std::int32_t position() const;
};

}  // namespace bv
