// The display-mode list and the choice of a mode, pixel formats, colour
// packing and the layout scale.
#include "core/modes.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

// Sizes only. standardModeList pairs each size with depth 16 and with depth 32, giving 18 modes.
constexpr DisplayMode kStandardSizes[] = {
    {640, 480, 0},  {800, 600, 0},   {1024, 768, 0},  {1152, 864, 0},  {1280, 720, 0},
    {1280, 960, 0}, {1280, 1024, 0}, {1600, 1200, 0}, {1920, 1080, 0},
};

// Returns the position of the mask's lowest set bit among bits 0 to 16, or 16 when none of those
// bits is set.
int channelShift(std::int32_t depth, std::uint32_t mask) {
  int shift = 16;
  if (mask & 1u) {
    shift = 0;
  } else {
    for (int bit = 1; bit <= 16; ++bit) {
      if (mask & (1u << bit)) {
        shift = bit;
        break;
      }
    }
  }
  // Below 32 bits, a channel wider than 5 bits moves one place higher. For 565 green 0x07E0 the
  // lowest bit is 5, and 0x07E0 >> 5 = 63 > 31, so the shift is 6. makeColor's 5-bit value then
  // fills the top of green. Red 0xF800 gives 31 and keeps shift 11.
  if (depth < 32 && (mask >> shift) > 31) ++shift;
  return shift;
}

}  // namespace

// Drops every depth but 16 and 32, then sorts by DisplayMode's ordering, which chooseMode needs.
std::vector<DisplayMode> buildModeList(std::span<const DisplayMode> offered) {
  std::vector<DisplayMode> list;
  for (const DisplayMode& m : offered)
    if (m.depth == 16 || m.depth == 32) list.push_back(m);
  std::sort(list.begin(), list.end());
  return list;
}

std::vector<DisplayMode> standardModeList() {
  std::vector<DisplayMode> offered;
  for (const DisplayMode& size : kStandardSizes) {
    offered.push_back({size.width, size.height, 16});
    offered.push_back({size.width, size.height, 32});
  }
  return buildModeList(offered);
}

bool chooseMode(std::span<const DisplayMode> sortedModes, const DisplayMode& request, DisplayMode& chosen) {
  // Walks the sorted list from its top and takes the first mode not above the request by
  // DisplayMode's ordering. It returns false when the list is empty or every mode lies above the
  // request.
  for (auto it = sortedModes.rbegin(); it != sortedModes.rend(); ++it) {
    if (*it <= request) {
      chosen = *it;
      return true;
    }
  }
  return false;
}

PixelFormat makePixelFormat(std::int32_t depth, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask) {
  PixelFormat f;
  f.depth = depth;
  f.redMask = redMask;
  f.greenMask = greenMask;
  f.blueMask = blueMask;
  f.allMask = redMask | greenMask | blueMask;
  f.redShift = channelShift(depth, redMask);
  f.greenShift = channelShift(depth, greenMask);
  f.blueShift = channelShift(depth, blueMask);
  return f;
}

PixelFormat pixelFormat565() {
  return makePixelFormat(16, 0xF800, 0x07E0, 0x001F);
}
PixelFormat pixelFormat555() {
  return makePixelFormat(16, 0x7C00, 0x03E0, 0x001F);
}
PixelFormat pixelFormat8888() {
  return makePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
}

std::uint32_t makeColor(const PixelFormat& f, int red, int green, int blue) {
  auto r = static_cast<std::uint32_t>(red & 0xFF), g = static_cast<std::uint32_t>(green & 0xFF),
       b = static_cast<std::uint32_t>(blue & 0xFF);
  // For depths up to 16, each 8-bit channel is cut to 5 bits (255 / 8 = 31). At 32 bits all 8 bits
  // are kept.
  if (f.depth <= 16) {
    r /= 8;
    g /= 8;
    b /= 8;
  }
  return (r << f.redShift) | (g << f.greenShift) | (b << f.blueShift);
}

int scaleFor(std::int32_t screenWidth, double value) {
  // Scales against a 1024-pixel width and rounds half up. For example, value 10 at width 1920
  // gives floor(18.75 + 0.5) = 19.
  return static_cast<int>(std::floor(value * static_cast<double>(screenWidth) / 1024.0 + 0.5));
}

int LayoutFrame::size(double value) const {
  // Same expression as scaleFor, so a width-bound frame rounds exactly alike.
  return static_cast<int>(
      std::floor(value * static_cast<double>(scaleNum) / static_cast<double>(scaleDen) + 0.5));
}

LayoutFrame layoutFor(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t baseWidth,
                      std::int32_t baseHeight) {
  LayoutFrame f;
  // Any size that is not positive returns the default LayoutFrame unchanged.
  if (screenWidth <= 0 || screenHeight <= 0 || baseWidth <= 0 || baseHeight <= 0) return f;
  // The width binds when width / baseWidth <= height / baseHeight (compared
  // without division, so equal proportions take the width).
  if (std::int64_t{screenWidth} * baseHeight <= std::int64_t{screenHeight} * baseWidth) {
    f.scaleNum = screenWidth;
    f.scaleDen = baseWidth;
  } else {
    f.scaleNum = screenHeight;
    f.scaleDen = baseHeight;
  }
  // Centres the scaled base. For a 1920 x 1080 screen and a 1024 x 768 base, 1920 * 768 > 1080 *
  // 1024, so the height binds and size(1024) = 1440. That gives left 240 and top 0. An odd
  // leftover loses its half pixel to integer division.
  f.left = (screenWidth - f.size(baseWidth)) / 2;
  f.top = (screenHeight - f.size(baseHeight)) / 2;
  return f;
}

}  // namespace bv
