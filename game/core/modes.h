// Display modes, pixel formats and the layout scale: the pure arithmetic of the
// display, kept apart from the surfaces so it can be tested on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bv {

// One display mode: the logical size of the two pages and their bits per pixel.
struct DisplayMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
  // Lexicographic order: width, then height, then depth.
  friend auto operator<=>(const DisplayMode&, const DisplayMode&) = default;
};

// The sizes every machine offers, at 16 and 32 bits, so that a settings file
// resolves to the same mode everywhere. Sorted ascending.
std::vector<DisplayMode> standardModeList();

// Keeps only modes of depth 16 or 32 and sorts them ascending.
std::vector<DisplayMode> buildModeList(std::span<const DisplayMode> offered);

// Picks a mode for a request: scanning the sorted list from its largest entry
// down, the first entry not greater than the request (an exact match when
// offered, else the largest smaller one). Returns false when every entry is
// greater or the list is empty.
bool chooseMode(std::span<const DisplayMode> sortedModes, const DisplayMode& request, DisplayMode& chosen);

// Red, green and blue masks of a pixel format with the shift that places a
// channel value into each field.
struct PixelFormat {
  std::int32_t depth = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  std::uint32_t allMask = 0;
  int redShift = 0, greenShift = 0, blueShift = 0;
};

// Builds the format from its masks: a channel's shift is the position of the
// mask's lowest set bit (bits 0..16 searched, 16 when none is found); below
// 32 bits a field wider than 5 bits gets one more, so that a 5-bit value fills
// the top of a 6-bit field.
PixelFormat makePixelFormat(std::int32_t depth, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask);
// The two formats of our pages: 16-bit 5-6-5 and 32-bit x8r8g8b8.
PixelFormat pixelFormat565();
PixelFormat pixelFormat555();
PixelFormat pixelFormat8888();

// Pixel value of an 8-bit-per-channel colour in the format. In 16-bit formats
// every channel is divided by 8 first (so 5-6-5 white leaves the lowest green
// bit clear).
std::uint32_t makeColor(const PixelFormat& format, int red, int green, int blue);

// Rounds value x (screenWidth / 1024) half up: every layout value of the game
// is written for a 1024-pixel-wide screen and passed through this.
int scaleFor(std::int32_t screenWidth, double value);

// Where a layout written for a base size (1024 x 768 for the screens) stands
// on a screen of another size: scaled by min(width / baseWidth, height /
// baseHeight), so that it fits whole, and centred, the margins left to the
// screen's background. On a screen of the base's proportions the scale is
// width / baseWidth and the margins are 0, so such a layout is the same as
// with a width-only scale.
struct LayoutFrame {
  std::int32_t scaleNum = 1024, scaleDen = 1024;  // the scale as a fraction
  std::int32_t left = 0, top = 0;                 // the margins: where layout (0, 0) lands
  // A layout length scaled, rounded half up.
  int size(double value) const;
  // A layout x or y position: the margin plus the scaled value.
  int x(double value) const { return left + size(value); }
  int y(double value) const { return top + size(value); }
};
LayoutFrame layoutFor(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t baseWidth = 1024,
                      std::int32_t baseHeight = 768);

}  // namespace bv
