#include "tiling.h"

namespace mapc {

int transitionPair(unsigned same) {
  const bool n = same & kNorth, e = same & kEast, s = same & kSouth, w = same & kWest;
  if ((!n && !s) || (!e && !w)) return -1;
  if (!n && !e) return 3;
  if (!e && !s) return 5;
  if (!s && !w) return 7;
  if (!w && !n) return 9;
  if (!n) return 2;
  if (!e) return 4;
  if (!s) return 6;
  if (!w) return 8;
  const bool sw = same & kSouthWest, nw = same & kNorthWest, ne = same & kNorthEast, se = same & kSouthEast;
  // No tile has two notches: with more than one open corner the first one
  // (south-west, north-west, north-east, south-east) gets its notch, which
  // still joins two of the four neighbours better than the full tile would.
  if (sw && nw && ne && se) return 0;
  if (!sw) return 10;
  if (!nw) return 11;
  if (!ne) return 12;
  return 13;
}

std::int16_t transitionTileId(std::int16_t familyFirstId, int pair, std::uint32_t hash, int decalPercent) {
  if (pair <= 1) {
    // Separate bits of the hash for the decal draw and the plain variant, so
    // that the decals do not favour one variant's cells.
    if (int((hash >> 20) % 100u) < decalPercent) return std::int16_t(familyFirstId + kDecalVariant);
    return std::int16_t(familyFirstId + int((hash & 0xFFFFu) % unsigned(kPlainVariants)));
  }
  return std::int16_t(familyFirstId + 2 * pair + int(hash & 1u));
}

std::uint32_t cellHash(int col, int row, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u ^ std::uint32_t(col) * 0x85EBCA6Bu ^ std::uint32_t(row) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

}  // namespace mapc
