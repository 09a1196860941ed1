// The fireball source: its five-second star of fireballs, released only where
// the starting cell is open.
#include "objects/fbsource.h"

#include <cmath>

#include "objects/projectile.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {
// Sprays a star of eight fireballs from a fixed trap on a countdown. Update subtracts the world
// step from spawnMs; at zero or below it resets the countdown to kVolleyMs and calls Volley.
// Volley asks the factory for type 1208 at each 45-degree heading and places each projectile
// kStartPx out from the source. Only projectiles landing inside the map on a cell of cost 9999 or
// less are inserted. The fireball sound plays once per volley, for the first one inserted.
constexpr std::int32_t kFireballId = 1208;
}  // namespace

GOFBSource::GOFBSource(World& world, Surface* sheet) : GameObject(760, 445, 780, 480, sheet) {
  typeId = kFBSourceTypeId;
  SetHotSpot(10, 25);
  hitBox = {2, 17, 18, 33};
  category = 8;
  collidesWith = 9;
  hardness = 30;
  layer = 2;
  MoveTo(10, 10);
  // The first volley comes 0 to 4999 ms in, so sources on one map fire out of step.
  spawnMs = world.Random() % kVolleyMs;
}

GOFBSource::~GOFBSource() = default;

void GOFBSource::Update() {
  if (!world) return;
  Animate(world->now);
  spawnMs -= static_cast<std::int32_t>(world->step);
  if (spawnMs <= 0) {
    spawnMs = kVolleyMs;
    Volley();
  }
}

void GOFBSource::Volley() {
  World& w = *world;
  const std::int32_t mapW = w.cols * w.cellSize, mapH = w.rows * w.cellSize;
  bool sounded = false;
  for (std::int32_t degrees = 0; degrees < 360; degrees += 45) {
    // Degrees to radians. Because py below subtracts the sine, 90 degrees points up the screen: a
    // source at (100, 100) starts that ball at (100, 80).
    const double a = degrees * (1.0 / 360) * kTwoPi;
    for (GameObject* made : ObjectFactory::CreateObject(w, kFireballId)) {
      auto* ball = dynamic_cast<GOProjectile*>(made);
      // Anything the factory makes that is not a projectile is deleted here, because nothing else
      // would own it.
      if (!ball) {
        delete made;
        continue;
      }
      ball->setHeading(a);
      const std::int32_t px = static_cast<std::int32_t>(x + kStartPx * std::cos(a));
      const std::int32_t py = static_cast<std::int32_t>(y - kStartPx * std::sin(a));
      // Never inserted, so the world never owned it.
      if (px < 0 || py < 0 || px >= mapW || py >= mapH || w.GetCost(px / kCellSize, py / kCellSize) > 9999) {
        delete ball;
        continue;
      }
      ball->MoveExact(px, py);
      // The fireball is given an empty owner handle.
      ball->owner = {};
      w.InsertObject(ball);
      if (!sounded) {
        w.PlaySound(SfxFireball, 0);
        sounded = true;
      }
    }
  }
}

void GOFBSource::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  if (sender == this || dead) return;
  switch (id) {
    case MsgCellChanged:
      // A cell rebuild lowers costs, so the source sets its own cell back to impassable.
      world->SetCost(CellOf(x), CellOf(y), kImpassable, false);
      return;
    case MsgGroundBlast:
    case MsgAirBlast:
    case MsgDamage:
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterFBSourceObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId != kFBSourceTypeId) return {};
      return {new GOFBSource(world, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
