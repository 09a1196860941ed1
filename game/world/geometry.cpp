// Angles, bearings and the segment-against-rectangle test.
#include "world/geometry.h"

#include <algorithm>
#include <cmath>

namespace bv {

bool SegmentHitsRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t left,
                     std::int32_t top, std::int32_t right, std::int32_t bottom) {
  // A quick reject on the bounding box, with left and top inclusive and right and bottom
  // exclusive.
  if (std::max(y1, y2) < top || std::min(y1, y2) >= bottom || std::max(x1, x2) < left ||
      std::min(x1, x2) >= right)
    return false;
  // An axis-parallel segment whose bounds overlap the rectangle must cross it.
  if (x1 == x2 || y1 == y2) return true;
  const double k = static_cast<double>(y2 - y1) / (x2 - x1);
  auto yAt = [&](std::int32_t edge) {
    // The line's y at an edge x, rounded half up.
    return static_cast<std::int64_t>(std::floor(y1 + k * (edge - x1) + 0.5));
  };
  auto xAt = [&](std::int32_t edge) {
    return static_cast<std::int64_t>(std::floor(x1 + (edge - y1) / k + 0.5));
  };
  for (std::int32_t edge : {left, right}) {
    const std::int64_t v = yAt(edge);
    if (v >= top && v < bottom) return true;
  }
  for (std::int32_t edge : {top, bottom}) {
    const std::int64_t v = xAt(edge);
    if (v >= left && v < right) return true;
  }
  return false;
}

bool AngleInArc(double from, double to, double& angle, bool clamp) {
  from = WrapAngle(from);
  to = WrapAngle(to);
  const double a = WrapAngle(angle);
  // When from > to the arc wraps through 0: from 5.5 to 0.5 contains 6.0 and 0.2.
  const bool inside = from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
  if (inside) return true;
  if (clamp) {
    auto distance = [&](double e) {
      const double d = std::fabs(a - e);
      return std::min(d, kTwoPi - d);
    };
    // The nearer end by distance around the circle; a tie goes to from.
    angle = distance(from) <= distance(to) ? from : to;
  }
  return false;
}

double Bearing(double dx, double dy) {
  // dx 0 with dy 0 counts as straight down.
  if (dx == 0) return dy >= 0 ? kRuleThreeHalvesPi : kRuleHalfPi;
  double angle = std::atan(-dy / dx);
  if (dx < 0) angle += kRulePi;
  if (angle < 0) angle += kRuleTwoPi;
  return angle;
}

int Sign(double v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

double WrapAngle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // A tiny negative input plus 2*pi can round up to 2*pi itself, which becomes 0.
  if (r >= kTwoPi) r = 0.0;
  return r;
}

std::int32_t AngleFrame(double angle, std::int32_t frames) {
  if (frames <= 0) return 0;
  // Rounds to the nearest frame: with 8 frames an angle just under 2*pi gives 8, which the modulo
  // turns into 0.
  const double f = std::floor(WrapAngle(angle) * frames / kTwoPi + 0.5);
  std::int64_t n = static_cast<std::int64_t>(f) % frames;
  if (n < 0) n += frames;
  return static_cast<std::int32_t>(n);
}

}  // namespace bv
