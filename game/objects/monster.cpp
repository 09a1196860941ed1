// The monster: choosing a target, following a path to it, wandering and
// spitting fireballs.
#include "objects/monster.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/log.h"
#include "objects/player.h"
#include "objects/turret.h"
#include "objects/weapon.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"

namespace bv {

namespace {
constexpr double kEighth = kPi / 8;
constexpr double kQuarter = kPi / 2;

constexpr std::int32_t kFireballWeapon = 15;
constexpr std::int32_t kFireballMuzzlePx = 30;
constexpr std::int32_t kRayHalfWidth = 5;
constexpr std::int32_t kRayMask = 8;
// Bites reach a target whose squared distance is below this (about 26.9 px).
constexpr std::int32_t kBiteDistSq = 723;
constexpr std::int32_t kBiteDamage = 50;
// How far behind its centre the monster judges which cell it is in: it has
// reached a path corner once its hind part has.
constexpr double kReferenceBackPx = 10;
// A target without a path is avoided this long.
constexpr std::uint32_t kUnreachableMs = 5000;
constexpr std::int32_t kHurtSoundMs = 2000;
constexpr std::int32_t kLogIntervalMs = 1000;
constexpr std::int32_t kCarcassId = 751;
constexpr std::uint8_t kCategoryAir = 16;

std::int32_t truncDistSq(double dx, double dy) {
  const double d = dx * dx + dy * dy;
  return d >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(d);
}

// `v` reduced into [0, m) for m > 0, whatever the sign of v.
double positiveMod(double v, double m) {
  return v - std::floor(v / m) * m;
}
}  // namespace

GOMonsu::GOMonsu(World& world, Surface* sheet) : GOMoving(40, 40, 32, sheet) {
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < 32; ++n) table.push_back(SheetFrame(0, 920, 40, 960, n));
  SetFrames(table);
  typeId = kMonsuTypeId;
  SetHotSpot(19, 19);
  hitBox = {12, 12, 28, 28};
  category = 8;
  collidesWith = 9;
  hardness = 10;
  layer = 2;
  targetable = true;
  topSpeed = kWalkSpeed;
  turnRate = 0.00157079633;
  heading = kPi;
  throttle = 1;
  driveWeight = 0.2;
  slide = true;
  thinkMs = world.Random() % 1000;
  MoveExact(19, 19);
  weapons = std::make_unique<WeaponSet>();
  if (std::unique_ptr<Weapon> w = Weapon::CreateWeapon(kFireballWeapon, this)) {
    w->ammo = kUnlimitedAmmo;
    weapons->Add(std::move(w));
  }
}

GOMonsu::~GOMonsu() = default;

Weapon* GOMonsu::Fireball() const {
  return weapons ? weapons->selected : nullptr;
}

bool GOMonsu::IsUnreachable(ObjectHandle object) const {
  return std::any_of(unreachable.begin(), unreachable.end(),
                     [&](const Unreachable& u) { return u.object == object; });
}

void GOMonsu::HeadFor(const PathPoint& cell) {
  const double dx = cell.col * kCellSize - x + 10, dy = cell.row * kCellSize - y + 10;
  if (dx == 0)
    heading = dy >= 0 ? kRuleThreeHalvesPi : kPi / 2;
  else
    heading = std::atan(-dy / dx) + (dx < 0 ? kPi : 0);
}

bool GOMonsu::Think() {
  thinkMs = 1000 + world->Random() % 100;
  const std::uint32_t now = world->now;
  std::erase_if(unreachable, [now](const Unreachable& u) { return now - u.sinceMs > kUnreachableMs; });
  target = {};
  targetUnreachable = false;
  world->SendToTargetables(MsgFindTarget, this, 0, 0, 0, 0);
  GameObject* locked = world->Resolve(target);
  if (!locked) return false;
  path = world->FindPath(CellOf(x), CellOf(y), CellOf(locked->x), CellOf(locked->y), false);
  pathIndex = -1;
  if (!path) {
    topSpeed = kSlowSpeed;
    unreachable.push_back({target, now});
    return false;
  }
  topSpeed = (effects & EffectSpeed) ? kFastSpeed : kWalkSpeed;
  return true;
}

void GOMonsu::Update() {
  if (!alive || !world) return;
  const std::int32_t step = static_cast<std::int32_t>(world->step);
  hurtSoundMs = std::max(0, hurtSoundMs - step);
  biteMs = std::max(0, biteMs - step);

  // The cell of the point behind the centre.
  const std::int32_t refCol = CellOf(static_cast<std::int32_t>(x - kReferenceBackPx * std::cos(heading)));
  const std::int32_t refRow = CellOf(static_cast<std::int32_t>(y + kReferenceBackPx * std::sin(heading)));

  bool newPath = false;
  thinkMs -= step;
  if (thinkMs < 1 && free) newPath = Think();

  // Path following: the next corner once the current one is reached.
  if (path && (newPath || (pathIndex >= 0 && static_cast<std::size_t>(pathIndex) < path->size() &&
                           (*path)[static_cast<std::size_t>(pathIndex)] == PathPoint{refCol, refRow}))) {
    ++pathIndex;
    if (static_cast<std::size_t>(pathIndex) >= path->size() ||
        (*path)[static_cast<std::size_t>(pathIndex)].col < 0)
      pathIndex = -1;
    else
      HeadFor((*path)[static_cast<std::size_t>(pathIndex)]);
  }

  // Wandering without a path.
  if (!path) {
    wanderMs -= step;
    if (wanderMs < 1) {
      wanderMs = world->Random() % 5000;
      heading = (world->Random() % 64) * kTwoPi / 64;
    }
  }

  // Bending round obstacles: a heading close to an axis turns off it, so the
  // slide along the obstacle gets going.
  if (blocked) {
    const double m = positiveMod(heading, kQuarter);
    if (m < kEighth) {
      heading += kEighth - 0.05 - m;
      steered = true;
    } else if (m > kQuarter - kEighth) {
      heading += kQuarter - kEighth + 0.05 - m;
      steered = true;
    }
  } else if (steered) {
    steered = false;
    if (path && pathIndex >= 0) HeadFor((*path)[static_cast<std::size_t>(pathIndex)]);
  }

  heading = WrapAngle(heading);
  blocked = false;
  GOMoving::Update();

  if (GameObject* locked = world->Resolve(target)) Attack(*locked);

  stepMs -= step;
  if (stepMs < 0) {
    stepMs = topSpeed > 0 ? static_cast<std::int32_t>(7.5 / topSpeed) : 0;
    ++walkPhase;
  }

  world->QueryRect(MsgTouch, this, 0, 0, 0, 0);

  double e = kPi / 2 - heading;
  if (e < 0) e += kTwoPi;
  const double s = kTwoPi / 8;
  std::int32_t direction = static_cast<std::int32_t>((e + s / 2) / s);
  if (direction > 7 || direction < 0) direction = 0;
  const std::int32_t f = direction + 8 * (walkPhase % 4);
  if (f != frame) {
    frame = f;
    MarkImageDirty();
  }

  if (health < 1) Die();
  blend = 256;
}

void GOMonsu::Attack(GameObject& locked) {
  Weapon* gun = Fireball();
  if (!gun || !gun->CanFire()) return;
  const std::int32_t d2 = truncDistSq(locked.x - x, locked.y - y);
  if (minShootSq < d2 && d2 < maxShootSq) {
    double bearing = Bearing(locked.x - x, locked.y - y);
    if (TurretArcTest(heading - kEighth, heading + kEighth, bearing, false) &&
        !TraceRay(x, y, locked.x, locked.y, kRayHalfWidth, kRayMask))
      gun->Fire(x, y, bearing, kFireballMuzzlePx);
  } else if (d2 < kBiteDistSq && biteMs < 1) {
    biteMs = 1000 + world->Random() % 1000;
    locked.HandleMessage(MsgDamage, this, kBiteDamage, 0, 0, 0);
    world->PlaySound(SfxWolfHurt, 0);
  }
}

void GOMonsu::Die() {
  world->PlaySound(SfxWolfDie, 0);
  alive = false;
  visible = false;
  category = 0;
  MarkImageDirty();
  for (GameObject* carcass : ObjectFactory::CreateObject(*world, kCarcassId)) {
    carcass->MoveTo(x, y);
    world->InsertObject(carcass);
  }
}

void GOMonsu::TakeHit(std::int32_t amount) {
  if (effects & EffectShield) return;
  amount = std::max(0, amount);
  // One line per monster and second at most, and none for the zero-damage
  // blasts that burning ground sends every frame: the log is flushed line by
  // line, so a monster standing in a fire would otherwise write every frame.
  if (amount > 0 && (!logged || world->now - lastLogMs >= kLogIntervalMs)) {
    logged = true;
    lastLogMs = world->now;
    writeLog("Monsu: " + std::to_string(serial) + " Health: " + std::to_string(health) + " Parent: " +
             std::to_string(owner.serial) + " Targetable: " + std::to_string(targetable ? 1 : 0));
  }
  health = std::max(0, health - amount);
  if (hurtSoundMs == 0) {
    world->PlaySound(SfxWolfHurt, 0);
    hurtSoundMs = kHurtSoundMs;
  }
}

void GOMonsu::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                            std::int32_t c, std::int32_t d) {
  if (!alive || sender == this) return;
  switch (id) {
    case MsgTouch:
    case MsgLineProbe:
      // Monsters never block a line of fire.
      return;
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgGroundBlast:
    case MsgDamage:
      if (world) TakeHit(a);
      return;
    case MsgFindTarget:
      if (!(effects & EffectInvisible) && sender) sender->HandleMessage(MsgTargetHere, this, x, y, 0, 0);
      return;
    case MsgTargetHere: {
      if (!sender) return;
      if (sender->Handle() == owner || sender->Allegiance() == owner || sender->category == kCategoryAir)
        return;
      const bool listed = IsUnreachable(sender->Handle());
      if (listed && target) return;
      const std::int32_t d2 = truncDistSq(a - x, b - y);
      if (d2 < bestDistSq || !target || (!listed && targetUnreachable)) {
        target = sender->Handle();
        bestDistSq = d2;
        targetUnreachable = listed;
      }
      return;
    }
    case MsgCollision:
      // The mover's side of a collision (d set) is this monster's own move.
      if (d != 0) blocked = true;
      GOMoving::HandleMessage(id, sender, a, b, c, d);
      return;
    case MsgEffectOn:
      effects |= a;
      if (a == EffectSpeed) topSpeed = kFastSpeed;
      if (a == EffectInvisible && surface && surface->depth() >= 16) blend = 25;
      return;
    case MsgEffectOff:
      effects &= ~a;
      if (a == EffectSpeed) topSpeed = kWalkSpeed;
      return;
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterMonsterObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId != kMonsuTypeId) return {};
      return {new GOMonsu(world, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
