// The key configuration screen: the three keyboard key sets as a grid of
// seven rows (the player actions) by three columns. Clicking a slot and then
// pressing a key binds that key; Esc while a slot waits keeps its key.
#pragma once

#include <host/text.h>

#include <cstdint>
#include <memory>

#include "core/settings.h"
#include "screens/control.h"

namespace bv {

inline constexpr int kKeySlotCount = kKeySetCount * kKeySlots;

class KeySetControl : public BaseControl {
 public:
  KeySetControl();

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;

  // The screen rectangle of a slot (key set = slot / 7, action = slot % 7).
  static Rect slotRect(int slot);

  std::uint8_t capturing = 0;  // a slot waits for a key
  std::int32_t selectedSlot = 0;
  Rect slotRects[kKeySlotCount] = {};  // filled by Redraw, used for hit testing

 private:
  void drawSlot(int slot, Surface* target);
  std::unique_ptr<host::text::Font> font;
};

}  // namespace bv
