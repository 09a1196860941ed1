/*
 * These tests check World::FindPath on cost grids set directly with SetCost, both with and without
 * its heuristic flag. A returned path lists waypoints after the start and ends with a {-1,-1}
 * marker. A straight corridor yields only the goal, an enclosed goal and a diagonal squeeze are
 * both unreachable, and maze paths are checked leg by leg for passable cells.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../world_rig/world_rig.h"

namespace {
using worldrig::Env;
using worldrig::mapBytes;

// Walls on every other row, each with one gap at alternating ends: a
// serpentine whose path runs through every open row.
void serpentine(World& w, std::int32_t cost) {
  // Every cell first gets the base cost; then the odd rows become walls.
  for (int row = 0; row < w.rows; ++row)
    for (int col = 0; col < w.cols; ++col) w.SetCost(col, row, cost, true);
  for (int row = 1; row < w.rows; row += 2)
    for (int col = 0; col < w.cols; ++col)
      if (col != ((row / 2) % 2 == 0 ? w.cols - 1 : 0)) w.SetCost(col, row, kImpassable, true);
}

// Checks that consecutive waypoints are joined by straight lines of passable cells.
void expectWalkable(World& w, std::int32_t fromCol, std::int32_t fromRow,
                    const std::vector<PathPoint>& path) {
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), (PathPoint{-1, -1}));
  // The start cell is not in the path, so the first leg begins there.
  PathPoint at{fromCol, fromRow};
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const PathPoint to = path[i];
    int x = at.col, y = at.row;
    const int dx = std::abs(to.col - x), dy = std::abs(to.row - y);
    const int sx = to.col < x ? -1 : 1, sy = to.row < y ? -1 : 1;
    // A Bresenham walk checks every cell on the line from one waypoint to the next, both ends
    // included.
    int err = dx - dy;
    while (true) {
      ASSERT_LT(w.GetCost(x, y), kImpassable) << "waypoint " << i << " crosses " << x << "," << y;
      if (x == to.col && y == to.row) break;
      const int e2 = 2 * err;
      if (e2 > -dy) err -= dy, x += sx;
      if (e2 < dx) err += dx, y += sy;
    }
    at = to;
  }
}

TEST(PathSearch, StraightCorridorYieldsJustTheGoal) {
  Env env;
  // Walls on rows 3 and 5 leave row 4 as a corridor one cell high.
  auto w = env.world(mapBytes(20, 9, {}));
  for (int col = 0; col < 20; ++col) {
    w->SetCost(col, 3, kImpassable, true);
    w->SetCost(col, 5, kImpassable, true);
  }
  for (bool heuristic : {true, false}) {
    auto path = w->FindPath(0, 4, 19, 4, heuristic);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, (std::vector<PathPoint>{{19, 4}, {-1, -1}}));
  }
}

TEST(PathSearch, EnclosedGoalIsUnreachableAndStartEqualsGoalIsReached) {
  Env env;
  auto w = env.world(mapBytes(12, 12, {}));
  for (int col = 5; col <= 7; ++col)
    for (int row = 5; row <= 7; ++row)
      if (col != 6 || row != 6) w->SetCost(col, row, kImpassable, true);
  EXPECT_FALSE(w->FindPath(0, 0, 6, 6, true).has_value());
  EXPECT_FALSE(w->FindPath(0, 0, 6, 6, false).has_value());
  auto same = w->FindPath(6, 6, 6, 6, false);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, (std::vector<PathPoint>{{6, 6}, {-1, -1}}));
  // Diagonal gaps between blocked cells are not squeezed through.
  auto w2 = env.world(mapBytes(3, 3, {}));
  w2->SetCost(1, 0, kImpassable, true);
  w2->SetCost(0, 1, kImpassable, true);
  // From (0,0) the only way out is the diagonal step to (1,1) between the two blocked cells, and
  // the search refuses it.
  EXPECT_FALSE(w2->FindPath(0, 0, 2, 2, true).has_value());
}

TEST(PathSearch, SerpentineMazeIsSolvedWithWalkableCorners) {
  Env env;
  auto w = env.world(mapBytes(30, 21, {}));
  serpentine(*w, 4);
  for (bool heuristic : {true, false}) {
    auto path = w->FindPath(0, 0, 0, 20, heuristic);
    ASSERT_TRUE(path.has_value()) << heuristic;
    // The entry before the end marker is the goal itself.
    EXPECT_EQ((*path)[path->size() - 2], (PathPoint{0, 20}));
    EXPECT_GE(path->size(), 20u);  // at least one turn per wall
    expectWalkable(*w, 0, 0, *path);
  }
}

TEST(PathSearch, PathsCostingMoreThanTheImpassableThresholdAreStillFound) {
  Env env;
  auto w = env.world(mapBytes(64, 63, {}));
  serpentine(*w, 10);  // about 2000 cells at 20 each: far beyond 10000
  // This search runs with the heuristic off.
  auto path = w->FindPath(0, 0, 63, 62, false);
  ASSERT_TRUE(path.has_value());
  expectWalkable(*w, 0, 0, *path);
}

}  // namespace
