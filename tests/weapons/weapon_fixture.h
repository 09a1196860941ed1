// The weapon tests' arena on the object rig: an open map (no terrain) with
// players at the given cells and the patterned sheet, its clock well past
// world time 0.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "../world_rig/objects_rig.h"
#include "objects/weapon.h"
#include "screens/game_control.h"

namespace weapontest {

struct Arena : worldrig::ObjectsRig {
  explicit Arena(const std::vector<std::pair<int, int>>& starts, std::int32_t cols = 30,
                 std::int32_t rows = 20) {
    UseSheet();
    Build(cols, rows, worldrig::playerStarts(starts));
    world->now = 100000;
  }
  std::int32_t Width() const { return world->cellSize * world->cols; }
  std::int32_t Height() const { return world->cellSize * world->rows; }
};

}  // namespace weapontest
