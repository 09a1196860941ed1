// Helpers of the helicopter and gunship tests: a world on a manual clock with
// a fixed random sequence and a sound log, stepped in 20 ms frames, and a
// target that answers target queries like a player and can drive straight.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../world/world_fixture.h"
#include "objects/player.h"
#include "objects/registry.h"
#include "world/world.h"

using namespace bv;

namespace aircrafttest {

constexpr std::uint32_t kFrameMs = 20;

// A targetable 16 x 16 object serving itself (as a player does) that answers
// MsgFindTarget with its position, counts the queries of each sender, and
// drives along `heading` at `topSpeed` while its throttle is on.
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
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
  int queries = 0;
  std::int32_t damage = 0;
};

class AircraftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterObjectClasses(); }
  void SetUp() override {
    sheet = worldtest::patternSheet();
    env.sheet = sheet.get();
    GOPlayer::SetActionSource([](std::int32_t) { return PlayerActions{}; });
  }
  void TearDown() override {
    world.reset();
    GOPlayer::SetActionSource({});
  }

  void Load(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records) {
    world.reset();
    WorldServices s = env.services();
    s.sound = &sound;
    const std::vector<std::uint8_t> bytes = worldtest::mapBytes(cols, rows, std::move(records));
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", s,
                                    std::array<bool, 4>{true, true, true, true});
    world->Update();  // the zero step that settles every object before the first frame
  }
  // Runs frames of 20 ms, calling `eachFrame` after each.
  void Run(std::uint32_t ms, const std::function<void()>& eachFrame = {}) {
    for (std::uint32_t t = 0; t < ms; t += kFrameMs) {
      env.nowMs += kFrameMs;
      world->Update();
      if (eachFrame) eachFrame();
    }
  }
  // Every live object of a class (both lists), in list order.
  template <typename T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (GameObject* list : {world->objects, world->targetables})
      for (GameObject* o = list; o; o = o->next)
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  std::vector<GameObject*> OfType(std::int32_t typeId) const {
    std::vector<GameObject*> out;
    for (GameObject* list : {world->objects, world->targetables})
      for (GameObject* o = list; o; o = o->next)
        if (o->typeId == typeId && !o->dead) out.push_back(o);
    return out;
  }
  GOPlayer* Player(int n) { return dynamic_cast<GOPlayer*>(world->players[n]); }
  // Places a player exactly (its hot spot).
  void Put(GameObject* p, std::int32_t px, std::int32_t py) {
    if (auto* m = dynamic_cast<GOMoving*>(p))
      m->MoveExact(px, py);
    else
      p->MoveTo(px, py);
    world->InsertObject(p);
  }
  Target* AddTarget(std::uint8_t cat, std::int32_t px, std::int32_t py) {
    auto* t = new Target(cat);
    t->MoveExact(px, py);
    world->InsertObject(t);
    t->owner = t->Handle();
    return t;
  }

  worldtest::Env env;
  worldtest::SoundLog sound;
  std::unique_ptr<Surface> sheet;
  std::unique_ptr<World> world;
};

}  // namespace aircrafttest
