#include "core/modes.h"

#include <gtest/gtest.h>

#include <string>

using namespace bv;

namespace {

TEST(ModeChoice, StandardListIsSortedAndHoldsBothDepths) {
  auto list = standardModeList();
  ASSERT_EQ(list.size(), 18u);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  EXPECT_EQ(list.front(), (DisplayMode{640, 480, 16}));
  EXPECT_EQ(list.back(), (DisplayMode{1920, 1080, 32}));
}

TEST(ModeChoice, BuildKeepsOnly16And32BitsSorted) {
  std::vector<DisplayMode> offered = {{1024, 768, 32}, {800, 600, 8},   {640, 480, 16},
                                      {1024, 768, 24}, {1024, 600, 32}, {800, 600, 32}};
  auto list = buildModeList(offered);
  std::vector<DisplayMode> expected = {{640, 480, 16}, {800, 600, 32}, {1024, 600, 32}, {1024, 768, 32}};
  EXPECT_EQ(list, expected);
}

struct ChoiceCase {
  std::vector<DisplayMode> offered;
  DisplayMode request;
  bool found;
  DisplayMode expected;
};

TEST(ModeChoice, TakesExactOrLargestSmallerInLexicographicOrder) {
  const std::vector<ChoiceCase> cases = {
      // Exact match.
      {standardModeList(), {1024, 768, 16}, true, {1024, 768, 16}},
      {standardModeList(), {800, 600, 32}, true, {800, 600, 32}},
      // 24 bits is not offered: the 16-bit mode of the same size is the largest smaller one.
      {standardModeList(), {1024, 768, 24}, true, {1024, 768, 16}},
      // Only 32-bit modes: 1024x768x32 is greater than the request, so the next smaller size.
      {{{800, 600, 32}, {1024, 600, 32}, {1024, 768, 32}}, {1024, 768, 16}, true, {1024, 600, 32}},
      {{{800, 600, 32}, {1024, 768, 32}}, {1024, 768, 16}, true, {800, 600, 32}},
      // A size between two listed ones takes the smaller one at its largest depth.
      {standardModeList(), {1000, 700, 16}, true, {800, 600, 32}},
      // Larger than everything: the largest mode.
      {standardModeList(), {4000, 3000, 32}, true, {1920, 1080, 32}},
      // Smaller than every mode, or nothing offered: no mode.
      {standardModeList(), {320, 200, 16}, false, {}},
      {standardModeList(), {640, 480, 8}, false, {}},
      {{}, {1024, 768, 16}, false, {}},
  };
  for (const ChoiceCase& c : cases) {
    auto list = buildModeList(c.offered);
    DisplayMode chosen{-1, -1, -1};
    bool found = chooseMode(list, c.request, chosen);
    EXPECT_EQ(found, c.found) << c.request.width << "x" << c.request.height << "x" << c.request.depth;
    if (found && c.found) {
      EXPECT_EQ(chosen, c.expected) << c.request.width << "x" << c.request.height;
    }
  }
}

TEST(PixelFormat, ShiftsOf565555And8888) {
  PixelFormat f = pixelFormat565();
  EXPECT_EQ(f.redShift, 11);
  EXPECT_EQ(f.greenShift, 6);  // 6-bit field: a 5-bit value fills its top bits
  EXPECT_EQ(f.blueShift, 0);
  EXPECT_EQ(f.allMask, 0xFFFFu);
  f = pixelFormat555();
  EXPECT_EQ(f.redShift, 10);
  EXPECT_EQ(f.greenShift, 5);
  EXPECT_EQ(f.blueShift, 0);
  f = pixelFormat8888();
  EXPECT_EQ(f.redShift, 16);
  EXPECT_EQ(f.greenShift, 8);
  EXPECT_EQ(f.blueShift, 0);
  // A mask with no bit in 0..16 gets shift 16.
  EXPECT_EQ(makePixelFormat(32, 0xFF000000u, 0xFF00, 0xFF).redShift, 16);
}

TEST(PixelFormat, MakeColorIn565555And8888) {
  EXPECT_EQ(makeColor(pixelFormat565(), 255, 255, 255), 0xFFDFu);  // all but the lowest green bit
  EXPECT_EQ(makeColor(pixelFormat555(), 255, 255, 255), 0x7FFFu);  // the fifteen colour bits
  EXPECT_EQ(makeColor(pixelFormat8888(), 255, 255, 255), 0xFFFFFFu);
  EXPECT_EQ(makeColor(pixelFormat565(), 170, 95, 30), (21u << 11) | (11u << 6) | 3u);
  EXPECT_EQ(makeColor(pixelFormat555(), 170, 95, 30), (21u << 10) | (11u << 5) | 3u);
  EXPECT_EQ(makeColor(pixelFormat8888(), 81, 15, 0), 0x510F00u);
  // Values below 8 vanish in 16-bit formats.
  EXPECT_EQ(makeColor(pixelFormat565(), 7, 7, 7), 0u);
  EXPECT_EQ(makeColor(pixelFormat565(), 0, 255, 255), 0x07DFu);
}

TEST(Scale, RoundsHalfUpAtTheScreenWidth) {
  for (int v : {0, 1, 332, 512, 1014, 1023}) EXPECT_EQ(scaleFor(1024, v), v);
  EXPECT_EQ(scaleFor(800, 1014), 792);
  EXPECT_EQ(scaleFor(800, 100), 78);    // 78.125
  EXPECT_EQ(scaleFor(800, 130), 102);   // 101.5625
  EXPECT_EQ(scaleFor(800, 64), 50);     // exactly 50
  EXPECT_EQ(scaleFor(640, 8), 5);       // 5.0
  EXPECT_EQ(scaleFor(640, 4), 3);       // 2.5 rounds up
  EXPECT_EQ(scaleFor(1280, 2), 3);      // 2.5 rounds up
  EXPECT_EQ(scaleFor(1920, 130), 244);  // 243.75
  EXPECT_EQ(scaleFor(800, 65.0), 51);   // 50.78
}

}  // namespace

namespace {

TEST(Layout, FitsCentredInEveryModeAndKeepsTheWidthScaleOn4To3) {
  struct Case {
    std::int32_t width, height;
    std::int32_t left, top;     // margins
    int laidWidth, laidHeight;  // the 1024 x 768 layout on the screen
  };
  const Case cases[] = {
      {640, 480, 0, 0, 640, 480},       {800, 600, 0, 0, 800, 600},   {1024, 768, 0, 0, 1024, 768},
      {1152, 864, 0, 0, 1152, 864},     {1280, 960, 0, 0, 1280, 960}, {1600, 1200, 0, 0, 1600, 1200},
      {1280, 1024, 0, 32, 1280, 960},  // 5:4: bound by the width, centred vertically
      {1280, 720, 160, 0, 960, 720},   // 16:9: bound by the height (0.9375), centred across
      {1920, 1080, 240, 0, 1440, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const LayoutFrame f = layoutFor(c.width, c.height);
    EXPECT_EQ(f.left, c.left);
    EXPECT_EQ(f.top, c.top);
    EXPECT_EQ(f.size(1024), c.laidWidth);
    EXPECT_EQ(f.size(768), c.laidHeight);
    EXPECT_EQ(f.x(1024) + f.left, c.width);
    EXPECT_EQ(f.y(768) + f.top, c.height);
    // Where the width binds, every value rounds as the width-only scale does.
    if (c.laidWidth == c.width) {
      for (double v : {0.0, 1.0, 2.0, 4.0, 8.0, 65.0, 100.0, 130.0, 332.5, 1014.0})
        EXPECT_EQ(f.size(v), scaleFor(c.width, v)) << v;
    }
  }
  // Every mode of the list is covered by the table.
  for (const DisplayMode& m : standardModeList()) {
    bool listed = false;
    for (const Case& c : cases) listed |= c.width == m.width && c.height == m.height;
    EXPECT_TRUE(listed) << m.width << "x" << m.height;
  }
  // Another base (the layout of a part of the screen) and a degenerate screen.
  const LayoutFrame half = layoutFor(1280, 720, 512, 384);
  EXPECT_EQ(half.size(512), 960);
  EXPECT_EQ(half.left, 160);
  const LayoutFrame none = layoutFor(0, 0);
  EXPECT_EQ(none.size(100), 100);
  EXPECT_EQ(none.left, 0);
}

}  // namespace
