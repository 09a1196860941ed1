// The menus' lit backdrop and the shadows cast onto it (see backdrop.h).
#include "platform/backdrop.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

bool gLit = false;

// The light's shape: brightest a little above the page's middle, falling off
// with the square of the distance measured in fractions of the page.
constexpr double kCentreX = 0.5, kCentreY = 0.45;
constexpr double kReachX = 0.72, kReachY = 0.75;
constexpr int kPeak = 304, kFall = 190, kDarkest = 80;
// The deepest shadow a picture casts, out of 256.
constexpr int kShadowDepth = 112;

int falloff(int at, int size, double centre, double reach) {
  if (size <= 0) return 0;
  const double n = (at + 0.5 - size * centre) / (size * reach);
  return static_cast<int>(std::lround(kFall * n * n));
}

}  // namespace

void setBackdropLit(bool lit) {
  gLit = lit;
}

bool backdropLit() {
  return gLit;
}

int backdropLight(int x, int y, int width, int height) {
  const int light = kPeak - falloff(x, width, kCentreX, kReachX) - falloff(y, height, kCentreY, kReachY);
  return std::clamp(light, kDarkest, kPeak);
}

int shadowLight(int covered) {
  return 256 - kShadowDepth * std::clamp(covered, 0, kShadowTaps) / kShadowTaps;
}

}  // namespace bv
