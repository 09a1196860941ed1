// Shared helpers of the flag, gate, teleport and repair pad tests: a world
// of small map records on a manual clock with every object class registered,
// the real players driven by a table of actions, and object searches.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../world/world_fixture.h"
#include "objects/player.h"
#include "objects/registry.h"
#include "world/factory.h"
#include "world/world.h"

using namespace bv;

namespace flagtest {

inline constexpr std::uint32_t kFrameMs = 20;

class FlagWorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterObjectClasses(); }
  void SetUp() override {
    sheet = worldtest::patternSheet();
    env.sheet = sheet.get();
    GOPlayer::SetActionSource([this](std::int32_t n) { return actions[static_cast<std::size_t>(n & 3)]; });
  }
  void TearDown() override {
    world.reset();
    GOPlayer::SetActionSource({});
  }

  // A world of cols x rows cells from map records, settled by the zero step
  // the game runs before the first frame.
  void Load(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records,
            std::array<bool, 4> players = {true, true, true, true}) {
    const std::vector<std::uint8_t> bytes = worldtest::mapBytes(cols, rows, std::move(records));
    WorldServices services = env.services();
    services.sound = &sounds;
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", services, players);
    world->Update();
  }
  // Frames of `frameMs` for `ms` milliseconds; `eachFrame` runs after every
  // frame and may end the run early by returning true.
  void Run(std::uint32_t ms, const std::function<bool()>& eachFrame = {}, std::uint32_t frameMs = kFrameMs) {
    for (std::uint32_t t = 0; t < ms; t += frameMs) {
      env.nowMs += frameMs;
      world->Update();
      if (eachFrame && eachFrame()) return;
    }
  }
  GOPlayer* Player(int n) { return dynamic_cast<GOPlayer*>(world->players[n]); }
  // Puts a player's hot spot at (px, py), heading along `heading`, standing still.
  void Put(GOPlayer* p, std::int32_t px, std::int32_t py, double heading = 0) {
    p->MoveExact(px, py);
    world->InsertObject(p);
    p->heading = heading;
  }
  void Drive(int n, bool forward) { actions[static_cast<std::size_t>(n)][ActForward] = forward; }
  // Live objects of a type id, in list order.
  std::vector<GameObject*> Find(std::int32_t typeId) const {
    std::vector<GameObject*> out;
    for (GameObject* list : {world->targetables, world->objects})
      for (GameObject* o = list; o; o = o->next)
        if (o->typeId == typeId && !o->dead) out.push_back(o);
    return out;
  }
  template <typename T>
  T* FindOne(std::int32_t typeId) const {
    const std::vector<GameObject*> found = Find(typeId);
    return found.size() == 1 ? dynamic_cast<T*>(found.front()) : nullptr;
  }

  worldtest::Env env;
  worldtest::SoundLog sounds;
  std::unique_ptr<Surface> sheet;
  std::unique_ptr<World> world;
  std::array<PlayerActions, 4> actions{};
};

}  // namespace flagtest
