/*
 * Tests text drawing and measuring with real fonts: face names resolved through an alias file to
 * font files, drawing that writes only the requested colour, alignment and clipping inside the
 * target rectangle, and extents that follow the height and width in the font spec. A global test
 * environment loads the alias file once before any test runs, so every test here depends on it.
 * inkOf reduces a drawn surface to the bounding box and count of its non-background pixels, and
 * the drawing checks compare that box against the rectangle and against the extent drawText
 * returned.
 */
#include <gtest/gtest.h>
#include <host/text.h>

#include <filesystem>

using namespace host;
using namespace host::text;
using host::video::Rect;
using host::video::Surface;

namespace {

class AliasEnvironment : public testing::Environment {
 public:
  // String-literal concatenation with BV_SOURCE_DIR makes this read the alias file from the source
  // tree rather than the build folder.
  void SetUp() override { ASSERT_TRUE(setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf")); }
};
// Registering in a static initialiser puts the environment in place before main runs the tests;
// googletest owns and deletes it.
const auto* const kEnv = testing::AddGlobalTestEnvironment(new AliasEnvironment);

// Bounding box of the pixels that differ from `background`.
struct Ink {
  // Starting left/top huge and right/bottom at -1 lets the first ink pixel set all four; with no
  // ink the box stays inverted, so callers check count first.
  int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
Ink inkOf(const Surface& s, uint32_t background) {
  Ink ink;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != background) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        // Right and bottom are exclusive (x + 1, y + 1), the same convention as Rect, so they
        // compare directly with rect.right and rect.bottom.
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
        ++ink.count;
      }
  return ink;
}

}  // namespace

// Every face ends in the DejaVu Sans family; weight and condensed form pick the file, and an
// unknown face falls back to DejaVuSans.ttf.
TEST(TextFonts, EveryNameResolvesToTheInterfaceFamily) {
  struct Case {
    const char* face;
    const char* family;
    const char* file;
  };
  const Case cases[] = {
      {"impact", "DejaVu Sans", "DejaVuSansCondensed-Bold.ttf"},
      {"paddington", "DejaVu Sans", "DejaVuSansCondensed-Bold.ttf"},
      {"verdana", "DejaVu Sans", "DejaVuSans.ttf"},
      {"Futura Md BT", "DejaVu Sans", "DejaVuSansCondensed-Bold.ttf"},
      {"Futura MdCn BT", "DejaVu Sans", "DejaVuSansCondensed.ttf"},
      {"brevorn interface", "DejaVu Sans", "DejaVuSansCondensed.ttf"},
      {"no such face", "DejaVu Sans", "DejaVuSans.ttf"},
  };
  for (const auto& c : cases) {
    const FaceMatch m = resolveFace(c.face);
    EXPECT_EQ(m.family, c.family) << c.face;
    EXPECT_EQ(std::filesystem::path(m.file).filename().string(), c.file) << c.face;
  }
  // Face lookup ignores case: "IMPACT" resolves like "impact".
  EXPECT_EQ(std::filesystem::path(Font({"IMPACT", 18, 8}).file()).filename(), "DejaVuSansCondensed-Bold.ttf");
  // The interface face keeps the weight its font asks for.
  EXPECT_EQ(std::filesystem::path(Font({"brevorn interface", 20, 0, 700}).file()).filename(),
            "DejaVuSansCondensed-Bold.ttf");
  EXPECT_EQ(std::filesystem::path(Font({"brevorn interface", 20, 0, 400}).file()).filename(),
            "DejaVuSansCondensed.ttf");
}

TEST(TextDraw, OnlyTheGivenColourIsWritten) {
  for (int32_t depth : {16, 32})
    for (const char* face : {"impact", "paddington", "verdana", "Futura Md BT", "Futura MdCn BT"}) {
      Font font({face, 24, 10});
      Surface s(300, 40, depth);
      const uint32_t background = s.mapRgb(0x12, 0x34, 0x56);
      video::fill(&s, nullptr, background);
      // Key cyan, as the textured text draws it.
      const uint32_t ink = s.mapRgb(0, 255, 255);
      drawText(s, "Loading... \xC5\xE4\xF6 Wg", {0, 0, 300, 40}, font, {0, 255, 255}, kSingleLine);
      int glyph = 0;
      for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 300; ++x) {
          const uint32_t p = s.pixel(x, y);
          // Any blended edge pixel would be neither background nor ink, so this proves drawing is
          // not anti-aliased.
          ASSERT_TRUE(p == background || p == ink) << face << " depth " << depth << " at " << x << "," << y;
          glyph += p == ink;
        }
      // Over 100 ink pixels rules out a draw that silently wrote nothing.
      EXPECT_GT(glyph, 100) << face;
    }
}

TEST(TextDraw, AlignmentAndClipping) {
  Font font({"verdana", 12, 8});
  const Rect rect{50, 20, 250, 80};
  Surface s(300, 100, 32);
  for (uint32_t format : {kAlignLeft, kAlignCenter, kAlignRight}) {
    video::fill(&s, nullptr, 0);
    const Extent e =
        drawText(s, "Options", rect, font, {255, 255, 255}, format | kSingleLine | kAlignVCenter);
    const Ink ink = inkOf(s, 0);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    // The drawn ink can be narrower than the extent but never wider.
    EXPECT_LE(ink.right - ink.left, e.cx);
    const int32_t leftGap = ink.left - rect.left, rightGap = rect.right - ink.right;
    // A couple of pixels of slack allow for the side bearings of the first and last glyph, three
    // for the centred case where both sides count.
    if (format == kAlignLeft) {
      EXPECT_LE(leftGap, 2);
    } else if (format == kAlignRight) {
      EXPECT_LE(rightGap, 2);
    } else {
      EXPECT_LE(std::abs(leftGap - rightGap), 3);
    }
    // Vertically centred: the cell sits in the middle of the rectangle.
    const int32_t cellTop = rect.top + (rect.height() - e.cy) / 2;
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + e.cy);
  }
  // Nothing outside the rectangle, however long the text.
  video::fill(&s, nullptr, 0);
  const Rect small{100, 30, 140, 40};
  drawText(s, "A long line of text that does not fit", small, font, {255, 0, 0}, kAlignLeft | kSingleLine);
  const Ink ink = inkOf(s, 0);
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, small.left);
  EXPECT_GE(ink.top, small.top);
  EXPECT_LE(ink.right, small.right);
  EXPECT_LE(ink.bottom, small.bottom);
  // Rectangles reaching past the surface are clipped to it.
  drawText(s, "Edge", {280, 90, 400, 200}, font, {0, 255, 0}, kAlignLeft);
  drawText(s, "Edge", {-30, -5, 20, 10}, font, {0, 255, 0}, kAlignLeft);
}

TEST(TextMeasure, ExtentsFollowHeightAndWidth) {
  Font narrow({"paddington", 20, 5});
  Font wide({"paddington", 20, 10});
  Font natural({"paddington", 20, 0});
  const Extent en = measureText(narrow, "Victory");
  const Extent ew = measureText(wide, "Victory");
  EXPECT_LE(en.cy, 20);
  EXPECT_GE(en.cy, 15);
  EXPECT_EQ(en.cy, ew.cy);
  // Doubling the requested width from 5 to 10 doubles the measured width to within 5 %, while the
  // height stays the same.
  EXPECT_NEAR(static_cast<double>(ew.cx) / en.cx, 2.0, 0.1);
  // The average letter has the width asked for.
  const Extent alphabet = measureText(wide, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // 52 letters at a requested width of 10 should measure 520, within 3 pixels of rounding.
  EXPECT_NEAR(alphabet.cx, 520, 3);
  EXPECT_GT(measureText(natural, "Victory").cx, 0);
  EXPECT_LT(measureText(wide, "Vic").cx, ew.cx);
  EXPECT_EQ(measureText(wide, "").cx, 0);
  // drawText answers the same extent, also on a surface it may not draw on.
  Surface s(200, 50, 16);
  EXPECT_EQ(drawText(s, "Victory", {0, 0, 200, 50}, wide, {1, 2, 3}, 0).cx, ew.cx);
  video::LockInfo info;
  // With the surface locked by the test, drawText must still return the extent even if it cannot
  // draw.
  ASSERT_EQ(s.lock(info), kOk);
  EXPECT_EQ(drawText(s, "Victory", {0, 0, 200, 50}, wide, {1, 2, 3}, 0).cy, ew.cy);
  s.unlock();
}

TEST(TextMeasure, DrawnWidthMatchesTheExtent) {
  Font font({"impact", 18, 8});
  Surface s(400, 30, 32);
  const Extent e = drawText(s, "HELLO WORLD", {0, 0, 400, 30}, font, {255, 255, 255}, kSingleLine);
  const Ink ink = inkOf(s, 0);
  // The ink may end a few pixels before the advance width when the last glyph has right-side
  // spacing, but at most one pixel past it.
  EXPECT_LE(ink.right, e.cx + 1);
  EXPECT_GE(ink.right, e.cx - 4);
}

TEST(TextSmoothing, OnlyRecordsTheValue) {
  // Only the stored value is checked; nothing here shows whether it changes how text is drawn.
  setSystemFontSmoothing(1);
  EXPECT_EQ(systemFontSmoothing(), 1);
  setSystemFontSmoothing(0);
  EXPECT_EQ(systemFontSmoothing(), 0);
}
