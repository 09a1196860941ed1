// The null text back end: fixed cells and box glyphs, no font looked up, so
// that headless screen tests draw the same picture on every machine.
#include <gtest/gtest.h>
#include <host/text.h>

#include <string>
#include <vector>

using namespace host;
using namespace host::text;
using host::video::Rect;
using host::video::Surface;

namespace {

class NullText : public testing::Test {
 protected:
  void SetUp() override { setBackend(Backend::Null); }
  void TearDown() override { setBackend(Backend::Sdl); }
};

// The picture of a surface as rows of '#' (drawn) and '.'.
std::vector<std::string> rows(const Surface& s, uint32_t ink) {
  std::vector<std::string> out;
  for (int32_t y = 0; y < s.height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < s.width(); ++x) row += s.pixel(x, y) == ink ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

}  // namespace

TEST_F(NullText, MetricsComeFromTheSpecAloneAndNoFontIsLookedUp) {
  struct Case {
    FontSpec spec;
    std::string text;
    Extent expected;
  } cases[] = {
      {{"no such face anywhere", 12, 0, 400}, "Ag", {12, 12}},  // advance = half the height
      {{"verdana", 13, 0, 700}, "abc", {21, 13}},               // rounded up
      {{"verdana", 0, 0, 400}, "x", {8, 16}},                   // default cell
      {{"verdana", 10, 4, 400}, "a\nbc", {16, 10}},             // one line: the break is a space
      {{"verdana", 10, 4, 400}, "", {0, 10}},
  };
  for (const Case& c : cases) {
    Font font(c.spec);
    EXPECT_TRUE(font.usable()) << c.spec.face;
    EXPECT_EQ(font.file(), "") << c.spec.face;
    const Extent e = measureText(font, c.text);
    EXPECT_EQ(e.cx, c.expected.cx) << c.text;
    EXPECT_EQ(e.cy, c.expected.cy) << c.text;
  }
}

TEST_F(NullText, CharactersAreBoxesPlacedAlignedAndClippedLikeRealText) {
  Font font(FontSpec{"none", 5, 4, 400});
  Surface s(14, 7, 32);
  const uint32_t ink = s.mapRgb(255, 0, 0);
  // Centred on a single line in a rect narrower than the text: the "A" box
  // from x = -1, a space, then a box cut at the rect's right edge.
  const Extent e = drawText(s, "A B", Rect{0, 1, 9, 6}, font, {255, 0, 0}, kAlignCenter | kSingleLine);
  EXPECT_EQ(e.cx, 12);
  EXPECT_EQ(e.cy, 5);
  const std::vector<std::string> expected = {
      "..............",  //
      "..............",  //
      "##......#.....",  //
      "##......#.....",  //
      "##......#.....",  //
      "..............",  //
      "..............",  //
  };
  EXPECT_EQ(rows(s, ink), expected);

  // Two lines, right-aligned; a small cell is filled whole.
  Font tiny(FontSpec{"none", 2, 2, 400});
  Surface t(6, 5, 32);
  const uint32_t ink2 = t.mapRgb(0, 255, 0);
  drawText(t, "ab\n.", Rect{0, 0, 6, 5}, tiny, {0, 255, 0}, kAlignRight);
  const std::vector<std::string> expected2 = {
      "..####",  //
      "..####",  //
      "....##",  //
      "....##",  //
      "......",  //
  };
  EXPECT_EQ(rows(t, ink2), expected2);
}

TEST_F(NullText, ALargerCellIsAnOutline) {
  Font font(FontSpec{"none", 6, 5, 400});
  Surface s(5, 6, 32);
  const uint32_t ink = s.mapRgb(1, 2, 3);
  drawText(s, "O", Rect{0, 0, 5, 6}, font, {1, 2, 3}, kAlignLeft);
  const std::vector<std::string> expected = {
      ".....",  //
      ".###.",  //
      ".#.#.",  //
      ".#.#.",  //
      ".###.",  //
      ".....",  //
  };
  EXPECT_EQ(rows(s, ink), expected);
}
