// Turrets: target choice inside the arc, turning, firing and the gunships'
// small guns.
#include "objects/turret.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/projectile.h"
#include "objects/weapon.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/terrain.h"
#include "world/world.h"

namespace bv {

namespace {

// The weapons every turret carries, each with unlimited ammunition: Cannon,
// Plasma Gun, TMachine Gun, G/A TRocket.
constexpr std::int32_t kTurretWeapons[4] = {1, 6, 14, 16};

// Machine-gun towers drop every target closer than this (squared pixels).
constexpr std::int32_t kTowerMinDistSq = 3200;
// Their bullets fly on the air layer over the tower's own base and drop to
// the ground layer 40 pixels out.
constexpr std::int32_t kTowerBulletArmDistSq = 1600;
// Towers check the line of fire from this far out along the barrel.
constexpr std::int32_t kTowerRayStartPx = 70;
// Every kind checks a new target's line from this far out along the barrel.
constexpr std::int32_t kTargetRayStartPx = 30;
constexpr std::int32_t kRayHalfWidth = 3;
constexpr std::int32_t kRetargetMs = 500;
// Rocket turrets lead with this factor in place of 1 / shot speed.
constexpr double kRocketLeadFactor = 3.3333333333333335;
constexpr std::uint8_t kCategoryAir = 16;

std::int32_t truncDistSq(double dx, double dy) {
  const double d = dy * dy + dx * dx;
  return d >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(d);
}

// Wreck pieces and flames are created and placed the same way.
GameObject* createAt(World& world, std::int32_t typeId, std::int32_t px, std::int32_t py, std::int32_t hotX,
                     std::int32_t hotY) {
  GameObject* first = nullptr;
  for (GameObject* made : ObjectFactory::CreateObject(world, typeId)) {
    if (hotX >= 0) made->SetHotSpot(hotX, hotY);
    made->MoveTo(px, py);
    world.InsertObject(made);
    if (!first) first = made;
  }
  return first;
}
}  // namespace

const TurretKind* FindTurretKind(std::int32_t typeId) {
  for (const TurretKind& k : kTurretKinds)
    if (k.typeId == typeId) return &k;
  return nullptr;
}

bool TurretArcTest(double start, double end, double& angle, bool clamp) {
  const double s = WrapAngle(start), e = WrapAngle(end), h = angle;
  const bool wraps = e <= s;
  const bool inside = wraps ? (h <= e || h >= s) : (s <= h && h <= e);
  if (inside) return true;
  if (clamp) {
    if (wraps)
      angle = h < (s + e) / 2 ? e : s;
    else if (h > s)
      angle = s + (kTwoPi - h) > h - e ? e : s;
    else
      angle = h + (kTwoPi - e) <= s - h ? e : s;
  }
  return false;
}

GOTurret::GOTurret(World& world, const TurretKind& k, Surface* sheet)
    : GOMoving(k.x2 - k.x1, k.y2 - k.y1, k.frames, sheet), kind(k) {
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < k.frames; ++n) table.push_back(SheetFrame(k.x1, k.y1, k.x2, k.y2, n));
  SetFrames(table);
  typeId = k.typeId;
  SetHotSpot(k.hotX, k.hotY);
  hitBox = k.hit;
  category = k.category;
  collidesWith = 8;
  hardness = k.hardness;
  layer = 2;
  visible = k.visible;
  targetable = true;
  traverseRate = k.traverseRadPerMs;
  range = k.rangePx;
  bestDistSq = range * range;
  health = k.health;
  facing = (world.Random() % 64) * kTwoPi / 64;
  retargetMs = world.Random() % 1000;
  // The hot spot at its offset inside the cell: the image's top-left is the
  // cell's corner, as with the players' tanks.
  MoveExact(k.hotX, k.hotY);
  weapons = std::make_unique<WeaponSet>();
  for (std::int32_t type : kTurretWeapons) {
    std::unique_ptr<Weapon> w = Weapon::CreateWeapon(type, this);
    if (!w) continue;
    w->ammo = kUnlimitedAmmo;
    weapons->Add(std::move(w));
  }
  weapons->Select(k.weaponType);
  UpdateFrame();
}

GOTurret::~GOTurret() = default;

Weapon* GOTurret::WeaponInUse() const {
  return weapons ? weapons->selected : nullptr;
}

void GOTurret::SetFacing(double angle) {
  facing = WrapAngle(angle);
}

void GOTurret::SetArc(double minAngle, double maxAngle) {
  arcMin = WrapAngle(minAngle);
  arcMax = WrapAngle(maxAngle);
  double f = facing;
  TurretArcTest(arcMin, arcMax, f, true);
  facing = WrapAngle(f);
}

void GOTurret::Update() {
  Animate(world->now);
  if (owner != Handle()) {
    retargetMs -= static_cast<std::int32_t>(world->step);
    if (retargetMs < 0) {
      QueryTargets();
    } else if (GameObject* locked = world->Resolve(target)) {
      Engage(*locked);
    } else {
      target = {};
    }
  }
  if (health == 0) Destroy();
  UpdateFrame();
}

void GOTurret::QueryTargets() {
  retargetMs = kRetargetMs;
  candidate = {};
  target = {};
  bestDistSq = truncDistSq(range, 0);
  if (kind.typeId == 702)
    world->SendToPlayers(MsgFindTarget, this, 0, 0, 0, 0);
  else
    world->SendToTargetables(MsgFindTarget, this, 0, 0, 0, 0);
  if (!target) target = candidate;
}

void GOTurret::Engage(GameObject& locked) {
  const std::int32_t d2 = truncDistSq(locked.x - x, locked.y - y);
  if (d2 > truncDistSq(range, 0) || (kind.typeId == 703 && d2 < kTowerMinDistSq)) {
    target = {};
    return;
  }
  // Aim at the target, leading it when it drives.
  aimed = false;
  double want = Bearing(locked.x - x, locked.y - y);
  if (auto* mover = dynamic_cast<GOMoving*>(&locked); mover && mover->throttle != 0) {
    const double beta = mover->MotionHeading() - want;
    const double v = mover->topSpeed * mover->groundFactor;
    double s;
    if (kind.typeId == 704) {
      s = std::sin(beta) * v * kRocketLeadFactor;
    } else {
      const Weapon* w = WeaponInUse();
      s = (w && w->shotSpeed > 0) ? std::sin(beta) * v / w->shotSpeed : 0.0;
    }
    // A target faster than the shot cannot be met: aim as far ahead as the
    // shot can reach instead of at an undefined angle.
    want += std::asin(std::clamp(s, -1.0, 1.0));
  }
  want = WrapAngle(want);
  // Turn towards it at the traverse rate, inside the arc.
  const bool inArc = TurretArcTest(arcMin, arcMax, want, true);
  wanted_ = want;
  double f = want - facing;
  if (f > kRulePi) f -= kTwoPi;
  if (f < -kRulePi) f += kTwoPi;
  double turn = static_cast<double>(world->step) * traverseRate;
  if (std::fabs(f) < turn) {
    turn = std::fabs(f);
    if (inArc) aimed = true;
  }
  const double lo = WrapAngle(arcMin), hi = WrapAngle(arcMax);
  if (inArc && lo == hi) {
    facing += f > 0 ? turn : -turn;
  } else if (inArc) {
    if (f > 0) {
      double end = hi;
      facing += TurretArcTest(facing, want, end, false) ? -turn : turn;
    } else {
      double start = lo;
      facing += TurretArcTest(want, facing, start, false) ? turn : -turn;
    }
  } else {
    facing += want == hi ? turn : -turn;
  }
  facing = WrapAngle(facing);
  if (aimed) Fire(locked);
}

void GOTurret::Fire(GameObject& locked) {
  Weapon* gun = WeaponInUse();
  if (!gun || !gun->CanFire()) return;
  const double c = std::cos(facing), s = std::sin(facing);
  switch (kind.typeId) {
    case 703: {
      const std::int32_t rx = x + static_cast<std::int32_t>(kTowerRayStartPx * c);
      const std::int32_t ry = y - static_cast<std::int32_t>(kTowerRayStartPx * s);
      if (TraceRay(rx, ry, locked.x, locked.y, kRayHalfWidth, collidesWith)) return;
      if (auto* bullet = dynamic_cast<GOProjectile*>(gun->Fire(x, y, facing, kind.muzzlePx)))
        bullet->armDistSq = kTowerBulletArmDistSq;
      return;
    }
    case 704: {
      // Rockets need no clear line (they fly over walls); they scatter by up
      // to 0.314 rad either side of the barrel.
      const double spread = (world->Random() % 100 - 50) * kRulePi * 0.002;
      gun->Fire(x, y, facing + spread, kind.muzzlePx);
      return;
    }
    default: {
      const std::int32_t d = kind.muzzlePx;
      const std::int32_t rx = x + static_cast<std::int32_t>(d * c), ry = y - static_cast<std::int32_t>(d * s);
      if (TraceRay(rx, ry, locked.x, locked.y, kRayHalfWidth, collidesWith)) return;
      gun->Fire(x, y, facing, d);
      return;
    }
  }
}

void GOTurret::Destroy() {
  dead = true;
  World& w = *world;
  if (kind.typeId == 703) {
    createAt(w, 1110, x, y + 20, 25, 70);
    return;
  }
  createAt(w, 1106, x, y, -1, -1);
  createAt(w, 1110, x, y + 8, 25, 50);
  if (kind.wreckId && !carried) createAt(w, kind.wreckId, x, y + 10, -1, -1);
}

void GOTurret::UpdateFrame() {
  double e = kRulePi / 2 - facing;
  if (e < 0) e += kTwoPi;
  const double s = kTwoPi / frameCount;
  std::int32_t f = static_cast<std::int32_t>((e + s / 2) / s);
  if (f > frameCount - 1 || f < 0) f = 0;
  if (f == frame) return;
  frame = f;
  MarkImageDirty();
}

bool GOTurret::FromOwnBase(const GameObject* sender) const {
  if (!hasBase_ || !sender || sender->unique || !world) return false;
  if (sender->typeId != kind.baseId && sender->typeId != kind.baseId + 1) return false;
  return world->curX == x + baseDx_ && world->curY == y + baseDy_;
}

void GOTurret::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                             std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgTargetHere: {
      if (!sender) return;
      if (sender->Handle() == owner || sender->Allegiance() == owner) return;
      const bool air = sender->category == kCategoryAir;
      if ((kind.typeId == 704) != air) return;
      const std::int32_t d2 = truncDistSq(a - x, b - y);
      if (d2 >= bestDistSq && target) return;
      const double bearing = Bearing(a - x, b - y);
      bool clear = true;
      if (kind.typeId != 704) {
        const std::int32_t rx = x + static_cast<std::int32_t>(kTargetRayStartPx * std::cos(facing));
        const std::int32_t ry = y - static_cast<std::int32_t>(kTargetRayStartPx * std::sin(facing));
        clear = !TraceRay(rx, ry, a, b, kRayHalfWidth, collidesWith);
      }
      double h = bearing;
      if (clear && TurretArcTest(arcMin, arcMax, h, false)) {
        target = sender->Handle();
        bestDistSq = d2;
      } else if (!target && d2 < bestDistSq) {
        candidate = sender->Handle();
        bestDistSq = d2;
      }
      return;
    }
    case MsgLineHit:
      // The tower's own base stands under its barrel and never blocks it.
      if (FromOwnBase(sender)) return;
      probeClear = false;
      return;
    case MsgGroundBlast:
    case MsgDamage:
      health = std::max(0, health - std::max(0, a));
      return;
    case MsgAirBlast:
      return;
    case MsgCellChanged: {
      if (hitBox.right == 0 || hitBox.bottom == 0) return;
      const HitBox box = BoxAt(x, y);
      for (std::int32_t r = CellOf(box.top); r <= CellOf(box.bottom - 1); ++r)
        for (std::int32_t col = CellOf(box.left); col <= CellOf(box.right - 1); ++col)
          world->SetCost(col, r, kImpassable, false);
      return;
    }
    case MsgClaim:
      owner = sender ? sender->Handle() : Handle();
      target = {};
      candidate = {};
      return;
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterTurretObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      const TurretKind* k = FindTurretKind(typeId);
      if (!k) return {};
      auto* turret = new GOTurret(world, *k, world.Sheet());
      if (!k->baseId) return {turret};
      std::vector<GameObject*> made = ObjectFactory::CreateObject(world, k->baseId);
      if (made.empty()) return {turret};
      // The base is one shared terrain piece for every turret of the map, so
      // it keeps no owner; the tower knows where its own placement stands.
      GameObject* base = made.front();
      if (k->typeId == 703) turret->SetBaseOffset(base->x - turret->x, base->y - turret->y);
      return {turret, base};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
