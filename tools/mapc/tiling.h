// Automatic tile choice: ground transitions and wall connections.
//
// Ground: a cell of a family with transitions looks at its eight neighbours.
// Where a neighbour belongs to another family, base grass shows along that
// side or in that corner; the pair of tiles drawn that way is chosen from
// which neighbours are of the same family:
//
//   pair 0/1  full tile (see below)         pair 8   west side open
//   pair 2    north side open               pair 9   west and north open
//   pair 3    north and east open           pair 10  only the south-west corner open
//   pair 4    east side open                pair 11  only the north-west corner open
//   pair 5    east and south open           pair 12  only the north-east corner open
//   pair 6    south side open               pair 13  only the south-east corner open
//   pair 7    south and west open
//
// The full tile's four ids: the first three are plain variants of the same
// ground, picked by the cell hash so that no block of tiles repeats; the
// fourth carries a decal (a stone, a tuft, a crack, a puddle...) and replaces
// the plain tile on a share of the cells that the map chooses. All four belong
// to the family's id range, so they drive and cost exactly as the plain tile.
//
// Opposite sides open at once (a strip one cell wide) has no tile. Two or
// more open corners with all four sides closed take the notch of the first
// open corner in the order south-west, north-west, north-east, south-east
// (the other open corners' grass then ends at the cell's edge). Cells
// outside the map count as the same family, so maps have no shore at the edge.
//
// Walls: a wall takes its 16 connection frames from its four neighbours of
// the same wall group: bit 1 up, 2 right, 4 down, 8 left.
#pragma once

#include <cstdint>

namespace mapc {

// Bits of a neighbour mask: set when that neighbour is of the cell's own family.
enum NeighbourBit : unsigned {
  kNorth = 1u << 0,
  kNorthEast = 1u << 1,
  kEast = 1u << 2,
  kSouthEast = 1u << 3,
  kSouth = 1u << 4,
  kSouthWest = 1u << 5,
  kWest = 1u << 6,
  kNorthWest = 1u << 7,
};

// The transition pair (0 for the full tile, 2..13 otherwise) for a neighbour
// mask, or -1 when no tile fits (opposite sides open).
int transitionPair(unsigned sameMask);

// Full-tile ids of a family: three plain variants, then the decal tile.
inline constexpr int kPlainVariants = 3;
inline constexpr int kDecalVariant = 3;
// Share of full tiles (percent) that carry a decal unless a map says otherwise.
inline constexpr int kDefaultDecalPercent = 5;

// Tile id of a family cell: the full tile picks one of its plain variants, or
// its decal tile on decalPercent of the cells (0..100), by the cell hash; the
// other shapes pick one of the 2 tiles of their pair.
std::int16_t transitionTileId(std::int16_t familyFirstId, int pair, std::uint32_t hash, int decalPercent);

// Wall connection bits (1 up, 2 right, 4 down, 8 left) from the four neighbours.
inline unsigned wallConnectionBits(bool up, bool right, bool down, bool left) {
  return (up ? 1u : 0u) | (right ? 2u : 0u) | (down ? 4u : 0u) | (left ? 8u : 0u);
}

// A well-mixed deterministic hash of a cell and the map's seed; picks tile
// and item variants so that the same source always gives the same map.
std::uint32_t cellHash(int col, int row, std::uint32_t seed);

}  // namespace mapc
