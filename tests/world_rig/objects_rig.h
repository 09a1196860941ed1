// The world tests' rig, objects layer: every object class registered, the
// real players driven by a table of actions, objects made by type id, and a
// target that answers target queries like a player. `ObjectsTest` is the
// fixture base of the object tests (game_objects).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "objects/player.h"
#include "objects/projectile.h"
#include "objects/registry.h"
#include "world/factory.h"
#include "world_rig.h"

namespace worldrig {

// A targetable 16 x 16 object serving itself (as a player does) that answers
// MsgFindTarget with its position, drives along `heading` at `topSpeed`
// while its throttle is on, and records what reaches it: the target queries,
// the damage, and the projectiles that hit it. Rays pass it (as they pass
// players).
class Target : public GOMoving {
 public:
  explicit Target(std::uint8_t cat) {
    width = height = 16;
    hotX = hotY = 8;
    hitBox = {0, 0, 16, 16};
    category = cat;
    layer = cat == 16 ? 4 : 2;
    targetable = true;
  }
  void Update() override {
    if (throttle != 0 && world)
      MoveExactBy(std::cos(heading) * topSpeed * world->step, -std::sin(heading) * topSpeed * world->step);
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (sender == this) return;
    if (id == MsgFindTarget && sender) {
      ++queries;
      sender->HandleMessage(MsgTargetHere, this, x, y, 0, 0);
      return;
    }
    if (id == MsgDamage) damage += a;
    if (id == MsgLineProbe) return;
    if (id == MsgCollision && dynamic_cast<GOProjectile*>(sender)) hitBy.insert(sender->serial);
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
  int queries = 0;
  std::int32_t damage = 0;
  std::set<std::uint32_t> hitBy;  // serials of the projectiles that hit it
};

// The rig with every object class registered.
class ObjectsRig : public Rig {
 public:
  ObjectsRig() { RegisterObjectClasses(); }
  // A world as loaded from map bytes, or from cols x rows cells of records.
  explicit ObjectsRig(const std::vector<std::uint8_t>& bytes) : ObjectsRig() { Build(bytes); }
  ObjectsRig(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records = {})
      : ObjectsRig() {
    Build(cols, rows, std::move(records));
  }

  GOPlayer* Player(int n) const { return dynamic_cast<GOPlayer*>(world->players[n]); }
  // Places an object's hot spot exactly (a mover's exact position too) and inserts it.
  void Put(GameObject* o, std::int32_t px, std::int32_t py) {
    if (auto* m = dynamic_cast<GOMoving*>(o))
      m->MoveExact(px, py);
    else
      o->MoveTo(px, py);
    world->InsertObject(o);
  }
  // A target of a category at (px, py), its own owner as a player is
  // (ownerless objects are on the map's side, which neutral turrets leave alone).
  Target* AddTarget(std::uint8_t cat, std::int32_t px, std::int32_t py) {
    auto* t = new Target(cat);
    t->MoveExact(px, py);
    world->InsertObject(t);
    t->owner = t->Handle();
    return t;
  }
  // The first object the factory makes for a type id (the others deleted), not inserted.
  GameObject* Create(std::int32_t typeId) {
    std::vector<GameObject*> made = ObjectFactory::CreateObject(*world, typeId);
    if (made.empty()) return nullptr;
    for (std::size_t i = 1; i < made.size(); ++i) delete made[i];
    return made.front();
  }
  // The object of a type id that makes exactly one, at (x, y), not inserted.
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
};

// Fixture base of the object tests: the patterned sheet (unless the suite
// asks for none), and players that read `actions` (all released unless a
// test drives them); the world goes before the action source is taken away.
class ObjectsTest : public ::testing::Test, public ObjectsRig {
 protected:
  using ObjectsRig::Run;  // not gtest's Test::Run

  explicit ObjectsTest(bool withSheet = true) {
    if (withSheet) UseSheet();
  }
  void SetUp() override {
    GOPlayer::SetActionSource([this](std::int32_t n) { return actions[static_cast<std::size_t>(n & 3)]; });
  }
  void TearDown() override {
    world.reset();
    GOPlayer::SetActionSource({});
  }
  void Drive(int n, bool forward) { actions[static_cast<std::size_t>(n)][ActForward] = forward; }

  std::array<PlayerActions, 4> actions{};
};

}  // namespace worldrig
