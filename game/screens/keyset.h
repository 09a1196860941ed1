// The key configuration screen: the three keyboard key sets as a grid of
// seven rows (the player actions) by three columns headed "Keyboard 1" to
// "Keyboard 3". Clicking a slot (or Return on the focused slot) and then
// pressing a key binds that key; Esc while a slot waits keeps its key. A key
// bound to more than one slot is written in red with a line saying so; each
// column has a Defaults button that gives its set the default keys again.
#pragma once

#include <host/text.h>

#include <array>
#include <cstdint>
#include <memory>

#include "core/settings.h"
#include "screens/control.h"

namespace bv {

inline constexpr int kKeySlotCount = kKeySetCount * kKeySlots;

// Control ids: Back, then the Defaults button of key set s at 1 + s.
enum KeySetId : int {
  KeySetBack = 0,
  KeySetDefaults1 = 1,  // 1..3
};
inline constexpr int kKeySetChildCount = 1 + kKeySetCount;
// Focus ids of the key slots (no controls): kKeySlotFocusBase + slot.
inline constexpr int kKeySlotFocusBase = 100;
// The texts of the screen.
inline constexpr const char* kDefaultsText = "Defaults";
inline constexpr const char* kDuplicateKeysText = "Keys in red are bound more than once";

// Which slots (set * 7 + action) hold a key that another slot also holds.
// Slots without a key (code 0) are never marked.
std::array<bool, kKeySlotCount> duplicateKeySlots(const std::int32_t (*keySets)[kKeySlots]);

class KeySetControl : public BaseControl {
 public:
  KeySetControl();

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;
  // Column by column: its seven slots and its Defaults button; then Back.
  std::vector<FocusItem> focusItems() const override;
  // While a slot waits for a key every key is that key's, not the menu's.
  bool menuAction(MenuAction action, bool fromPad) override;
  void goBack() override;

  // The screen rectangle of a slot (key set = slot / 7, action = slot % 7).
  static Rect slotRect(int slot);
  // Starts waiting for the key of `slot`: the next key pressed after every
  // key held now has been released.
  void beginCapture(int slot);

  std::uint8_t capturing = 0;     // a slot waits for a key
  std::uint8_t captureArmed = 0;  // the keys held when it began were released
  std::int32_t selectedSlot = 0;
  Rect slotRects[kKeySlotCount] = {};  // filled by Redraw, used for hit testing

 protected:
  bool pressItem(int id) override;

 private:
  void drawSlot(int slot, Surface* target, bool duplicate);
  std::unique_ptr<host::text::Font> font;
  std::unique_ptr<host::text::Font> smallFont;
};

}  // namespace bv
