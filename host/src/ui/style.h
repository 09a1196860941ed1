// host::ui (private): how the self-painted controls look. The menus are
// rust-plated metal with leather-dark wells and amber type, so the controls
// use the same materials: brass-and-steel plates for buttons and thumbs,
// dark grooves and wells for tracks, fields and open lists, and a warm
// rust highlight for the chosen entry. Every part has a normal, a hovered
// and a pressed look.
#pragma once

#include <host/text.h>
#include <host/video.h>

namespace host::ui::detail::style {

// The highlight behind a chosen entry (open list, focused field, selected
// text): a rust bar with a lit top and a shaded bottom row, and the text
// drawn on it.
inline constexpr text::Rgb kHighlight{164, 94, 30};
inline constexpr text::Rgb kHighlightLit{191, 142, 98};
inline constexpr text::Rgb kHighlightShade{107, 61, 20};
inline constexpr text::Rgb kHighlightText{255, 240, 200};
// The open list of a drop-down when its owner names no colours.
inline constexpr text::Rgb kListBack{58, 34, 18};
inline constexpr text::Rgb kListText{238, 214, 170};
// Ink for outlines and arrow heads.
inline constexpr text::Rgb kInk{24, 12, 4};
// The groove of a scroll bar, and a page area held down.
inline constexpr text::Rgb kGroove{40, 22, 10};
inline constexpr text::Rgb kGroovePressed{96, 54, 22};
// The rim of a focused field.
inline constexpr text::Rgb kFocusRim{255, 200, 80};

enum class Look { Normal, Hovered, Pressed };

// A metal plate filling `r`: a vertical gradient with a lit top-left and a
// shaded bottom-right edge; pressed plates are darker and lit from below.
void plate(video::Surface& s, const video::Rect& r, Look look);
// A vertical gradient from `top` to `bottom` over `r`.
void gradient(video::Surface& s, const video::Rect& r, text::Rgb top, text::Rgb bottom);
// A sunken well of colour `back` filling `r`: an ink top-left and a lit
// bottom-right edge, brighter when hovered.
void well(video::Surface& s, const video::Rect& r, text::Rgb back, bool hovered);
// A one-pixel frame just inside `r`.
void frame(video::Surface& s, const video::Rect& r, text::Rgb c);
// The highlight bar of a chosen entry over `r`.
void highlight(video::Surface& s, const video::Rect& r);
// A filled triangle in `box` pointing left, right, up or down, in ink with a
// lit edge under it so that it reads as stamped into the plate.
enum class Pointing { Left, Right, Up, Down };
void arrow(video::Surface& s, const video::Rect& box, Pointing to);
// A colour `amount` (0..1) of the way to white or to black.
text::Rgb lighter(text::Rgb c, double amount);
text::Rgb darker(text::Rgb c, double amount);

}  // namespace host::ui::detail::style
