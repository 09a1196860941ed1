// Direct pixel work on locked surface memory: lines that lighten, darken or
// colour the pixels they cross, bevels, the two blends, and the conversion of
// a page to a 24-bit bitmap. Separate 16-bit and 32-bit loops; every read and
// write is clipped to the buffers, so a caller's coordinates can never reach
// memory outside the surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/modes.h"

namespace bv {

// A view of locked surface memory.
struct PixelBuffer {
  std::uint8_t* pixels = nullptr;
  std::int32_t pitch = 0;  // bytes per row (may exceed width x bytes per pixel)
  std::int32_t width = 0;
  std::int32_t height = 0;
  PixelFormat format;
};

// Left, top, right, bottom; right and bottom exclusive.
struct PixelRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

std::uint32_t readPixel(const PixelBuffer& buffer, std::int32_t x, std::int32_t y);
// The pixel with each colour field scaled by light / 256, saturating at the
// field's maximum (bits outside the colour masks are kept).
std::uint32_t scalePixel(std::uint32_t pixel, const PixelFormat& format, int light);
void writePixel(PixelBuffer& buffer, std::int32_t x, std::int32_t y, std::uint32_t value);

// Adds delta to every channel of the pixels on the Bresenham line from
// (x1, y1) to (x2, y2), both ends included (in 16-bit formats delta / 8,
// rounded down), saturating at the field's maximum or 0.
void shadeLinePixels(PixelBuffer& buffer, int x1, int y1, int x2, int y2, int delta);
// Writes the pixel value on the same line.
void colorLinePixels(PixelBuffer& buffer, int x1, int y1, int x2, int y2, std::uint32_t value);
// A frame of `width` pixels just outside rect: raised means lightened (or the
// light colour) top and left, darkened (or the dark colour) bottom and right.
// Delta 0, or a depth of 15 bits or less, draws solid colours instead of
// shading.
void bevelPixels(PixelBuffer& buffer, PixelRect rect, bool raised, int width, std::uint32_t darkColor,
                 std::uint32_t lightColor, int delta);

// Mixes the source rectangle into the destination at (x, y), weighting each
// pixel by its brightest channel: black leaves the destination, white almost
// replaces it. Pixels equal to colorKey are skipped.
void blendGlowPixels(PixelBuffer& destination, int x, int y, const PixelBuffer& source, PixelRect sourceRect,
                     std::uint32_t colorKey);
// Mixes with a constant alpha: 0 leaves the destination, 256 gives the source.
void blendAlphaPixels(PixelBuffer& destination, int x, int y, const PixelBuffer& source, PixelRect sourceRect,
                      std::uint32_t colorKey, int alpha);

// The whole buffer as a 24-bit uncompressed bottom-up bitmap file (54-byte
// headers, 10000 pixels per metre, rows padded to four bytes).
std::vector<std::uint8_t> encodeScreenshotBmp(const PixelBuffer& buffer);

}  // namespace bv
