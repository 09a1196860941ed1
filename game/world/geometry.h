// Geometry shared by the world, its objects and the views: the angle
// constants, angles (reduction into one turn, bearing, frames, arcs), a
// segment against a rectangle, and the integer division that rounds towards
// minus infinity (the cell of a pixel left of or above the map).
#pragma once

#include <cstdint>
#include <numbers>

namespace bv {

// Pi at full double precision.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * kPi;

// The rules' angles written to eight decimals. Code that turns by these
// written values keeps them exactly: they differ from kPi and its multiples
// in the ninth decimal, and rounding them differently would move objects by
// fractions of a pixel and change a replayed round.
inline constexpr double kRulePi = 3.14159265;
inline constexpr double kRuleHalfPi = 1.57079633;
inline constexpr double kRuleTwoPi = 6.28318531;
inline constexpr double kRuleThreeHalvesPi = 4.71238899;

// a / b rounded towards minus infinity (b != 0).
inline std::int32_t floorDiv(std::int32_t a, std::int32_t b) {
  std::int32_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The angle reduced into [0, 2*pi): never negative, whatever the input (a
// value that is not finite gives 0).
double WrapAngle(double angle);
// Frame index of an angle on a strip of `frames` directions (frame 0 at angle
// 0, counter-clockwise): always in 0..frames-1.
std::int32_t AngleFrame(double angle, std::int32_t frames);
// Whether `angle` lies in the arc from `from` counter-clockwise to `to`; when
// clamping and outside, `angle` becomes the nearer arc end.
bool AngleInArc(double from, double to, double& angle, bool clamp);
// The bearing of the vector (dx, dy) in screen coordinates (y grows
// downwards): atan(-dy/dx), plus the rules' pi when dx < 0, plus their 2*pi
// when still negative; straight down (their 3*pi/2) or up (their pi/2) when
// dx is 0.
double Bearing(double dx, double dy);
// -1, 0 or 1.
int Sign(double v);
// Whether the segment (x1, y1)-(x2, y2) meets the rectangle (right and bottom
// exclusive).
bool SegmentHitsRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t left,
                     std::int32_t top, std::int32_t right, std::int32_t bottom);

}  // namespace bv
