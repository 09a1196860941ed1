// The camera arithmetic of the player views: the dead zone, the glide and the
// clamp to the map, each a pure function checked against a table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "screens/player_view.h"

using namespace bv;

TEST(Camera, DeadZoneKeepsTheCameraUntilTheTargetLeavesTheMargin) {
  struct Case {
    double camX, camY, targetX, targetY, margin;
    double wantX, wantY;
  };
  const std::vector<Case> cases = {
      {0, 0, 20, 0, 30, 0, 0},                                   // inside the margin: no move
      {0, 0, 0, -50, 50, 0, 0},                                  // exactly on the margin: no move
      {0, 0, 100, 0, 30, 70, 0},                                 // beyond: the target ends up on the margin
      {0, 0, 30, 40, 10, 24, 32},                                // diagonal (distance 50)
      {-40, 10, -40, -90, 25, -40, -65}, {5, 5, 5, 5, 0, 5, 5},  // no margin, already there
  };
  for (const Case& c : cases) {
    const CameraPoint p = DeadZonePoint(c.camX, c.camY, c.targetX, c.targetY, c.margin);
    EXPECT_DOUBLE_EQ(p.x, c.wantX) << c.targetX << "," << c.targetY;
    EXPECT_DOUBLE_EQ(p.y, c.wantY) << c.targetX << "," << c.targetY;
  }
}

TEST(Camera, GlideCoversMoreOfTheWayForShortDistancesAndLongFrames) {
  struct Case {
    double distance, stepMs;
    bool settling;
    double want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {500, 16, true, 1},   // settling: all the way at once
      {0, 16, false, 1},    // already there
      {nan, 16, false, 1},  // no usable distance: no glide left
      {100, 16, false, (1 - std::exp(-0.8)) * 0.32},
      {1000, 16, false, (1 - std::exp(-5.3)) * 0.032},
      {10, 16, false, (1 - std::exp(-0.35)) * 3.2},
      {1, 16, false, 1},     // would overshoot: capped at the point
      {100, 0, false, 0},    // a frame without time does not move
      {100, -16, false, 0},  // nor does a negative step
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GlideFraction(c.distance, c.stepMs, c.settling), c.want, 1e-12)
        << c.distance << " px, " << c.stepMs << " ms";
  // The share of the way shrinks as the distance grows, so far cameras ease in.
  EXPECT_GT(GlideFraction(50, 16, false), GlideFraction(200, 16, false));
  EXPECT_GT(GlideFraction(200, 16, false), GlideFraction(800, 16, false));
}

TEST(Camera, ClampKeepsTheViewOnTheMapOrCentresASmallerMap) {
  struct Case {
    std::int32_t camX, camY;
    Rect use;
    std::int32_t mapW, mapH;
    DrawCamera want;
  };
  const Rect view{10, 20, 410, 320};  // 400 x 300
  const std::vector<Case> cases = {
      {100, 50, view, 1000, 800, {100, 50, view}},                      // inside: unchanged
      {-30, -1, view, 1000, 800, {0, 0, view}},                         // left of and above the map
      {700, 600, view, 1000, 800, {600, 500, view}},                    // right of and below it
      {600, 500, view, 1000, 800, {600, 500, view}},                    // exactly at the far edges
      {100, 50, view, 300, 800, {-50, 50, Rect{60, 20, 360, 320}}},     // narrower map: centred across
      {100, 50, view, 1000, 101, {100, -99, Rect{10, 119, 410, 220}}},  // lower map (odd margin): centred
                                                                        // down
      {-5, 900, view, 399, 299, {0, 0, Rect{10, 20, 409, 319}}},        // one pixel smaller each way
      {100, 50, view, 400, 300, {0, 0, view}},                          // the map just fills the view
  };
  for (const Case& c : cases) {
    const DrawCamera got = ClampCamera(c.camX, c.camY, c.use, c.mapW, c.mapH);
    EXPECT_EQ(got.x, c.want.x) << c.mapW << "x" << c.mapH << " cam " << c.camX << "," << c.camY;
    EXPECT_EQ(got.y, c.want.y) << c.mapW << "x" << c.mapH << " cam " << c.camX << "," << c.camY;
    EXPECT_TRUE(got.area == c.want.area) << c.mapW << "x" << c.mapH << ": " << got.area.left << ","
                                         << got.area.top << "," << got.area.right << "," << got.area.bottom;
  }
}
