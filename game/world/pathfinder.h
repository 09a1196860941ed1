// Path search over the bordered cost map: eight directions (straight steps
// cost 2 x the cell's cost, diagonal 3 x, no cutting of blocked corners), an
// optional octile estimate, then only the corners of the path are kept and
// corners that can be skipped in a straight line are dropped. The open list
// is a bucket queue, so the search costs little more than a visit per cell.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "world/world.h"

namespace bv {

class PathFinder {
 public:
  // `cost` is the bordered map of width x height cells (the world's cost map).
  PathFinder(const std::vector<std::int32_t>& cost, std::int32_t width, std::int32_t height);

  // From and to in bordered coordinates (both inside the border). The corners
  // after the start up to the goal in unbordered coordinates, then (-1, -1);
  // none when the goal cannot be reached.
  std::optional<std::vector<PathPoint>> Find(std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                             std::int32_t toY, bool useHeuristic);

 private:
  bool LineOfSight(std::int32_t a, std::int32_t b) const;

  const std::vector<std::int32_t>& cost_;
  std::int32_t width_;
  // Per-cell search state, valid only where stamp_ equals the current
  // search's number (so nothing is cleared between searches). Distances fit
  // 32 bits: at most 258 x 258 cells of a step cost below 3 x 10000.
  struct Node {
    std::uint32_t stamp = 0;
    std::uint32_t distance = 0;
    std::int8_t parent = -1;  // direction taken into the cell
    std::uint8_t state = 0;   // 0 new, 1 open, 2 closed
  };
  std::vector<Node> nodes_;
  std::uint32_t search_ = 0;
  // The open list: a ring of buckets, one per priority value (priorities are
  // whole numbers and a push lies at most one step cost plus one estimate
  // change above the lowest open one). A push below the lowest goes into the
  // lowest bucket. The ring is scratch memory of one search, so every path
  // finder of a thread shares one (a world made per map or per preview does
  // not allocate a ring of its own).
  static constexpr std::uint32_t kBuckets = 32768;
  // The thread's ring, emptied.
  static std::vector<std::vector<std::int32_t>>& OpenRing();
};

}  // namespace bv
