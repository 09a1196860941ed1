// Shared helpers of the weapon tests: a world with players on a manual clock,
// the real object classes and a sound sink that counts plays per effect.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "../world/world_fixture.h"
#include "objects/player.h"
#include "objects/registry.h"
#include "objects/weapon.h"
#include "screens/game_control.h"
#include "world/factory.h"

using namespace bv;

namespace weapontest {

using CountingSink = worldtest::SoundLog;

// An open map (no terrain) with players at the given cells.
struct Arena {
  explicit Arena(std::vector<std::pair<int, int>> starts, std::int32_t cols = 30, std::int32_t rows = 20) {
    RegisterObjectClasses();
    env.sheet = sheet.get();
    std::vector<mapformat::MapRecord> records;
    for (std::size_t k = 0; k < starts.size(); ++k)
      records.push_back({static_cast<std::int16_t>(500 + k), static_cast<std::uint8_t>(starts[k].first),
                         static_cast<std::uint8_t>(starts[k].second)});
    const auto bytes = worldtest::mapBytes(cols, rows, records);
    WorldServices s = env.services();
    s.sound = &sink;
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", s, std::array<bool, 4>{1, 1, 1, 1});
    world->now = 100000;
  }
  GOPlayer* Player(int k) const { return dynamic_cast<GOPlayer*>(world->players[k]); }
  std::int32_t Width() const { return world->cellSize * world->cols; }
  std::int32_t Height() const { return world->cellSize * world->rows; }
  // Objects of a type in the world's lists.
  int Count(std::int32_t typeId) const {
    int n = 0;
    for (GameObject* list : {world->objects, world->targetables})
      for (GameObject* o = list; o; o = o->next) n += o->typeId == typeId;
    return n;
  }

  worldtest::Env env;
  std::unique_ptr<Surface> sheet = worldtest::patternSheet();
  CountingSink sink;
  std::unique_ptr<World> world;
};

}  // namespace weapontest
