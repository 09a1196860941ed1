// The shot tests' fixture on the object rig: no players and no sheet,
// stand-in explosions (type ids 1100-1199) that only remember where they
// were made, and helpers to fire shots and place walls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../world_rig/objects_rig.h"

namespace shottest {

using worldrig::Box;

// What an impact leaves in these tests: an inert marker with the impact's type id.
class Blast : public GameObject {
 public:
  explicit Blast(std::int32_t id) { typeId = id; }
};

class ShotWorld : public worldrig::ObjectsTest {
 protected:
  ShotWorld() : ObjectsTest(/*withSheet=*/false) {}
  void SetUp() override {
    ObjectsTest::SetUp();
    if (standInBlasts) {
      blastToken_ = ObjectFactory::Register([](World&, std::int32_t id) -> std::vector<GameObject*> {
        if (id < 1100 || id > 1199) return {};
        return {new Blast(id)};
      });
    }
    MakeWorld(40, 30);
  }
  void TearDown() override {
    ObjectsTest::TearDown();
    if (blastToken_) ObjectFactory::Unregister(blastToken_);
  }
  void MakeWorld(std::int32_t cols, std::int32_t rows) {
    Build(cols, rows, {}, worldrig::kNoPlayers);
    // A few empty frames, so frame numbers and clocks are past their start values.
    for (int i = 0; i < 3; ++i) Step();
  }
  // A shot launched from (x, y) along `angle` with no muzzle offset, inserted.
  GOProjectile* Fire(std::int32_t type, double x, double y, double angle, ObjectHandle owner = {},
                     std::int32_t bounces = -1) {
    GOProjectile* shot = LaunchProjectile(*world, type, x, y, angle, 0, owner);
    if (!shot) return nullptr;
    shot->bouncesLeft = bounces;
    world->InsertObject(shot);
    return shot;
  }
  // A wall (or any box) with its top-left at (x, y).
  Box* Wall(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t category = 8,
            std::uint8_t hardness = 10) {
    auto* b = new Box(w, h, category);
    b->hardness = hardness;
    b->MoveTo(x, y);
    world->InsertObject(b);
    return b;
  }
  // A launcher parked in the bottom-right corner, out of every shot's way.
  // (Shots bounce only once they have an owner: a shot without one ignores
  // being blocked until it has bounced.)
  ObjectHandle Launcher() { return Wall(760, 560, 10, 10)->Handle(); }
  std::vector<GameObject*> Impacts() const {
    std::vector<GameObject*> out;
    for (std::int32_t id = 1100; id <= 1199; ++id)
      for (GameObject* o : OfType(id)) out.push_back(o);
    return out;
  }
  // Runs frames until the object is gone (at most `limit` frames); true when it went.
  bool RunUntilGone(ObjectHandle h, int limit = 500, std::uint32_t ms = 20) {
    for (int i = 0; i < limit && world->Resolve(h); ++i) Step(ms);
    return !world->Resolve(h);
  }

  bool standInBlasts = true;

 private:
  int blastToken_ = 0;
};

}  // namespace shottest
