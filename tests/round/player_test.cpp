// The player's tank on a manual clock: driving at the set speed, turning,
// the turret, weapon switching, damage, death and repair.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/effects.h"
#include "round_fixture.h"

namespace {
using roundtest::openMap;
using roundtest::Round;
constexpr double kPi = std::numbers::pi;

TEST(Player, DrivesAtTheSetSpeedTimesTheGroundAndTurnsAQuarterPerSecond) {
  Round r;
  r.Load(openMap(60, 60, {{30, 30}}));
  GOPlayer* p = r.Player(0);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.13);
  r.Frame();
  const double x0 = p->exactX, y0 = p->exactY, h0 = p->heading;
  r.actions[0][ActForward] = true;
  for (int i = 0; i < 50; ++i) r.Frame(20);  // one second
  // Grass lets a tank go at 90 % of its top speed.
  const double driven = std::hypot(p->exactX - x0, p->exactY - y0);
  EXPECT_NEAR(driven, 0.13 * 0.9 * 1000, 3.0);
  // Along the heading (y grows downwards).
  EXPECT_NEAR(std::atan2(-(p->exactY - y0), p->exactX - x0), std::remainder(h0, 2 * kPi), 0.02);
  r.actions[0][ActForward] = false;
  r.actions[0][ActLeft] = true;
  for (int i = 0; i < 50; ++i) r.Frame(20);
  EXPECT_NEAR(std::remainder(p->heading - h0, 2 * kPi), kPi / 2, 1e-9);
  EXPECT_GE(p->heading, -kPi);
  EXPECT_LE(p->heading, kPi);
}

}  // namespace

namespace {
// Short frames (a fast display) give the same distance as long ones.
TEST(Player, DistanceDoesNotDependOnTheFrameLength) {
  for (std::uint32_t frameMs : {1u, 3u, 7u, 16u, 40u}) {
    SCOPED_TRACE(frameMs);
    Round r;
    r.Load(openMap(60, 60, {{30, 30}}));
    GOPlayer* p = r.Player(0);
    r.Frame(frameMs);
    const double x0 = p->exactX, y0 = p->exactY;
    r.actions[0][ActForward] = true;
    for (std::uint32_t t = 0; t < 1200; t += frameMs) r.Frame(frameMs);
    const double driven = std::hypot(p->exactX - x0, p->exactY - y0);
    EXPECT_NEAR(driven, 0.13 * 0.9 * (1200 / frameMs) * frameMs, 4.0);
  }
}
}  // namespace
