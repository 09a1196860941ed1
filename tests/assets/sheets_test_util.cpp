#include "sheets_test_util.h"

#include <cmath>
#include <utility>

namespace sheetstest {

const Image& gameSheet() {
  static const Image image = assetgen::sheets::renderGameSheet();
  return image;
}

const Image& menuSheet() {
  static const Image image = assetgen::sheets::renderMenuSheet();
  return image;
}

const Image& sheetOf(const RegionDef& r) {
  return r.sheet == assetgen::sheets::Sheet::Game ? gameSheet() : menuSheet();
}

bool opaqueAt(const RegionDef& r, int n, int x, int y) {
  if (x < 0 || y < 0 || x >= r.w() || y >= r.h()) return false;
  const auto o = assetgen::sheets::frameOrigin(r, n);
  return !sheetOf(r).isKey(o.x + x, o.y + y);
}

int opaqueCount(const RegionDef& r, int n) {
  int count = 0;
  for (int y = 0; y < r.h(); ++y)
    for (int x = 0; x < r.w(); ++x) count += opaqueAt(r, n, x, y);
  return count;
}

namespace {

// Is frame n opaque at (x, y) or at one of its four neighbours? Turning a
// picture moves its outline by up to a pixel when resampled, so matches get
// that much slack.
bool opaqueNear(const RegionDef& r, int n, double x, double y) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  return opaqueAt(r, n, ix, iy) || opaqueAt(r, n, ix - 1, iy) || opaqueAt(r, n, ix + 1, iy) ||
         opaqueAt(r, n, ix, iy - 1) || opaqueAt(r, n, ix, iy + 1);
}

// Share of the opaque pixels of frame `from` that land on (or next to) opaque
// pixels of frame `to` when turned clockwise by angleRad about the hot spot.
std::pair<int, int> matched(const RegionDef& r, int from, int to, double angleRad) {
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  const double px = r.hotX + 0.5, py = r.hotY + 0.5;
  int hits = 0, total = 0;
  for (int y = 0; y < r.h(); ++y)
    for (int x = 0; x < r.w(); ++x) {
      if (!opaqueAt(r, from, x, y)) continue;
      const double dx = x + 0.5 - px, dy = y + 0.5 - py;
      ++total;
      hits += opaqueNear(r, to, px + dx * c - dy * s, py + dx * s + dy * c);
    }
  return {hits, total};
}

}  // namespace

double rotatedOverlap(const RegionDef& r, int first, int other, double angleDeg) {
  const double a = angleDeg * M_PI / 180.0;
  const auto [hitsForward, totalFirst] = matched(r, first, other, a);
  const auto [hitsBack, totalOther] = matched(r, other, first, -a);
  const int total = totalFirst + totalOther;
  return total ? static_cast<double>(hitsForward + hitsBack) / total : 0.0;
}

bool inKeyBand16(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const bool band565 = (r >> 3) == 0 && (g >> 2) == 63 && (b >> 3) == 31;
  const bool band555 = (r >> 3) == 0 && (g >> 3) == 31 && (b >> 3) == 31;
  return band565 || band555;
}

}  // namespace sheetstest
