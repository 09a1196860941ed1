// The time bomb: ticking, blinking faster, pushing and the ring of shards.
#include "objects/timebomb.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objects/projectile.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {
// Shards start this many pixels out from the bomb's hot spot along their heading.
constexpr std::int32_t kShardDistance = 30;
constexpr std::int32_t kShortFuseMs = 100;
constexpr std::int32_t kMinBlinkMs = 80;
}  // namespace

GOTimeBomb::GOTimeBomb(Surface* sheet) : GOMoving(20, 20, 2, sheet) {
  SetFrames({SheetFrame(500, 460, 520, 480, 0), SheetFrame(500, 460, 520, 480, 1)});
  typeId = kTimeBombId;
  SetHotSpot(9, 9);
  hitBox = {2, 2, 18, 18};
  category = 8;
  collidesWith = 9;
  layer = 2;
  driveWeight = 0.1;
  MoveTo(9, 9);
}

void GOTimeBomb::Update() {
  // ownerOnIt starts true and is set again by each MsgTouch from the layer. An update that finds
  // it false latches ownerLeft for good.
  if (!ownerOnIt) ownerLeft = true;
  ownerOnIt = false;
  GOMoving::Update();
  const std::int32_t step = static_cast<std::int32_t>(world->step);
  fuseMs -= step;
  blinkMs -= step;
  if (blinkMs <= 0 && fuseMs > 0) {
    // The light blinks faster as the fuse burns down.
    blinkMs = std::max(fuseMs / 20, kMinBlinkMs);
    frame = frame == 0 ? 1 : 0;
    MarkImageDirty();
  }
  // This only shortens the fuse: one already under 100 ms keeps burning as it is.
  if (hitPoints <= 0 && fuseMs > kShortFuseMs) fuseMs = kShortFuseMs;
  if (fuseMs <= 0) Burst();
}

void GOTimeBomb::Burst() {
  dead = true;
  world->PlaySound(SfxLaser, 0);
  // This is the last pixel of the world. std::max keeps it at 0 for a world with no cells.
  const double maxX = std::max(0, world->cols * world->cellSize - 1);
  const double maxY = std::max(0, world->rows * world->cellSize - 1);
  for (std::int32_t k = 0; k < kBombShards; ++k) {
    // The shards are spaced 18 degrees apart, so 20 of them close the circle. For example, k = 5
    // gives 90 degrees, pi/2.
    const double a = k * 18 * (1.0 / 360) * 2 * kPi;
    std::vector<GameObject*> made = ObjectFactory::CreateObject(*world, kBombShardId);
    // Only the first created object is used. A kind that yields no projectile is freed and
    // skipped.
    auto* shard = made.empty() ? nullptr : dynamic_cast<GOProjectile*>(made.front());
    if (!shard) {
      for (GameObject* o : made) delete o;
      continue;
    }
    for (std::size_t i = 1; i < made.size(); ++i) delete made[i];
    shard->setHeading(a);
    // Out from the bomb, but never outside the world (a bomb at the edge).
    const double sx = x + std::trunc(kShardDistance * std::cos(a));
    // The y offset is subtracted because screen y grows downward. For k = 5, sin is 1, so the
    // shard starts 30 px straight above the bomb.
    const double sy = y - std::trunc(kShardDistance * std::sin(a));
    shard->MoveExact(std::clamp(sx, 0.0, maxX), std::clamp(sy, 0.0, maxY));
    // No owner: the shards can hit the layer too.
    shard->owner = ObjectHandle{};
    world->InsertObject(shard);
  }
}

void GOTimeBomb::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  if (sender == this || dead) return;
  switch (id) {
    case MsgTouch:
      if (IsOwnedBy(sender)) ownerOnIt = true;
      return;
    case MsgOverlapProbe:
    case MsgLineHit:
    case MsgBlocked:
    case MsgCollision:
      // Until the layer has driven off the bomb, it does not stand in his way.
      if (!ownerLeft && IsOwnedBy(sender)) return;
      break;
    case MsgGroundBlast:
    case MsgDamage: {
      // The subtraction is done in 64 bits so that extreme values of a cannot overflow. The result
      // is clamped to 0..INT32_MAX. For example, 40 hit points minus a 25 damage hit leaves 15.
      const std::int64_t left = static_cast<std::int64_t>(hitPoints) - a;
      hitPoints = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(left, 0, std::numeric_limits<std::int32_t>::max()));
      return;
    }
    default:
      break;
  }
  GOMoving::HandleMessage(id, sender, a, b, c, d);
}

void RegisterTimeBombObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      // Every other type id gets an empty list, so the factory can ask the other registered
      // creators.
      if (typeId != kTimeBombId) return {};
      return {new GOTimeBomb(world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
