/*
 * Tests the sprite layer. They cover where a frame sits on the sheet, frame animation timing, and
 * drawing through a shared draw target with and without a clip. They also cover the angle, arc and
 * segment helpers. The `SpriteDraw` fixture installs its target as the shared draw target in SetUp
 * and resets it in TearDown, so clip settings do not carry into other tests.
 */
#include "world/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../world_rig/world_rig.h"
#include "world/game_object.h"

using namespace bv;

namespace {

TEST(SheetFrame, FillsTheFirstRowThenWrapsToTheStartColumnOfTheStrip) {
  struct Case {
    int x1, y1, x2, y2, n;
    SheetPos expected;
  };
  // Frame 64 of the 40-pixel strip: with 20 frames per row, 64 = 3 * 20 + 4, giving x = 4 * 40 =
  // 160 and y = 1840 + 3 * 40 = 1960.
  const Case cases[] = {
      {0, 0, 20, 20, 0, {0, 0}},
      {0, 0, 20, 20, 39, {780, 0}},
      {0, 0, 20, 20, 40, {0, 20}},  // one-cell strip: 40 per row
      {0, 1840, 40, 1880, 19, {760, 1840}},
      {0, 1840, 40, 1880, 64, {160, 1960}},  // two-cell frames, third row
      {245, 100, 295, 159, 0, {245, 100}},   // 3 cells wide from column 12: 9 fit in the first row
      {245, 100, 295, 159, 9, {5, 160}},     // wraps to x1 mod 20, three cell rows further down
      {245, 100, 295, 159, 10, {65, 160}},
  };
  for (const Case& c : cases) {
    // Streaming the inputs names the failing case.
    EXPECT_EQ(SheetFrame(c.x1, c.y1, c.x2, c.y2, c.n), c.expected) << c.x1 << "," << c.y1 << " frame " << c.n;
  }
  // 480/20 = 24: sixteen frames fit in the first row, the 17th starts the next.
  EXPECT_EQ(SheetFrame(480, 60, 500, 80, 15), (SheetPos{780, 60}));
  EXPECT_EQ(SheetFrame(480, 60, 500, 80, 16), (SheetPos{0, 80}));
}

TEST(SpriteAnimate, PeriodZeroNeverChangesTheFrame) {
  Sprite s(10, 10, 4, nullptr);
  s.SetFrame(2);
  // No frame period is set here, so Animate returns 0 and the frame stays where SetFrame put it.
  s.frameTick = 0;
  EXPECT_EQ(s.Animate(100000), 0);
  EXPECT_EQ(s.GetFrame(), 2);
}

TEST(SpriteAnimate, CatchUpAdvancesByElapsedPeriodsAndCountsCycles) {
  Sprite s(10, 10, 2, nullptr);
  s.frameTick = 1000;
  s.SetFramePeriod(100);
  s.SetCatchUp(true);
  EXPECT_EQ(s.Animate(1099), 0);  // not yet a period
  EXPECT_EQ(s.GetFrame(), 0);
  // Animate returns the number of times the frames wrapped, not the number of frames advanced.
  EXPECT_EQ(s.Animate(1300), 1);  // three periods: frame 0 + 3 = 3 -> 1, one cycle
  EXPECT_EQ(s.GetFrame(), 1);
}

TEST(SpriteAnimate, OneFramePerCallWrapsAndReportsTheCount) {
  Sprite s(10, 10, 2, nullptr);
  s.frameTick = 0;
  s.SetFramePeriod(10);
  // Although 500 ms spans fifty periods, without catch-up the frame moves by one.
  EXPECT_EQ(s.Animate(500), 1);
  EXPECT_EQ(s.Animate(1000), 2);  // the cycle completed
  EXPECT_EQ(s.GetFrame(), 0);
}

class SpriteDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = worldrig::patternSheet();
    target = std::make_unique<Surface>(100, 100, 32);
    host::video::fill(target.get(), nullptr, target->mapRgb(1, 2, 3));
    // The target is filled with (1, 2, 3), so any pixel a draw did not touch can be recognised.
    drawTarget() = DrawTarget{target.get(), false, {}, 0};
  }
  void TearDown() override { drawTarget() = DrawTarget{}; }
  std::unique_ptr<Surface> sheet, target;
};

TEST_F(SpriteDraw, NeverDrawnSpriteHasTheMarkerAndEraseDoesNothing) {
  Sprite s(0, 0, 20, 20, sheet.get());
  EXPECT_EQ(s.GetDrawnX(), kNeverDrawn);
  Surface background(100, 100, 32);
  host::video::fill(&background, nullptr, background.mapRgb(200, 0, 0));
  // Nothing is copied back, because the sprite has no drawn position to erase.
  s.Erase(&background);
  EXPECT_EQ(target->pixel(0, 0), target->mapRgb(1, 2, 3));
}

TEST_F(SpriteDraw, ImageOutsideTheClipLeavesTheTargetUntouched) {
  Sprite s(0, 0, 20, 20, sheet.get());
  // A 20 x 20 image at (70, 70) lies wholly outside the clip, which ends at 50.
  s.MoveTo(70, 70);
  drawTarget().clipOn = true;
  drawTarget().clip = Rect{0, 0, 50, 50};
  s.DrawInPlace();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(target->pixel(x, y), target->mapRgb(1, 2, 3));
  EXPECT_EQ(s.GetDrawnX(), 70);  // the position is recorded all the same
}

TEST_F(SpriteDraw, PartlyClippedImageIsTrimmedOnlyWhereItSticksOut) {
  Sprite s(40, 0, 60, 20, sheet.get());
  s.SetHotSpot(10, 10);
  // The clip's left edge at 42 trims 42 - 40 = 2 columns, so screen x 42 reads source x 42.
  s.MoveTo(50, 50);  // image 40..59
  drawTarget().clipOn = true;
  drawTarget().clip = Rect{42, 0, 100, 55};
  s.DrawInPlace();
  EXPECT_EQ(target->pixel(41, 45), target->mapRgb(1, 2, 3));  // left of the clip
  EXPECT_EQ(target->pixel(42, 45), sheet->pixel(42, 5));      // source moved with the trim
  EXPECT_EQ(target->pixel(43, 45), target->mapRgb(1, 2, 3));  // a keyed source pixel
  EXPECT_EQ(target->pixel(59, 54), sheet->pixel(59, 14));
  EXPECT_EQ(target->pixel(59, 55), target->mapRgb(1, 2, 3));  // below the clip
}

TEST(Angles, WrappedAnglesAndFramesAreNeverNegative) {
  const double pi = std::numbers::pi;
  for (double a : {-pi, -pi / 2, -1e-12, 0.0, pi / 2, pi, 2 * pi, 7 * pi, -7.5 * pi, -1e9}) {
    const double w = WrapAngle(a);
    EXPECT_GE(w, 0.0) << a;
    EXPECT_LT(w, 2 * pi) << a;
    // Each angle is turned into one of 64 frames. A quarter turn gives 16 and three quarters gives
    // 48.
    const std::int32_t f = AngleFrame(pi / 2 - a, 64);
    EXPECT_GE(f, 0) << a;
    EXPECT_LT(f, 64) << a;
  }
  EXPECT_EQ(AngleFrame(pi / 2, 64), 16);
  EXPECT_EQ(AngleFrame(-pi / 2, 64), 48);
  EXPECT_EQ(WrapAngle(std::nan("")), 0.0);
}

TEST(Angles, AngleInArcClampsToTheNearerEnd) {
  const double pi = std::numbers::pi;
  double a = pi / 4;
  EXPECT_TRUE(AngleInArc(0, pi / 2, a, true));
  a = pi;  // outside, nearer to pi/2
  // Pi is pi/2 from the arc's end but pi from its start at 0, so it is clamped to pi/2.
  EXPECT_FALSE(AngleInArc(0, pi / 2, a, true));
  EXPECT_DOUBLE_EQ(a, pi / 2);
  a = 0.1;  // an arc through 0
  EXPECT_TRUE(AngleInArc(1.5 * pi, 0.5, a, false));
}

TEST(SegmentHitsRect, EdgesAreRightAndBottomExclusive) {
  EXPECT_TRUE(SegmentHitsRect(0, 5, 30, 5, 10, 0, 20, 10));
  EXPECT_FALSE(SegmentHitsRect(0, 10, 30, 10, 10, 0, 20, 10));  // on the exclusive bottom
  EXPECT_TRUE(SegmentHitsRect(0, 0, 30, 30, 10, 10, 20, 20));
  // The segment lies on x + y = 10, which meets the rectangle's area only if x and y are both at
  // least 10, so it misses.
  EXPECT_FALSE(SegmentHitsRect(0, 10, 10, 0, 10, 10, 20, 20));  // passes the corner outside
  EXPECT_FALSE(SegmentHitsRect(0, 0, 5, 5, 10, 10, 20, 20));
}

}  // namespace
