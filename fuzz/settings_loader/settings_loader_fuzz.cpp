// Fuzz target of the settings file reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/settings.h"

using namespace bv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Settings s;
  s.fromBytes(std::span<const std::uint8_t>(data, size));

  // Texts fit their fields, the map list is bounded by the input.
  if (s.musicFolder.size() > kMaxTextLength) __builtin_trap();
  for (const PlayerSetup& p : s.playerSetups)
    if (p.name.size() > kMaxTextLength) __builtin_trap();
  if (s.selectedMaps.size() > std::size_t(kMaxSelectedMaps)) __builtin_trap();
  // Every map entry taken has at least its first byte in the input.
  if (!s.selectedMaps.empty() && size < kSettingsFixedSize + (s.selectedMaps.size() - 1) * kTextFieldSize + 1)
    __builtin_trap();

  // Whatever was read is usable through the checked accessors.
  for (int k = 0; k < kKeySetCount; ++k)
    for (int slot = 0; slot < kKeySlots; ++slot)
      if (s.keyCode(k, slot) < 0 || s.keyCode(k, slot) > 255) __builtin_trap();
  for (int p = 0; p < kPlayerCount; ++p)
    if (s.controllerOf(p) < 0 || s.controllerOf(p) > kMaxController) __builtin_trap();
  if (s.roundsToWinChecked() < 1) __builtin_trap();
  const DisplayMode menu = s.menuMode();
  if (menu.width < 640 || (menu.depth != 16 && menu.depth != 32)) __builtin_trap();

  // The written image has the exact layout size and reads back unchanged.
  const std::vector<std::uint8_t> image = s.toBytes();
  if (image.size() != kSettingsFixedSize + s.selectedMaps.size() * kTextFieldSize) __builtin_trap();
  Settings again;
  again.fromBytes(image);
  if (again.toBytes() != image) __builtin_trap();
  return 0;
}
