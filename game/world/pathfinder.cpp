#include "world/pathfinder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {
// Up, right, down, left, up-right, down-right, down-left, up-left.
constexpr std::int32_t kStepX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr std::int32_t kStepY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
constexpr std::int64_t kUnreached = std::numeric_limits<std::int64_t>::max();
constexpr std::uint8_t kOpen = 1, kClosed = 2;

bool heapLess(const auto& a, const auto& b) {
  return a.priority > b.priority;
}
}  // namespace

PathFinder::PathFinder(const std::vector<std::int32_t>& cost, std::int32_t width, std::int32_t height)
    : cost_(cost), width_(width), height_(height) {
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  distance_.resize(n);
  parent_.resize(n);
  state_.resize(n);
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
  std::fill(distance_.begin(), distance_.end(), kUnreached);
  std::fill(parent_.begin(), parent_.end(), static_cast<std::int8_t>(-1));
  std::fill(state_.begin(), state_.end(), std::uint8_t{0});
  heap_.clear();
  auto estimate = [&](std::int32_t cell) -> std::int64_t {
    if (!useHeuristic) return 0;
    const std::int32_t dx = std::abs(cell % width_ - toX), dy = std::abs(cell / width_ - toY);
    return 12 * std::min(dx, dy) + 8 * std::abs(dx - dy);
  };
  distance_[static_cast<std::size_t>(start)] = 0;
  heap_.push_back({0, start});
  while (!heap_.empty() && heap_.front().cell != goal) {
    std::pop_heap(heap_.begin(), heap_.end(), heapLess<HeapEntry, HeapEntry>);
    const std::int32_t cell = heap_.back().cell;
    heap_.pop_back();
    if (state_[static_cast<std::size_t>(cell)] == kClosed) continue;
    state_[static_cast<std::size_t>(cell)] = kClosed;
    const std::int64_t d = distance_[static_cast<std::size_t>(cell)];
    const std::int32_t cx = cell % width_, cy = cell / width_;
    for (int dir = 0; dir < 8; ++dir) {
      const std::int32_t nx = cx + kStepX[dir], ny = cy + kStepY[dir];
      if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
      const std::int32_t n = nx + ny * width_;
      const std::int32_t c = cost_[static_cast<std::size_t>(n)];
      if (c >= kImpassable || state_[static_cast<std::size_t>(n)] == kClosed) continue;
      std::int64_t tentative;
      if (dir < 4) {
        tentative = d + 2 * static_cast<std::int64_t>(c);
      } else {
        if (cost_[static_cast<std::size_t>(nx + cy * width_)] >= kImpassable ||
            cost_[static_cast<std::size_t>(cx + ny * width_)] >= kImpassable)
          continue;
        tentative = d + 3 * static_cast<std::int64_t>(c);
      }
      if (tentative < distance_[static_cast<std::size_t>(n)]) {
        distance_[static_cast<std::size_t>(n)] = tentative;
        parent_[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(dir);
        state_[static_cast<std::size_t>(n)] = kOpen;
        heap_.push_back({tentative + estimate(n), n});
        std::push_heap(heap_.begin(), heap_.end(), heapLess<HeapEntry, HeapEntry>);
      }
    }
  }
  if (parent_[static_cast<std::size_t>(goal)] < 0) return std::nullopt;

  // Corners from the goal back to the start (the start ends the list as an anchor).
  std::vector<std::int32_t> corners{goal};
  std::int32_t cell = goal;
  std::int8_t dir = parent_[static_cast<std::size_t>(goal)];
  while (true) {
    const std::int32_t prev = cell - kStepX[dir] - kStepY[dir] * width_;
    if (prev == start) break;
    const std::int8_t prevDir = parent_[static_cast<std::size_t>(prev)];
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
