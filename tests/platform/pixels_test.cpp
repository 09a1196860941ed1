#include "platform/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace bv;

namespace {

// A surface in memory with a padded pitch and guard bytes around it, so that
// a write outside the surface shows up.
struct TestSurface {
  static constexpr int kGuard = 256;
  std::vector<std::uint8_t> memory;
  PixelBuffer buffer;
  TestSurface(int w, int h, PixelFormat format, std::uint32_t fill = 0) {
    int bpp = format.depth >= 32 ? 4 : 2;
    int pitch = w * bpp + 12;
    memory.assign(static_cast<size_t>(pitch) * h + 2 * kGuard, 0xAB);
    buffer = {memory.data() + kGuard, pitch, w, h, format};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) writePixel(buffer, x, y, fill);
  }
  std::uint32_t at(int x, int y) const { return readPixel(buffer, x, y); }
  bool guardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (memory[i] != 0xAB || memory[memory.size() - 1 - i] != 0xAB) return false;
    int bpp = buffer.format.depth >= 32 ? 4 : 2;
    for (int y = 0; y < buffer.height; ++y)  // the pitch padding of every row
      for (int i = buffer.width * bpp; i < buffer.pitch; ++i)
        if (buffer.pixels[y * buffer.pitch + i] != 0xAB) return false;
    return true;
  }
};

std::uint32_t rgb32(int r, int g, int b) {
  return makeColor(pixelFormat8888(), r, g, b);
}

TEST(ShadeLine, SaturatesPerChannelIn32Bits) {
  TestSurface s(8, 4, pixelFormat8888(), rgb32(240, 100, 20));
  shadeLinePixels(s.buffer, 0, 0, 3, 0, 40);
  EXPECT_EQ(s.at(0, 0), rgb32(255, 140, 60));
  EXPECT_EQ(s.at(3, 0), rgb32(255, 140, 60));
  EXPECT_EQ(s.at(4, 0), rgb32(240, 100, 20));  // end included, nothing beyond
  shadeLinePixels(s.buffer, 0, 1, 0, 1, -40);  // a single pixel
  EXPECT_EQ(s.at(0, 1), rgb32(200, 60, 0));
  EXPECT_EQ(s.at(1, 1), rgb32(240, 100, 20));
}

TEST(ShadeLine, In16BitsDeltaIsDividedBy8RoundingDown) {
  PixelFormat f = pixelFormat565();
  TestSurface s(4, 2, f, (30u << 11) | (10u << 5) | 1u);
  shadeLinePixels(s.buffer, 0, 0, 0, 0, 40);  // +5 per field
  EXPECT_EQ(s.at(0, 0), (31u << 11) | (15u << 5) | 6u);
  shadeLinePixels(s.buffer, 1, 0, 1, 0, -9);  // arithmetic shift: -2
  EXPECT_EQ(s.at(1, 0), (28u << 11) | (8u << 5) | 0u);
}

TEST(Lines, BresenhamCoversBothEndsAndStaysInsideTheSurface) {
  TestSurface s(10, 10, pixelFormat8888(), 0);
  colorLinePixels(s.buffer, 1, 1, 7, 4, 0x123456);
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) count += s.at(x, y) == 0x123456;
  EXPECT_EQ(count, 7);  // max(|dx|, |dy|) + 1
  EXPECT_EQ(s.at(1, 1), 0x123456u);
  EXPECT_EQ(s.at(7, 4), 0x123456u);
  // Lines reaching far outside write only the pixels inside.
  colorLinePixels(s.buffer, -50, 5, 60, 5, 0xFF);
  shadeLinePixels(s.buffer, 5, -100, 5, 100, 40);
  colorLinePixels(s.buffer, -5, -5, -1, -1, 0xFF);
  for (int x = 0; x < 10; ++x) EXPECT_NE(s.at(x, 5), 0u);
  EXPECT_TRUE(s.guardsIntact());
}

// Pixels of the frame around (10,10)-(20,20) with width 3: the region
// (7,7)-(23,23) minus the rectangle.
bool inFrame(int x, int y) {
  bool outer = x >= 7 && x < 23 && y >= 7 && y < 23;
  bool inner = x >= 10 && x < 20 && y >= 10 && y < 20;
  return outer && !inner;
}

TEST(Bevel, RaisedShadesLightTopLeftAndDarkBottomRightEachPixelOnce) {
  for (PixelFormat f : {pixelFormat8888(), pixelFormat565()}) {
    std::uint32_t base = makeColor(f, 128, 128, 128);
    std::uint32_t light = f.depth == 32 ? rgb32(168, 168, 168) : makeColor(f, 128 + 40, 128, 128 + 40);
    TestSurface s(30, 30, f, base);
    bevelPixels(s.buffer, {10, 10, 20, 20}, true, 3, 0, 0, 40);
    if (f.depth == 16) light = ((16u + 5) << 11) | ((32u + 5) << 5) | (16u + 5);
    std::uint32_t dark = f.depth == 32 ? rgb32(88, 88, 88) : ((16u - 5) << 11) | ((32u - 5) << 5) | (16u - 5);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        std::uint32_t expected = !inFrame(x, y) ? base : (x + y <= 29 ? light : dark);
        ASSERT_EQ(s.at(x, y), expected) << "depth " << f.depth << " at " << x << "," << y;
      }
    }
    EXPECT_TRUE(s.guardsIntact());
  }
}

TEST(Bevel, SunkenAndSolidColours) {
  PixelFormat f = pixelFormat8888();
  std::uint32_t base = rgb32(128, 128, 128);
  TestSurface sunken(30, 30, f, base);
  bevelPixels(sunken.buffer, {10, 10, 20, 20}, false, 3, 0, 0, 40);
  EXPECT_EQ(sunken.at(8, 8), rgb32(88, 88, 88));
  EXPECT_EQ(sunken.at(21, 21), rgb32(168, 168, 168));
  // Delta 0 draws solid lines: light top-left, dark bottom-right when raised.
  const std::uint32_t kDark = 0x111111, kLight = 0xEEEEEE;
  TestSurface solid(30, 30, f, base);
  bevelPixels(solid.buffer, {10, 10, 20, 20}, true, 3, kDark, kLight, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (inFrame(x, y)) {
        // Solid lines may overlap at the corners; the later (dark) ones win there.
        bool lightSide = (y < 10 && x + y <= 28) || (x < 10 && x + y <= 28);
        if (lightSide) {
          ASSERT_EQ(solid.at(x, y), kLight) << x << "," << y;
        } else if (x >= 20 || y >= 20) {
          ASSERT_EQ(solid.at(x, y), kDark) << x << "," << y;
        }
      } else {
        ASSERT_EQ(solid.at(x, y), base) << x << "," << y;
      }
  // Delta 0 on a 16-bit surface: solid lines too (sunken: dark top-left).
  TestSurface s16(30, 30, pixelFormat565(), 0);
  bevelPixels(s16.buffer, {10, 10, 20, 20}, false, 2, 0x1111, 0x2222, 0);
  EXPECT_EQ(s16.at(9, 9), 0x1111u);
  EXPECT_EQ(s16.at(20, 20), 0x2222u);
  // A bevel around the whole surface clips at its edges.
  TestSurface edge(8, 8, f, base);
  bevelPixels(edge.buffer, {0, 0, 8, 8}, true, 3, 0, 0, 40);
  EXPECT_EQ(edge.at(3, 3), base);
  EXPECT_TRUE(edge.guardsIntact());
}

TEST(BlendGlow, BlackLeavesWhiteNearlyReplacesKeySkipped) {
  PixelFormat f = pixelFormat8888();
  const std::uint32_t key = rgb32(0, 255, 255);
  TestSurface src(4, 1, f);
  writePixel(src.buffer, 0, 0, rgb32(0, 0, 0));
  writePixel(src.buffer, 1, 0, rgb32(255, 255, 255));
  writePixel(src.buffer, 2, 0, key);
  writePixel(src.buffer, 3, 0, rgb32(128, 0, 64));  // weight 128
  std::uint32_t d = rgb32(10, 100, 250);
  TestSurface dst(6, 3, f, d);
  blendGlowPixels(dst.buffer, 1, 1, src.buffer, {0, 0, 4, 1}, key);
  EXPECT_EQ(dst.at(1, 1), d);
  // d + floor(255 x (s - d) / 256) per channel.
  EXPECT_EQ(dst.at(2, 1), rgb32(10 + (255 * 245) / 256, 100 + (255 * 155) / 256, 250 + (255 * 5) / 256));
  EXPECT_EQ(dst.at(3, 1), d);
  // Weight 128: 10 + floor(118*128/256) = 69, 100 + floor(-100*128/256) = 50, 250 + floor(-186*128/256) =
  // 157.
  EXPECT_EQ(dst.at(4, 1), rgb32(69, 50, 157));
  EXPECT_EQ(dst.at(0, 1), d);
  EXPECT_EQ(dst.at(5, 1), d);
}

TEST(BlendGlow, SixteenBitWeightUsesTopFiveBitsTimes8) {
  PixelFormat f = pixelFormat565();
  // Source: green field 63 (top five bits 31) -> weight 248; red 0, blue 0.
  TestSurface src(1, 1, f, 63u << 5);
  TestSurface dst(1, 1, f, (20u << 11) | (10u << 5) | 30u);
  blendGlowPixels(dst.buffer, 0, 0, src.buffer, {0, 0, 1, 1}, 0x07FF);
  // red 20 + floor(-20*248/256) = 20 - 20 = 0 (floor of -19.375 is -20);
  // green 10 + floor(53*248/256) = 10 + 51 = 61; blue 30 + floor(-30*248/256) = 30 - 30 = 0.
  EXPECT_EQ(dst.at(0, 0), (0u << 11) | (61u << 5) | 0u);
}

TEST(BlendAlpha, ZeroKeeps256ReplacesAndClipsToBothSurfaces) {
  PixelFormat f = pixelFormat8888();
  TestSurface src(4, 4, f, rgb32(101, 200, 0));
  TestSurface dst(4, 4, f, rgb32(200, 100, 0));
  blendAlphaPixels(dst.buffer, 0, 0, src.buffer, {0, 0, 1, 1}, 0x00FFFF, 0);
  EXPECT_EQ(dst.at(0, 0), rgb32(200, 100, 0));
  blendAlphaPixels(dst.buffer, 1, 0, src.buffer, {0, 0, 1, 1}, 0x00FFFF, 256);
  EXPECT_EQ(dst.at(1, 0), rgb32(101, 200, 0));
  blendAlphaPixels(dst.buffer, 2, 0, src.buffer, {0, 0, 1, 1}, 0x00FFFF, 128);
  EXPECT_EQ(dst.at(2, 0), rgb32(150, 150, 0));  // 200 + floor(-49.5) = 150
  // Rectangles reaching outside either surface are clipped, not overrun.
  blendAlphaPixels(dst.buffer, -2, -2, src.buffer, {-3, -3, 10, 10}, 0x00FFFF, 256);
  blendAlphaPixels(dst.buffer, 3, 3, src.buffer, {0, 0, 4, 4}, 0x00FFFF, 256);
  EXPECT_TRUE(dst.guardsIntact());
  EXPECT_EQ(dst.at(3, 3), rgb32(101, 200, 0));
  // The rectangle starting at (-3,-3) is placed at (-2,-2): source (0,0) lands at (1,1).
  EXPECT_EQ(dst.at(0, 0), rgb32(200, 100, 0));
  EXPECT_EQ(dst.at(1, 1), rgb32(101, 200, 0));
}

// Every pixel of random 16- and 32-bit blends against the rule written out
// field by field: d + floor((s - d) x w / 256), w the source's brightest
// field (top five bits x 8 at 16 bits) for glows or the constant alpha; key
// pixels left alone; nothing written outside the clipped rectangle.
TEST(Blend, RandomBlendsFollowTheFieldRuleAtBothDepths) {
  std::uint32_t seed = 77;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  struct Channel {
    std::uint32_t mask;
    int shift, bits;
  };
  for (const PixelFormat& f : {pixelFormat8888(), pixelFormat565()}) {
    const bool wide = f.depth >= 32;
    const Channel channels[3] = {wide ? Channel{0xFF0000, 16, 8} : Channel{0xF800, 11, 5},
                                 wide ? Channel{0x00FF00, 8, 8} : Channel{0x07E0, 5, 6},
                                 wide ? Channel{0x0000FF, 0, 8} : Channel{0x001F, 0, 5}};
    const std::uint32_t key = wide ? 0x00FFFF : 0x07FF;
    for (int alpha : {-1, 0, 77, 256}) {  // -1: glow
      SCOPED_TRACE(testing::Message() << f.depth << " bits, alpha " << alpha);
      TestSurface src(13, 9, f), dst(11, 10, f), before(11, 10, f);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) writePixel(src.buffer, x, y, rnd() % 5 == 0 ? key : rnd() & f.allMask);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
          const std::uint32_t v = rnd() & f.allMask;
          writePixel(dst.buffer, x, y, v);
          writePixel(before.buffer, x, y, v);
        }
      const PixelRect rect{1, 2, 12, 9};
      const int at[2] = {-2, 3};  // partly left of the destination and past its bottom
      if (alpha < 0)
        blendGlowPixels(dst.buffer, at[0], at[1], src.buffer, rect, key);
      else
        blendAlphaPixels(dst.buffer, at[0], at[1], src.buffer, rect, key, alpha);
      EXPECT_TRUE(dst.guardsIntact());
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
          const int sx = x - at[0] + rect.left, sy = y - at[1] + rect.top;
          std::uint32_t want = before.at(x, y);
          if (sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom &&
              src.at(sx, sy) != key) {
            const std::uint32_t sp = src.at(sx, sy), dp = before.at(x, y);
            int w = alpha;
            if (alpha < 0) {
              w = 0;
              for (const Channel& c : channels) {
                const int v = static_cast<int>((sp & c.mask) >> c.shift);
                w = std::max(w, wide ? v : (v >> (c.bits - 5)) * 8);
              }
            }
            want = 0;
            for (const Channel& c : channels) {
              const int sv = static_cast<int>((sp & c.mask) >> c.shift);
              const int dv = static_cast<int>((dp & c.mask) >> c.shift);
              const double exact = dv + (sv - dv) * w / 256.0;
              want |= static_cast<std::uint32_t>(std::floor(exact)) << c.shift;
            }
          }
          ASSERT_EQ(dst.at(x, y), want) << "at " << x << "," << y;
        }
    }
  }
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

TEST(ScreenshotBmp, HeadersAndBottomUpRowsIn32And16Bits) {
  TestSurface s(3, 2, pixelFormat8888(), 0);
  writePixel(s.buffer, 0, 0, rgb32(1, 2, 3));        // top-left
  writePixel(s.buffer, 2, 1, rgb32(250, 251, 252));  // bottom-right
  auto bmp = encodeScreenshotBmp(s.buffer);
  ASSERT_EQ(bmp.size(), 54u + 12u * 2);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(le32(bmp, 2), bmp.size());
  EXPECT_EQ(le32(bmp, 6), 0u);
  EXPECT_EQ(le32(bmp, 10), 54u);
  EXPECT_EQ(le32(bmp, 14), 40u);
  EXPECT_EQ(le32(bmp, 18), 3u);
  EXPECT_EQ(le32(bmp, 22), 2u);
  EXPECT_EQ(bmp[26] | (bmp[27] << 8), 1);
  EXPECT_EQ(bmp[28] | (bmp[29] << 8), 24);
  EXPECT_EQ(le32(bmp, 30), 0u);
  EXPECT_EQ(le32(bmp, 34), 0u);
  EXPECT_EQ(le32(bmp, 38), 10000u);
  EXPECT_EQ(le32(bmp, 42), 10000u);
  EXPECT_EQ(le32(bmp, 46), 0u);
  EXPECT_EQ(le32(bmp, 50), 0u);
  // First stored row is the bottom screen row: its last pixel is (250,251,252) as B,G,R.
  EXPECT_EQ(bmp[54 + 6], 252);
  EXPECT_EQ(bmp[54 + 7], 251);
  EXPECT_EQ(bmp[54 + 8], 250);
  EXPECT_EQ(bmp[54 + 9], 0);  // padding
  EXPECT_EQ(bmp[54 + 12], 3);
  EXPECT_EQ(bmp[54 + 13], 2);
  EXPECT_EQ(bmp[54 + 14], 1);

  TestSurface s565(1, 1, pixelFormat565(), (31u << 11) | (63u << 5) | 1u);
  auto b565 = encodeScreenshotBmp(s565.buffer);
  EXPECT_EQ(b565[54], 8);
  EXPECT_EQ(b565[55], 252);
  EXPECT_EQ(b565[56], 248);
  TestSurface s555(1, 1, pixelFormat555(), (31u << 10) | (1u << 5) | 2u);
  auto b555 = encodeScreenshotBmp(s555.buffer);
  EXPECT_EQ(b555[54], 16);
  EXPECT_EQ(b555[55], 8);
  EXPECT_EQ(b555[56], 248);

  TestSurface full(1024, 768, pixelFormat565(), 0);
  EXPECT_EQ(encodeScreenshotBmp(full.buffer).size(), 54u + 1024u * 3 * 768);
}

}  // namespace
