#include "core/modes.h"

#include <gtest/gtest.h>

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
