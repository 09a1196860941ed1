// The path search over the bordered cost map and the reduction of a path to
// its corners.
#include "world/pathfinder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace bv {

namespace {
// Up, right, down, left, up-right, down-right, down-left, up-left.
constexpr std::int32_t kStepX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr std::int32_t kStepY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint8_t kOpen = 1, kClosed = 2;

bool heapLess(const auto& a, const auto& b) {
  return a.priority > b.priority;
}
}  // namespace

PathFinder::PathFinder(const std::vector<std::int32_t>& cost, std::int32_t width, std::int32_t height)
    : cost_(cost), width_(width) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  nodes_.resize(n);
}

std::vector<std::vector<std::int32_t>>& PathFinder::OpenRing() {
  thread_local std::vector<std::vector<std::int32_t>> ring(kBuckets);
  // The buckets keep their room for the next search unless together they hold
  // more than a budget of cells; then they all give it back, so the ring stays
  // small however many searches a thread makes.
  constexpr std::size_t kKeptCells = 256 * 1024;
  std::size_t kept = 0;
  for (auto& bucket : ring) {
    kept += bucket.capacity();
    bucket.clear();
  }
  if (kept > kKeptCells)
    for (auto& bucket : ring) std::vector<std::int32_t>().swap(bucket);
  return ring;
}

bool PathFinder::LineOfSight(std::int32_t a, std::int32_t b) const {
  std::int32_t x = a % width_, y = a / width_;
  const std::int32_t x2 = b % width_, y2 = b / width_;
  const std::int32_t dx = std::abs(x2 - x), dy = std::abs(y2 - y);
  const std::int32_t sx = x2 < x ? -1 : 1, sy = y2 < y ? -1 : 1;
  const std::int32_t want = cost_[static_cast<std::size_t>(a)];
  const bool xMajor = dx >= dy;
  const std::int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  std::int32_t err = 2 * minor - major;
  for (std::int32_t i = 0; i <= major; ++i) {
    const std::size_t cell = static_cast<std::size_t>(x + y * width_);
    if (cost_[cell] != want) return false;
    if (i > 0 && i < major) {
      // The cells beside the line across the minor axis must be passable.
      const std::int32_t ox = xMajor ? 0 : 1, oy = xMajor ? 1 : 0;
      if (cost_[static_cast<std::size_t>((x + ox) + (y + oy) * width_)] >= kImpassable ||
          cost_[static_cast<std::size_t>((x - ox) + (y - oy) * width_)] >= kImpassable)
        return false;
    }
    if (i == major) break;
    if (err >= 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      err -= 2 * major;
    }
    err += 2 * minor;
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
  return true;
}

std::optional<std::vector<PathPoint>> PathFinder::Find(std::int32_t fromX, std::int32_t fromY,
                                                       std::int32_t toX, std::int32_t toY,
                                                       bool useHeuristic) {
  const std::int32_t start = fromX + fromY * width_, goal = toX + toY * width_;
  if (start == goal) return std::vector<PathPoint>{{toX - 1, toY - 1}, {-1, -1}};
  if (++search_ == 0) {
    for (Node& node : nodes_) node.stamp = 0;
    search_ = 1;
  }
  const std::uint32_t search = search_;
  std::vector<std::vector<std::int32_t>>& buckets = OpenRing();
  std::uint32_t lowest = 0;  // priority of the lowest non-empty bucket (or below)
  std::size_t open = 0;
  std::int32_t offset[8];
  for (int dir = 0; dir < 8; ++dir) offset[dir] = kStepX[dir] + kStepY[dir] * width_;
  auto touch = [&](std::int32_t cell) {
    Node& node = nodes_[static_cast<std::size_t>(cell)];
    if (node.stamp != search) node = Node{search, kUnreached, -1, 0};
  };
  auto push = [&](std::uint32_t priority, std::int32_t cell) {
    if (priority < lowest) priority = lowest;
    buckets[priority & (kBuckets - 1)].push_back(cell);
    ++open;
  };
  // Moves `lowest` to the first non-empty bucket; false when nothing is open.
  auto settle = [&] {
    if (open == 0) return false;
    while (buckets[lowest & (kBuckets - 1)].empty()) ++lowest;
    return true;
  };
  touch(start);
  touch(goal);
  nodes_[static_cast<std::size_t>(start)].distance = 0;
  push(0, start);
  // The border is impassable, so the neighbours of any cell that is ever
  // expanded lie inside the array.
  const std::int32_t* cost = cost_.data();
  while (settle() && buckets[lowest & (kBuckets - 1)].back() != goal) {
    auto& bucket = buckets[lowest & (kBuckets - 1)];
    const std::int32_t cell = bucket.back();
    bucket.pop_back();
    --open;
    const std::size_t ci = static_cast<std::size_t>(cell);
    if (nodes_[ci].state == kClosed) continue;
    nodes_[ci].state = kClosed;
    const std::uint32_t d = nodes_[ci].distance;
    const std::int32_t cx = useHeuristic ? cell % width_ : 0, cy = useHeuristic ? cell / width_ : 0;
    for (int dir = 0; dir < 8; ++dir) {
      const std::int32_t n = cell + offset[dir];
      const std::int32_t c = cost[n];
      if (c >= kImpassable) continue;
      std::uint32_t tentative;
      if (dir < 4) {
        tentative = d + 2 * static_cast<std::uint32_t>(c);
      } else {
        if (cost[cell + kStepX[dir]] >= kImpassable || cost[cell + kStepY[dir] * width_] >= kImpassable)
          continue;
        tentative = d + 3 * static_cast<std::uint32_t>(c);
      }
      touch(n);
      const std::size_t ni = static_cast<std::size_t>(n);
      if (nodes_[ni].state == kClosed || tentative >= nodes_[ni].distance) continue;
      nodes_[ni].distance = tentative;
      nodes_[ni].parent = static_cast<std::int8_t>(dir);
      nodes_[ni].state = kOpen;
      std::uint32_t priority = tentative;
      if (useHeuristic) {
        const std::int32_t dx = std::abs(cx + kStepX[dir] - toX), dy = std::abs(cy + kStepY[dir] - toY);
        priority += static_cast<std::uint32_t>(12 * std::min(dx, dy) + 8 * std::abs(dx - dy));
      }
      push(priority, n);
    }
  }
  if (nodes_[static_cast<std::size_t>(goal)].parent < 0) return std::nullopt;

  // Corners from the goal back to the start (the start ends the list as an anchor).
  std::vector<std::int32_t> corners{goal};
  std::int32_t cell = goal;
  std::int8_t dir = nodes_[static_cast<std::size_t>(goal)].parent;
  while (true) {
    const std::int32_t prev = cell - kStepX[dir] - kStepY[dir] * width_;
    if (prev == start) break;
    const std::int8_t prevDir = nodes_[static_cast<std::size_t>(prev)].parent;
    if (prevDir != dir) corners.push_back(prev);
    dir = prevDir;
    cell = prev;
  }
  corners.push_back(start);
  // Drop corners that the corner before them can skip in a straight line.
  bool dropped = true;
  while (dropped) {
    dropped = false;
    for (std::size_t i = 0; i + 2 < corners.size();) {
      if (LineOfSight(corners[i], corners[i + 2])) {
        corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        dropped = true;
      } else {
        ++i;
      }
    }
  }
  std::vector<PathPoint> result;
  result.reserve(corners.size());
  for (std::size_t i = corners.size() - 1; i-- > 0;)
    result.push_back({corners[i] % width_ - 1, corners[i] / width_ - 1});
  result.push_back({-1, -1});
  return result;
}

}  // namespace bv
