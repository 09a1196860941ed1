// Pixel loops on locked surface memory, one for 16-bit and one for 32-bit
// pages, each clipped to its buffers.
#include "platform/pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bv {

namespace {

// Scans upward for the first set bit, so the result is the field's shift: 0x07E0 gives 5. An empty
// mask also gives 0, so callers test the mask first.
int lowestBit(std::uint32_t mask) {
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) return bit;
  return 0;
}

// A null buffer counts as outside, so every read on it returns 0 and every write does nothing.
bool inside(const PixelBuffer& b, std::int32_t x, std::int32_t y) {
  return b.pixels && x >= 0 && y >= 0 && x < b.width && y < b.height;
}

// Walks the pixels of a line with Bresenham's algorithm, both ends included.
template <typename Fn>
void walkLine(int x1, int y1, int x2, int y2, Fn&& fn) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // The error term decides each step. It moves x when 2 x err > -dy and y when 2 x err < dx, and
  // both on a diagonal. For (0,0) to (3,1): dx 3, dy 1, err 2. The pixels visited are (0,0),
  // (1,0), (2,1) and (3,1), and the loop stops on the end point.
  int err = dx - dy;
  int x = x1, y = y1;
  for (;;) {
    fn(x, y);
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

// Takes one colour field out, adds delta in 64 bits, clamps it to 0..the field's maximum and
// shifts it back. For green 0x07E0 the shift is 5 and the maximum 63, so 60 + 8 gives 63.
std::uint32_t shadeChannel(std::uint32_t pixel, std::uint32_t mask, int delta) {
  if (!mask) return 0;
  int shift = lowestBit(mask);
  auto maxValue = static_cast<std::int64_t>(mask >> shift);
  std::int64_t value = static_cast<std::int64_t>((pixel & mask) >> shift) + delta;
  if (value > maxValue) value = maxValue;
  if (value < 0) value = 0;
  return static_cast<std::uint32_t>(value) << shift;
}

std::uint32_t shadePixel(const PixelFormat& f, std::uint32_t pixel, int delta) {
  // Bits outside the three colour masks pass through unchanged.
  return (pixel & ~f.allMask) | shadeChannel(pixel, f.redMask, delta) |
         shadeChannel(pixel, f.greenMask, delta) | shadeChannel(pixel, f.blueMask, delta);
}

// The colour fields of a pixel format, worked out once per blend: where each
// field sits, and how far to shift it to keep its top five bits (16-bit
// formats weigh glows by those).
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;
  int topFiveShift = 0;
};
struct Fields {
  Field field[3];
  int count = 0;
  bool wide = false;  // 32 bits per pixel
};
// Zero masks are skipped, so count can be below three, and the fields are packed from index 0.
Fields fieldsOf(const PixelFormat& f) {
  Fields out;
  out.wide = f.depth >= 32;
  for (std::uint32_t mask : {f.redMask, f.greenMask, f.blueMask}) {
    if (!mask) continue;
    Field& c = out.field[out.count++];
    c.mask = mask;
    c.shift = lowestBit(mask);
    // Halves the field maximum until it fits five bits: a 5-bit field gives 0, the 6-bit green
    // (63) 1, an 8-bit field 3.
    for (std::uint32_t fieldMax = mask >> c.shift; fieldMax > 31; fieldMax >>= 1) ++c.topFiveShift;
  }
  return out;
}

// Each field: d + floor((s - d) x weight / 256) (weight 0..256).
inline std::uint32_t mixPixel(const Fields& fs, std::uint32_t d, std::uint32_t s, int weight) {
  // Only colour fields are written, so destination bits outside the masks come out 0.
  std::uint32_t out = 0;
  for (int i = 0; i < fs.count; ++i) {
    const Field& c = fs.field[i];
    const int dv = static_cast<int>((d & c.mask) >> c.shift);
    const int sv = static_cast<int>((s & c.mask) >> c.shift);
    // dv 10, sv 20, weight 128 gives 15. dv 20, sv 10 gives 20 + (-1280 >> 8) = 15. Weight 256
    // gives sv exactly.
    const int v = dv + (((sv - dv) * weight) >> 8);  // >> on a negative value rounds down
    out |= (static_cast<std::uint32_t>(v) << c.shift) & c.mask;
  }
  return out;
}

// The brightest field of a pixel: 8-bit values in 32-bit formats, the top
// five bits times 8 in 16-bit formats.
inline int glowWeight(const Fields& fs, std::uint32_t s) {
  int best = 0;
  for (int i = 0; i < fs.count; ++i) {
    const Field& c = fs.field[i];
    const std::uint32_t value = (s & c.mask) >> c.shift;
    // In 16-bit formats a full field gives 31 x 8 = 248 and in 32-bit 255, never 256. So a white
    // source pixel never quite replaces the destination.
    const int v = fs.wide ? static_cast<int>(value) : static_cast<int>(value >> c.topFiveShift) * 8;
    best = std::max(best, v);
  }
  return best;
}

// The clipped rows of a blend, on pixels of one size in both buffers.
template <typename Pixel, typename WeightFn>
void blendRows(PixelBuffer& dst, int x, int y, const PixelBuffer& src, int left, int top, int right,
               int bottom, std::uint32_t key, const Fields& fs, std::uint32_t allMask, WeightFn&& weightOf) {
  // Source row sy lands on destination row y + (sy - top), and column left on x. memcpy lets the
  // pixels sit at any alignment.
  for (int sy = top; sy < bottom; ++sy) {
    const std::uint8_t* from = src.pixels + static_cast<std::ptrdiff_t>(sy) * src.pitch +
                               static_cast<std::ptrdiff_t>(left) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    std::uint8_t* to = dst.pixels + static_cast<std::ptrdiff_t>(y + (sy - top)) * dst.pitch +
                       static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
    for (int i = 0; i < right - left; ++i, from += sizeof(Pixel), to += sizeof(Pixel)) {
      Pixel s, d;
      std::memcpy(&s, from, sizeof s);
      // The key is compared after masking with the destination's allMask, so bits outside the
      // colour fields never stop a match.
      if ((s & allMask) == key) continue;
      std::memcpy(&d, to, sizeof d);
      const auto out = static_cast<Pixel>(mixPixel(fs, d, s, weightOf(s)));
      std::memcpy(to, &out, sizeof out);
    }
  }
}

// A worked clip: r {-5,0,10,10}, x 3, source 10 wide, destination 12 wide. left becomes 0 and x 8.
// right is min(10, 0 + 12 - 8) = 4, so four columns land at x 8..11.
template <typename WeightFn>
void blendLoop(PixelBuffer& dst, int x, int y, const PixelBuffer& src, PixelRect r, std::uint32_t key,
               const Fields& fs, WeightFn&& weightOf) {
  if (!dst.pixels || !src.pixels) return;
  // Clip the source rectangle to the source, then to the destination.
  int left = std::max(r.left, 0), top = std::max(r.top, 0);
  int right = std::min(r.right, src.width), bottom = std::min(r.bottom, src.height);
  x += left - r.left;
  y += top - r.top;
  // A negative destination position moves the source start right or down by the overhang, so the
  // pixels that stay keep their place.
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  right = std::min(right, left + (dst.width - x));
  bottom = std::min(bottom, top + (dst.height - y));
  // Nothing is left to copy once either clipped span is empty or reversed.
  if (right <= left || bottom <= top) return;
  const PixelFormat& f = dst.format;
  // Same depths take the typed row loop. In the mixed case each source value is read and mixed
  // with the destination's fields and masks.
  const bool wideDst = f.depth >= 32, wideSrc = src.format.depth >= 32;
  if (wideDst && wideSrc) {
    blendRows<std::uint32_t>(dst, x, y, src, left, top, right, bottom, key, fs, f.allMask, weightOf);
  } else if (!wideDst && !wideSrc) {
    blendRows<std::uint16_t>(dst, x, y, src, left, top, right, bottom, key, fs, f.allMask, weightOf);
  } else {
    // Buffers of different depths: pixel by pixel through the generic access.
    for (int sy = top; sy < bottom; ++sy)
      for (int sx = left; sx < right; ++sx) {
        const std::uint32_t s = readPixel(src, sx, sy);
        if ((s & f.allMask) == key) continue;
        const int dx = x + (sx - left), dy = y + (sy - top);
        writePixel(dst, dx, dy, mixPixel(fs, readPixel(dst, dx, dy), s, weightOf(s)));
      }
  }
}

// Writes least significant byte first whatever the host order, as the bitmap headers need.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

}  // namespace

// Each field is multiplied in 64 bits and then clamped to the field's maximum. A negative light
// counts as 0. Red 200 at light 384 gives 300, stored as 255.
std::uint32_t scalePixel(std::uint32_t pixel, const PixelFormat& f, int light) {
  std::uint32_t out = pixel & ~f.allMask;
  for (std::uint32_t mask : {f.redMask, f.greenMask, f.blueMask}) {
    if (!mask) continue;
    int low = 0;
    while (!((mask >> low) & 1u)) ++low;
    const std::uint32_t top = mask >> low;
    const std::uint64_t v =
        (static_cast<std::uint64_t>((pixel & mask) >> low) * std::uint64_t(std::max(light, 0))) >> 8;
    out |= static_cast<std::uint32_t>(std::min<std::uint64_t>(v, top)) << low;
  }
  return out;
}

std::uint32_t readPixel(const PixelBuffer& b, std::int32_t x, std::int32_t y) {
  // Pixels outside the buffer read as 0. Depths below 32 read two bytes.
  if (!inside(b, x, y)) return 0;
  const std::uint8_t* row = b.pixels + static_cast<std::ptrdiff_t>(y) * b.pitch;
  if (b.format.depth >= 32) {
    std::uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
  }
  std::uint16_t v;
  std::memcpy(&v, row + x * 2, 2);
  return v;
}

void writePixel(PixelBuffer& b, std::int32_t x, std::int32_t y, std::uint32_t value) {
  if (!inside(b, x, y)) return;
  std::uint8_t* row = b.pixels + static_cast<std::ptrdiff_t>(y) * b.pitch;
  if (b.format.depth >= 32) {
    std::memcpy(row + x * 4, &value, 4);
  } else {
    // In 16-bit buffers only the low 16 bits of value are stored.
    auto v = static_cast<std::uint16_t>(value);
    std::memcpy(row + x * 2, &v, 2);
  }
}

void shadeLinePixels(PixelBuffer& b, int x1, int y1, int x2, int y2, int delta) {
  if (!b.pixels) return;
  // 16-bit fields hold five or six bits, so delta is scaled down by 8. The arithmetic shift rounds
  // down, so -5 becomes -1.
  int d = b.format.depth >= 32 ? delta : (delta >> 3);
  walkLine(x1, y1, x2, y2, [&](int x, int y) {
    if (inside(b, x, y)) writePixel(b, x, y, shadePixel(b.format, readPixel(b, x, y), d));
  });
}

void colorLinePixels(PixelBuffer& b, int x1, int y1, int x2, int y2, std::uint32_t value) {
  if (!b.pixels) return;
  walkLine(x1, y1, x2, y2, [&](int x, int y) { writePixel(b, x, y, value); });
}

void bevelPixels(PixelBuffer& b, PixelRect r, bool raised, int width, std::uint32_t darkColor,
                 std::uint32_t lightColor, int delta) {
  // The frame grows the rectangle by width on every side. Ring i runs i pixels inside that outer
  // edge.
  int left = r.left - width, top = r.top - width, right = r.right + width, bottom = r.bottom + width;
  // The shaded ranges are chosen so that no pixel is shaded twice, since shading adds up. The left
  // and right columns start below the top band of their own ring and stop short of the bottom
  // band. The bottom row starts one past its left column.
  if (b.format.depth > 15 && delta != 0) {
    int d = raised ? delta : -delta;
    for (int i = 0; i < width; ++i) {
      shadeLinePixels(b, left, top + i, right - i - 1, top + i, d);
      shadeLinePixels(b, left + i, top + width, left + i, bottom - i - 1, d);
      shadeLinePixels(b, left + i + 1, bottom - i - 1, right - 1, bottom - i - 1, -d);
      shadeLinePixels(b, right - i - 1, top + i + 1, right - i - 1, bottom - width - 1, -d);
    }
    return;
  }
  // Solid colours may overlap at the corners, since writing a colour twice changes nothing.
  std::uint32_t c1 = raised ? lightColor : darkColor;
  std::uint32_t c2 = raised ? darkColor : lightColor;
  for (int i = 0; i < width; ++i) {
    colorLinePixels(b, left, top + i, right - i - 1, top + i, c1);
    colorLinePixels(b, left + i, top, left + i, bottom - i - 1, c1);
    colorLinePixels(b, left + i, bottom - i - 1, right - 1, bottom - i - 1, c2);
    colorLinePixels(b, right - i - 1, top + i, right - i - 1, bottom - 1, c2);
  }
}

void blendGlowPixels(PixelBuffer& destination, int x, int y, const PixelBuffer& source, PixelRect sourceRect,
                     std::uint32_t colorKey) {
  const Fields fs = fieldsOf(destination.format);
  blendLoop(destination, x, y, source, sourceRect, colorKey, fs,
            [&fs](std::uint32_t s) { return glowWeight(fs, s); });
}

void blendAlphaPixels(PixelBuffer& destination, int x, int y, const PixelBuffer& source, PixelRect sourceRect,
                      std::uint32_t colorKey, int alpha) {
  // Alpha outside 0..256 is clamped, so the weight stays within what mixPixel expects.
  alpha = std::clamp(alpha, 0, 256);
  blendLoop(destination, x, y, source, sourceRect, colorKey, fieldsOf(destination.format),
            [alpha](std::uint32_t) { return alpha; });
}

std::vector<std::uint8_t> encodeScreenshotBmp(const PixelBuffer& b) {
  const std::uint32_t w = static_cast<std::uint32_t>(std::max(b.width, 0));
  const std::uint32_t h = static_cast<std::uint32_t>(std::max(b.height, 0));
  // Each 24-bit row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, padded to
  // 16.
  const std::uint32_t rowSize = (w * 3 + 3) & ~3u;
  std::vector<std::uint8_t> out(54 + static_cast<std::size_t>(rowSize) * h, 0);
  std::uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  // File size at byte 2, pixel data offset at 10, a 40-byte info header, one plane and 24 bits per
  // pixel. Compression and image size stay 0 from the zero fill.
  put32(p + 2, 54 + rowSize * h);
  put32(p + 10, 54);
  put32(p + 14, 40);
  put32(p + 18, w);
  put32(p + 22, h);
  put16(p + 26, 1);
  put16(p + 28, 24);
  put32(p + 38, 10000);
  put32(p + 42, 10000);
  // A 6-bit green mask marks the 565 layout. Every other 16-bit format is decoded as 555.
  const bool is565 = b.format.greenMask == 0x07E0;
  for (std::uint32_t row = 0; row < h; ++row) {
    std::uint8_t* dst = p + 54 + static_cast<std::size_t>(row) * rowSize;
    // Bottom-up: the first stored row is the buffer's last row.
    const auto y = static_cast<std::int32_t>(h - 1 - row);
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t v = readPixel(b, static_cast<std::int32_t>(x), y);
      std::uint8_t red, green, blue;
      if (b.format.depth >= 32) {
        blue = static_cast<std::uint8_t>(v);
        green = static_cast<std::uint8_t>(v >> 8);
        red = static_cast<std::uint8_t>(v >> 16);
      } else if (is565) {
        // Fields are widened by multiplying, so a full 5-bit field gives 248 and a full 6-bit one
        // 252, not 255.
        blue = static_cast<std::uint8_t>((v & 0x1F) * 8);
        green = static_cast<std::uint8_t>(((v >> 5) & 0x3F) * 4);
        red = static_cast<std::uint8_t>(((v >> 11) & 0x1F) * 8);
      } else {
        blue = static_cast<std::uint8_t>((v & 0x1F) * 8);
        green = static_cast<std::uint8_t>(((v >> 5) & 0x1F) * 8);
        red = static_cast<std::uint8_t>(((v >> 10) & 0x1F) * 8);
      }
      dst[x * 3] = blue;
      dst[x * 3 + 1] = green;
      dst[x * 3 + 2] = red;
    }
  }
  return out;
}

}  // namespace bv
