// The menus' lit backdrop: the light's shape, the pixel scaling it uses and
// the shadows cast onto it.
#include "platform/backdrop.h"

#include <gtest/gtest.h>
#include <host/video.h>

#include "platform/draw.h"
#include "platform/pixels.h"

using namespace bv;

TEST(Backdrop, TheLightIsBrightestInTheMiddleAndFallsIntoADarkVignette) {
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(w);
    const int middle = backdropLight(w / 2, h * 45 / 100, w, h);
    const int edge = backdropLight(0, h / 2, w, h);
    const int corner = backdropLight(0, 0, w, h);
    EXPECT_GT(middle, 256);  // lit
    EXPECT_LT(edge, middle);
    EXPECT_LT(corner, edge);
    EXPECT_LT(corner, 160);  // the vignette, at the top and more at the bottom
    EXPECT_LT(backdropLight(0, h - 1, w, h), corner);
    // Mirrored left to right.
    EXPECT_EQ(backdropLight(10, 100, w, h), backdropLight(w - 11, 100, w, h));
    EXPECT_EQ(backdropLight(w - 1, h - 1, w, h), backdropLight(0, h - 1, w, h));
  }
}

TEST(Backdrop, ScalingAPixelScalesEachFieldAndSaturates) {
  struct Case {
    PixelFormat format;
    std::uint32_t pixel;
    int light;
    std::uint32_t expected;
  };
  const PixelFormat f565 = pixelFormat565();
  const PixelFormat f8888 = makePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
  const Case cases[] = {
      {f565, 0xFFFF, 256, 0xFFFF},                                                  // unchanged
      {f565, (20u << 11) | (40u << 5) | 10u, 128, (10u << 11) | (20u << 5) | 5u},   // halved
      {f565, (20u << 11) | (40u << 5) | 10u, 512, (31u << 11) | (63u << 5) | 20u},  // saturated
      {f8888, 0xFF806040, 128, 0xFF403020},  // the byte above the colours kept
      {f8888, 0x00806040, 0, 0x00000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scalePixel(c.pixel, c.format, c.light), c.expected) << std::hex << c.pixel;
  EXPECT_EQ(shadowLight(0), 256);
  EXPECT_LT(shadowLight(kShadowTaps), shadowLight(1));
}

TEST(Backdrop, APictureCastsItsShadowOnlyWhereItsMovedOutlineFalls) {
  // A 10 x 10 square in the middle of a 30 x 30 keyed picture, shown 1:1.
  host::video::Surface picture(30, 30, 32), page(60, 60, 32);
  const std::uint32_t key = picture.mapRgb(0, 255, 255), grey = page.mapRgb(100, 100, 100);
  host::video::fill(&picture, nullptr, key);
  const Rect square{10, 10, 20, 20};
  host::video::fill(&picture, &square, picture.mapRgb(200, 0, 0));
  picture.setColorKey(key);
  host::video::fill(&page, nullptr, grey);
  const Rect placed{10, 10, 40, 40};
  ASSERT_EQ(castShadow(&page, {0, 0, 60, 60}, placed, &picture, {0, 0, 30, 30}, 4, 6), host::kOk);
  // Under the moved square: darkened by the whole shadow; beside it and
  // where the square itself stands unmoved but not covered by its shadow: untouched.
  EXPECT_EQ(page.pixel(10 + 15 + 4, 10 + 15 + 6),
            scalePixel(grey, makePixelFormat(32, 0xFF0000, 0xFF00, 0xFF), shadowLight(kShadowTaps)));
  EXPECT_EQ(page.pixel(22, 22), grey);
  EXPECT_EQ(page.pixel(5, 5), grey);
  EXPECT_EQ(page.pixel(45, 45), grey);
  // Its edge is soft: some pixels there lie between.
  bool between = false;
  for (int x = 20 + 4 - 3; x <= 30 + 4 + 3; ++x) {
    const std::uint32_t p = page.pixel(x, 10 + 15 + 6);
    between = between || (p != grey && p != page.pixel(10 + 15 + 4, 10 + 15 + 6));
  }
  EXPECT_TRUE(between);
}
