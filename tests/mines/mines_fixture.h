// Shared helpers of the mine and pick-up tests: a world on a manual clock
// with every object class registered, a vehicle that touches what it drives
// over (as players and monsters do each frame), and object searches.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../world/test_objects.h"
#include "../world/world_fixture.h"
#include "objects/registry.h"
#include "world/factory.h"
#include "world/moving.h"
#include "world/world.h"

using namespace bv;

namespace minetest {

using worldtest::Received;

// A 20 x 20 vehicle with its hot spot in the middle, blocked by vehicles and
// walls like a player, that sends MsgTouch to everything its box overlaps at
// the end of each update. Its type id says who it is (500 player, 750 monster).
class Vehicle : public GOMoving {
 public:
  explicit Vehicle(std::int32_t type) {
    typeId = type;
    width = height = 20;
    hotX = hotY = 10;
    hitBox = {0, 0, 20, 20};
    category = kCategoryVehicle;
    collidesWith = kCategoryVehicle | 1;
    layer = 2;
    driveWeight = 1.0;
  }
  void Update() override {
    GOMoving::Update();
    if (touching) world->QueryRect(MsgTouch, this, 0, 0, 0, 0);
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (sender == this) return;
    got.push_back({id, sender, a, b, c, d, 0, 0});
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
  std::vector<Received> Messages(std::int32_t id) const {
    std::vector<Received> out;
    for (const Received& r : got)
      if (r.id == id) out.push_back(r);
    return out;
  }
  bool touching = true;
  std::vector<Received> got;
};

using worldtest::SoundLog;

struct MineWorld {
  worldtest::Env env;
  SoundLog sounds;
  std::unique_ptr<World> world;

  // A world of cols x rows cells from map records; every class registered.
  MineWorld(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records = {}) {
    RegisterObjectClasses();
    const std::vector<std::uint8_t> bytes = worldtest::mapBytes(cols, rows, std::move(records));
    WorldServices services = env.services();
    services.sound = &sounds;
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", services,
                                    std::array<bool, 4>{true, true, true, true});
  }

  // One world update `stepMs` later.
  void Step(std::uint32_t stepMs = 20) {
    env.nowMs += stepMs;
    world->Update();
  }

  // Creates an object of a type id by the factory (the first one made).
  GameObject* Create(std::int32_t typeId) {
    std::vector<GameObject*> made = ObjectFactory::CreateObject(*world, typeId);
    if (made.empty()) return nullptr;
    for (std::size_t i = 1; i < made.size(); ++i) delete made[i];
    return made.front();
  }

  // A vehicle standing at (x, y).
  Vehicle* AddVehicle(std::int32_t type, std::int32_t x, std::int32_t y) {
    auto* v = new Vehicle(type);
    v->MoveExact(x, y);
    world->InsertObject(v);
    return v;
  }

  // Live objects of a type id, in list order.
  std::vector<GameObject*> Find(std::int32_t typeId) const {
    std::vector<GameObject*> out;
    for (GameObject* list : {world->targetables, world->objects})
      for (GameObject* o = list; o; o = o->next)
        if (o->typeId == typeId) out.push_back(o);
    return out;
  }
};

}  // namespace minetest
