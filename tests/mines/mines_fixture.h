// Helpers of the mine and pick-up tests on the object rig: a vehicle that
// touches what it drives over (as players and monsters do each frame).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../world_rig/objects_rig.h"

namespace minetest {

using worldrig::Received;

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

// The object rig as loaded (not settled), with vehicles to put down.
struct MineWorld : worldrig::ObjectsRig {
  using ObjectsRig::ObjectsRig;

  // A vehicle standing at (x, y).
  Vehicle* AddVehicle(std::int32_t type, std::int32_t x, std::int32_t y) {
    auto* v = new Vehicle(type);
    v->MoveExact(x, y);
    world->InsertObject(v);
    return v;
  }
};

}  // namespace minetest
