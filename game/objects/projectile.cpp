// Projectiles: flight profiles, bouncing, homing and the impact of every shot.
#include "objects/projectile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "objects/explosion.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {

// The angle constants the projectile rules are written with.

// Impact ids of the explosions (created through the factory by id).
constexpr std::int32_t kGroundBlast = 1101, kAirBlast = 1108;
// "Ground or air by the layer at impact" in the impact table.
constexpr std::int32_t kByLayer = -1;

constexpr std::int32_t kRocketGroundToAir = 1203, kRocketAirToGround = 1204, kHeavyBullet = 1206,
                       kBullet = 1207;

// Bouncing and bullets end everything older than this at the next contact.
constexpr std::int32_t kBounceAgeLimitMs = 5000;
// Homing: inside this squared distance an air rocket drops to the ground
// layer, and inside the second one it stops steering.
constexpr std::int64_t kHomingDropDistSq = 1600, kHomingStopDistSq = 1000;

struct Kind {
  std::int32_t left, top, right, bottom;  // first frame on the sheet
  HitBox box;
  std::int32_t hotX, hotY;
  std::int32_t totalFrames, animFrames, msPerAnimFrame;
  double startSpeed, maxSpeed, acceleration;  // px/ms, px/ms/ms
  bool airStart;
  std::int32_t impact;  // explosion id, kByLayer, or 0 (bullets damage directly)
  bool glows;           // drawn with the brightness blend on 16-bit and deeper displays
  std::int32_t Directions() const { return totalFrames / animFrames; }
};

constexpr Kind kKinds[10] = {
    // Shell
    {262, 1402, 268, 1415, {0, 0, 6, 6}, 2, 2, 1, 1, 1, 0.7, 0.7, 0, false, kByLayer, false},
    // PlasmaBolt
    {0, 1740, 20, 1760, {7, 7, 13, 13}, 9, 9, 32, 1, 1, 0.9, 0.9, 0, false, 1103, true},
    // PlasmaBolt2
    {0, 2380, 20, 2400, {7, 7, 13, 13}, 9, 9, 32, 1, 1, 0.9, 0.9, 0, false, 1105, true},
    // RocketGroundToAir
    {0, 740, 20, 760, {5, 5, 15, 15}, 9, 9, 96, 3, 50, 0.1, 0.8, 0.0007, false, kByLayer, false},
    // RocketAirToGround
    {0, 740, 20, 760, {5, 5, 15, 15}, 9, 9, 96, 3, 50, 0.1, 0.8, 0.0007, true, kByLayer, false},
    // RocketAirToAir
    {0, 740, 20, 760, {5, 5, 15, 15}, 9, 9, 96, 3, 50, 0.1, 0.8, 0.0007, true, kByLayer, false},
    // HeavyBullet
    {0, 720, 20, 740, {4, 4, 16, 16}, 9, 9, 32, 1, 1, 1.0, 1.0, 0, false, 0, false},
    // Bullet
    {647, 727, 653, 733, {0, 0, 6, 6}, 2, 2, 1, 1, 1, 1.0, 1.0, 0, false, 0, false},
    // Fireball
    {0, 2800, 20, 2820, {5, 5, 15, 15}, 9, 9, 96, 3, 50, 0.5, 0.5, 0, false, 1109, true},
    // BombShard
    {0, 1740, 20, 1760, {7, 7, 13, 13}, 9, 9, 32, 1, 1, 0.9, 0.9, 0, false, 1104, true},
};

const Kind& KindOf(std::int32_t typeId) {
  return kKinds[std::clamp(typeId, kFirstProjectileId, kLastProjectileId) - kFirstProjectileId];
}

bool IsBullet(std::int32_t typeId) {
  return typeId == kHeavyBullet || typeId == kBullet;
}

std::vector<SheetPos> FrameTable(const Kind& k) {
  std::vector<SheetPos> table;
  table.reserve(static_cast<std::size_t>(k.totalFrames));
  for (std::int32_t n = 0; n < k.totalFrames; ++n)
    table.push_back(SheetFrame(k.left, k.top, k.right, k.bottom, n));
  return table;
}

ObjectHandle HandleOf(const GameObject* object) {
  return object ? object->Handle() : ObjectHandle{};
}

}  // namespace

GOProjectile::GOProjectile(std::int32_t kindId, Surface* sheet)
    : GOMoving(KindOf(kindId).right - KindOf(kindId).left, KindOf(kindId).bottom - KindOf(kindId).top,
               KindOf(kindId).totalFrames, sheet) {
  const Kind& k = KindOf(kindId);
  typeId = std::clamp(kindId, kFirstProjectileId, kLastProjectileId);
  SetFrames(FrameTable(k));
  topSpeed = k.startSpeed;
  SetAirLayer(k.airStart);
  heading = 0;
  hardness = 30;
  SetHotSpot(k.hotX, k.hotY);
  hitBox = k.box;
  slide = false;
  if (k.glows && (!sheet || sheet->depth() >= 16)) blend = 255;
}

GOProjectile::~GOProjectile() = default;

void GOProjectile::SetAirLayer(bool air) {
  category = air ? 16 : 8;
  collidesWith = category;
  layer = air ? 4 : 2;
}

bool GOProjectile::OnAirLayer() const {
  return category == 16;
}

void GOProjectile::setHeading(double angle) {
  heading = WrapAngle(angle);
  const std::int32_t n = KindOf(typeId).Directions();
  const double s = kRuleTwoPi / n;
  double e = kRuleHalfPi - heading;
  if (e < 0) e += kRuleTwoPi;
  std::int32_t f = static_cast<std::int32_t>((e + s / 2) / s);
  if (f > n - 1 || f < 0) f = 0;
  directionFrame = f;
  frame = f;
}

void GOProjectile::Update() {
  const Kind& k = KindOf(typeId);
  Animate(world->now);

  const auto step = static_cast<std::int32_t>(world->step);
  // A teleport caught the shot during the last move. The shot lands wherever
  // the pad puts it (it ends on whatever it finds there), and is not caught
  // again for a while, so it cannot bounce from pad to pad every frame.
  teleportCooldown = std::max(0, teleportCooldown - step);
  if (TakeTeleportJump(false)) teleportCooldown = kTeleportCooldownMs;

  if (ageMs == 0) {
    launchX = x;
    launchY = y;
  }
  ageMs += step;

  if (done) {
    dead = true;
    std::int32_t impact = k.impact;
    if (impact == kByLayer) impact = category == 8 ? kGroundBlast : kAirBlast;
    if (impact == 0) return;
    for (GameObject* blast : ObjectFactory::CreateObject(*world, impact)) {
      // A strike rocket nobody fired (time running out) hits twice as hard.
      if (homingTarget && !owner && impact == kGroundBlast)
        if (auto* explosion = dynamic_cast<GOExplosion*>(blast)) explosion->damageScale = 2.0;
      blast->MoveTo(x, y);
      world->InsertObject(blast);
    }
    return;
  }

  if (armTimeMs != 0 && ageMs >= armTimeMs) {
    armTimeMs = 0;
    if (typeId == kRocketGroundToAir) SetAirLayer(true);
  }

  if (armDistSq != 0) {
    const std::int64_t dx = x - launchX, dy = y - launchY;
    if (dx * dx + dy * dy >= armDistSq) {
      armDistSq = 0;
      if (typeId == kRocketGroundToAir)
        SetAirLayer(true);
      else if (typeId == kRocketAirToGround || IsBullet(typeId))
        SetAirLayer(false);
    }
  }

  topSpeed = std::min(topSpeed + step * k.acceleration, k.maxSpeed);

  if (homing) {
    if (GameObject* target = world->Resolve(homingTarget)) {
      const std::int64_t dx = target->x - x, dy = target->y - y;
      const std::int64_t distSq = dx * dx + dy * dy;
      if (distSq < kHomingDropDistSq && OnAirLayer()) SetAirLayer(false);
      if (distSq <= kHomingStopDistSq)
        homing = false;
      else
        setHeading(Bearing(static_cast<double>(dx), static_cast<double>(dy)));
    }
  }

  Move(heading, step * topSpeed, 0, 0);

  const std::int32_t anim = static_cast<std::int32_t>(
      (world->now / static_cast<std::uint32_t>(k.msPerAnimFrame)) % static_cast<std::uint32_t>(k.animFrames));
  frame = anim * k.Directions() + directionFrame;
}

void GOProjectile::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                                 std::int32_t c, std::int32_t d) {
  if (sender == this || dead) return;
  // The launcher cannot be hit (nor block) before the first bounce.
  const bool fromOwner = HandleOf(sender) == owner && !hasBounced;
  switch (id) {
    case MsgOverlapProbe:
      if (IsBullet(typeId)) return;  // bullets never block a mover
      GOMoving::HandleMessage(id, sender, a, b, c, d);
      return;
    case MsgCollision: {
      if (fromOwner) return;
      hitObject = HandleOf(sender);
      probeClear = false;
      blockedX = a != 0;
      blockedY = b != 0;
      blockedBoth = c != 0;
      if (IsBullet(typeId) && !done && sender && world) {
        const std::int32_t damage = typeId == kHeavyBullet && OnAirLayer() ? 20 : 10;
        sender->HandleMessage(MsgDamage, this, damage, 0, 0, 0);
        if (sender->hardness >= 20) {
          static constexpr SfxId kTsings[3] = {SfxTsing1, SfxTsing2, SfxTsing3};
          world->PlaySound(kTsings[world->Random() % 3], 0);
        } else {
          world->PlaySound(SfxBounce2, 0);
        }
      }
      if (bouncesLeft < 0 || ageMs > kBounceAgeLimitMs) done = true;
      return;
    }
    case MsgBlocked: {
      if (fromOwner) return;
      GameObject* hit = world ? world->Resolve(hitObject) : nullptr;
      if (bouncesLeft <= 0 || (hit && hit->targetable) || ageMs > kBounceAgeLimitMs) {
        done = true;
        return;
      }
      double angle;
      if ((blockedX && blockedY) || blockedBoth)
        angle = heading + kRulePi;
      else if (blockedX)
        angle = kRulePi - heading;
      else
        angle = -heading;
      --bouncesLeft;
      hasBounced = true;
      setHeading(angle);
      if (world) world->PlaySound(hit && hit->hardness >= 20 ? SfxMetal : SfxBounce, 0);
      // Bouncing again on the next frame without having moved: wedged, end it.
      const std::int32_t frameNo = world ? world->frameNo : 0;
      if (frameNo == lastBounceFrame + 1 && x == prevX && y == prevY)
        done = true;
      else
        lastBounceFrame = frameNo;
      return;
    }
    case MsgOutOfWorld:
      hitObject = ObjectHandle{};
      probeClear = false;
      dead = true;
      return;
    case MsgLineProbe:
      return;
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

GOProjectile* LaunchProjectile(World& world, std::int32_t typeId, double x, double y, double angle,
                               std::int32_t muzzle, ObjectHandle owner) {
  std::vector<GameObject*> made = ObjectFactory::CreateObject(world, typeId);
  GOProjectile* shot = made.empty() ? nullptr : dynamic_cast<GOProjectile*>(made.front());
  if (!shot) {
    for (GameObject* o : made) delete o;
    return nullptr;
  }
  for (std::size_t i = 1; i < made.size(); ++i) delete made[i];
  shot->setHeading(angle);
  const double mx = std::trunc(x + muzzle * std::cos(angle)), my = std::trunc(y - muzzle * std::sin(angle));
  const double maxX = std::max(0, world.cellSize * world.cols - 1),
               maxY = std::max(0, world.cellSize * world.rows - 1);
  shot->MoveExact(std::clamp(mx, 0.0, maxX), std::clamp(my, 0.0, maxY));
  shot->owner = owner;
  return shot;
}

void RegisterProjectileObjects() {
  static const bool registered = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < kFirstProjectileId || typeId > kLastProjectileId) return {};
      try {
        return {new GOProjectile(typeId, world.Sheet())};
      } catch (const std::bad_alloc&) {
        return {};
      }
    });
    return true;
  }();
  (void)registered;
}

}  // namespace bv
