// Drawing on top of the display's copy primitives: colour fills, tiling of a
// bitmap region, the two blends, lines that lighten or darken, bevels and
// group frames for the interface, text (plain, shadowed, filled with a
// texture) and screenshots.
#pragma once

#include <host/text.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace bv {

// Interface colours and the tiled background region of the menu bitmap; each
// menu screen sets them on Enter, controls and panels read them.
extern std::uint32_t uiColorLight;  // makeColor(170, 95, 30)
extern std::uint32_t uiColorDark;   // makeColor(81, 15, 0)
extern Rect backgroundTile;         // the main menu uses (0,600)-(756,1112)

using TextExtent = host::text::Extent;
using TextColor = host::text::Rgb;

// Colour fill of the rectangle (whole surface when null), waiting.
host::Status fillRect(const Rect* rect, Surface* surface, std::uint32_t pixel);

// Covers the destination rectangle (the whole screen when null) with copies of
// the source region. The pattern is anchored at the destination surface's
// origin, so tiling any part continues the same full-screen pattern. Returns
// the result of the last copy.
host::Status tile(const Rect& sourceRect, Surface* source, Surface* destination, const Rect* destinationRect,
                  bool keyed);

// The menus' backdrop (platform/backdrop.h): scales every pixel of `rect` of
// the surface by the backdrop's light at its page position (the current
// mode's page; a work surface uses page coordinates too).
host::Status lightBackdrop(Surface* target, const Rect& rect);
// The soft shadow of a keyed picture (pictureRect of source, shown stretched
// over `placed`) moved by (dx, dy): darkens target inside `clip` where the
// moved picture lies, most where it lies whole.
host::Status castShadow(Surface* target, const Rect& clip, const Rect& placed, Surface* source,
                        const Rect& pictureRect, int dx, int dy);

// Light effects: mixes the source region into the destination at (x, y),
// weighted per pixel by its brightest channel; key-coloured pixels skipped.
host::Status blendGlow(std::int32_t x, std::int32_t y, Surface* destination, Surface* source,
                       const Rect& sourceRect);
// Translucent sprites: constant alpha (0 keeps the destination, 256 gives the
// source); key-coloured pixels skipped.
host::Status blendAlpha(std::int32_t x, std::int32_t y, Surface* destination, Surface* source,
                        const Rect& sourceRect, int alpha);

// Lines on the locked surface (nothing when none is locked): shadeLine adds
// delta to each channel with saturation, colorLine writes a pixel value.
void shadeLine(int x1, int y1, int x2, int y2, int delta);
void colorLine(int x1, int y1, int x2, int y2, std::uint32_t pixel);
// A frame `width` pixels wide just outside rect on the locked surface: raised
// is light at the top and left and dark at the bottom and right. Shaded by
// delta, or solid in the two colours when delta is 0.
void bevel(const Rect& rect, bool raised, int width, std::uint32_t darkColor, std::uint32_t lightColor,
           int delta);
// A groove around rect (sunken outside, raised inside) with an optional label
// picture centred on its top edge over a strip of the tile region. Needs the
// target locked; it is unlocked and locked again around the label copies.
void groupFrame(const Rect& rect, Surface* labelSurface, const Rect* labelRect, const Rect& tileRect,
                int width, std::uint32_t darkColor, std::uint32_t lightColor, int delta);

// The work surface (cyan key) of textured text and composed buttons, made on
// first use and dropped when the mode changes; nullptr when it cannot be
// made. It holds nothing from one use to the next, so it is only as large as
// the uses so far asked for: at least width x height, up to the screen size
// (or 1024 x 768 on a smaller screen); a request beyond that gets the largest.
Surface* workSurface(std::int32_t width, std::int32_t height);
// The work surface at its largest.
Surface* workSurface();

// Text in a colour, transparent background; returns the whole text's extent.
TextExtent drawText(std::string_view text, const Rect& rect, host::text::Font& font, TextColor color,
                    std::uint32_t format, Surface* surface);
// Black text moved by (dx, dy), then the text in the colour.
TextExtent drawShadowText(std::string_view text, const Rect& rect, host::text::Font& font, TextColor color,
                          int dx, int dy, std::uint32_t format, Surface* surface);
// Text filled with the texture region starting at (originX, originY): the
// glyphs show the texture, everything else keeps the target's picture.
// Returns (0, 0) and draws nothing without a work surface, texture or target.
// A texture strip of `textureHeight` rows (0: as tall as the rectangle) is
// stretched over the rectangle's height, so that a rectangle taller than the
// strip never fills glyphs with what lies below it on the sheet.
TextExtent drawTexturedText(std::string_view text, const Rect& rect, Surface* texture, int originX,
                            int originY, host::text::Font& font, std::uint32_t format, Surface* target,
                            int textureHeight = 0);
// Black shadow moved by (dx, dy), then the textured text.
TextExtent drawShadowTexturedText(std::string_view text, const Rect& rect, Surface* texture, int originX,
                                  int originY, host::text::Font& font, int dx, int dy, std::uint32_t format,
                                  Surface* target, int textureHeight = 0);

// Writes the surface as a 24-bit bitmap file (replacing an existing one).
// Failures show a message box and return false; a partial file is removed.
bool saveScreenshot(Surface* surface, const std::string& fileName);
// "snapshot" + N + ".bmp" for the smallest N in 1..99 with no such file in the
// working folder, else 100.
std::string nextScreenshotName();
// Saves the visible page under the next screenshot name (Print Screen). The
// number is claimed with an exclusive create, so two takes never share a file;
// number 100 is overwritten once 1..99 exist. Returns the name, "" on failure.
std::string takeScreenshot();

}  // namespace bv
