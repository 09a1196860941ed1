// The interface's type: one family in three sizes (titles, labels, small
// print) for every menu screen, list, drop-down and text field. The sizes
// follow the screens' layout scale but never drop below what stays legible
// on a 640 x 480 page; the face is our own name, which the font alias file
// maps onto the family the installer brings.
#pragma once

#include <host/text.h>

#include <cstdint>

namespace bv {

// The face name every interface font asks for (see host/fonts/brevorn-fonts.conf).
inline constexpr const char* kInterfaceFace = "brevorn interface";

enum class TypeSize {
  Title,  // screen and map titles, the victory line
  Label,  // player names, key names, the play list, scores
  Small,  // lists, drop-downs, the folder field, information lines
};

// Cell height in pixels at a layout scale (1 = the 1024 x 768 layout):
// the layout size scaled, at least the size's floor.
std::int32_t interfaceFontHeight(TypeSize size, double layoutScale);
// The font of a size at a layout scale: the interface face at its natural
// width, bold for titles and labels.
host::text::FontSpec interfaceFont(TypeSize size, double layoutScale);
// The same at the current display's layout scale.
host::text::FontSpec interfaceFont(TypeSize size);
// The height of a one-line field that shows text of `size`: `layoutHeight`
// scaled, or the font's cell when that is more (the cell holds the glyphs
// with their line gap, so nothing is cut).
std::int32_t interfaceFieldHeight(TypeSize size, double layoutHeight);

}  // namespace bv
