// Path search over the bordered cost map: eight directions (straight steps
// cost 2 x the cell's cost, diagonal 3 x, no cutting of blocked corners), an
// optional octile estimate, then only the corners of the path are kept and
// corners that can be skipped in a straight line are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "world/world.h"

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
  std::int32_t width_, height_;
  std::vector<std::int64_t> distance_;
  std::vector<std::int8_t> parent_;
  std::vector<std::uint8_t> state_;
  struct HeapEntry {
    std::int64_t priority;
    std::int32_t cell;
  };
  std::vector<HeapEntry> heap_;
};
