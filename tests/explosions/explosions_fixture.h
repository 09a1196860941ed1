// Helpers of the explosion, effect and flame tests: a sound sink that
// records what is played and stopped, a probe that records the messages it
// gets at an exact point, and a world on a manual clock with that sink.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "../world/test_objects.h"
#include "../world/world_fixture.h"
#include "objects/registry.h"
#include "world/factory.h"

using namespace bv;

namespace explosionstest {

using worldtest::SoundEvent;
using RecordingSink = worldtest::SoundLog;

// A one-pixel box with an empty hit box: area queries reach it exactly when
// its position lies within the radius (no slack for size).
inline worldtest::Box* Probe(World& world, std::int32_t x, std::int32_t y) {
  auto* probe = new worldtest::Box(1, 1);
  probe->hitBox = {0, 0, 0, 0};
  probe->MoveTo(x, y);
  world.InsertObject(probe);
  return probe;
}

// A world from map bytes on the environment's clock, with the recording sink.
struct Fixture {
  worldtest::Env env;
  RecordingSink sink;
  std::unique_ptr<World> world;

  explicit Fixture(const std::vector<std::uint8_t>& bytes) {
    RegisterObjectClasses();
    WorldServices services = env.services();
    services.sound = &sink;
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", services,
                                    std::array<bool, 4>{true, true, true, true});
  }
  // One world update `stepMs` later.
  void Step(std::uint32_t stepMs) {
    env.nowMs += stepMs;
    world->Update();
  }
  // Creates one object by type id at (x, y) without inserting it.
  GameObject* Make(std::int32_t typeId, std::int32_t x, std::int32_t y) {
    auto made = ObjectFactory::CreateObject(*world, typeId);
    if (made.size() != 1) return nullptr;
    made[0]->MoveTo(x, y);
    return made[0];
  }
  GameObject* Insert(std::int32_t typeId, std::int32_t x, std::int32_t y) {
    GameObject* o = Make(typeId, x, y);
    if (o) world->InsertObject(o);
    return o;
  }
  bool Alive(ObjectHandle h) const { return world->Resolve(h) != nullptr; }
};

}  // namespace explosionstest
