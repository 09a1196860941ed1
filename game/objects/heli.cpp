// Helicopters, their shadows and helipads: parked, spinning up, climbing,
// escorting and hunting, evading, shot down.
#include "objects/heli.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "objects/projectile.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {

// The 60 x 60 strips: body frames 0-15 (0 faces right, then clockwise), the
// rotor's 8 frames after them (strip frames 16-23).
constexpr std::int32_t kHeliStrip[4] = {0, 1280, 60, 1340};
constexpr std::int32_t kShadowStrip[4] = {0, 800, 60, 860};
constexpr std::int32_t kBodyFrames = 16, kRotorFrames = 8;
constexpr std::int32_t kHelipadStrip[4] = {0, 2940, 60, 3000};
constexpr std::int32_t kHelipadFrames = 9;

constexpr std::uint8_t kCategoryParked = 8, kCategoryAir = 16, kCategoryShadow = 4;
constexpr std::int32_t kLayerParked = 2, kLayerFlying = 4, kLayerShadow = 3;

constexpr std::int32_t kSpinUpMs = 10000;
constexpr std::int32_t kClimbMs = 3000, kCruiseAltitude = 60;
constexpr std::int32_t kRetargetMs = 2000;
constexpr std::int32_t kEvadeMs = 2000;
constexpr double kCruiseSpeed = 0.25, kSlowSpeed = 0.06, kAcceleration = 0.00005;  // px/ms, px/ms^2
// Off the nose by more than this (rad), the helicopter slows down or overflies.
constexpr double kWideAngle = 1.6;
constexpr std::int64_t kOverflyDistSq = 230000;
constexpr std::int64_t kMaxFireDistSq = 210000, kMinFireDistSq = 40000, kMinAirFireDistSq = 10000;
// The rotor loop starts at this rate and reaches the top rate at full spin.
constexpr std::uint32_t kRotorStartHz = 100;
constexpr double kRotorTopHz = 26050;

constexpr std::int32_t kAgRocket = 8, kAaRocket = 9, kHeavyMachineGun = 13;
constexpr std::int32_t kMuzzlePx = 20;
// Lead speeds (px/ms) and arming offsets (squared px) of the two attacks.
constexpr double kRocketLead = 0.5, kGunLead = 1.0;
constexpr std::int64_t kRocketArming = 40000, kGunArming = 25600;

std::vector<SheetPos> strip(const std::int32_t (&s)[4], std::int32_t first, std::int32_t count) {
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < count; ++n) table.push_back(SheetFrame(s[0], s[1], s[2], s[3], first + n));
  return table;
}

// The rotor (or rotor shadow) as its own sprite over the body.
std::unique_ptr<Sprite> makeRotor(const std::int32_t (&s)[4], Surface* sheet) {
  auto r = std::make_unique<Sprite>(60, 60, kRotorFrames, sheet);
  r->SetFrames(strip(s, kBodyFrames, kRotorFrames));
  r->SetHotSpot(29, 29);
  return r;
}

// Frame of an angle on a strip whose frames step clockwise: r = -angle in
// [0, 2pi), frame = trunc((r + s/2) / s), 0 past the last.
std::int32_t clockwiseFrame(double angle, std::int32_t steps, std::int32_t frames) {
  const double r = WrapAngle(-angle), s = kTwoPi / steps;
  const auto f = static_cast<std::int32_t>((r + s / 2) / s);
  return f > steps - 1 || f < 0 ? 0 : f % frames;
}

std::int64_t truncDistSq(double dx, double dy) {
  return static_cast<std::int64_t>(std::trunc(dy * dy + dx * dx));
}

}  // namespace

// ---- helicopter ---------------------------------------------------------------

GOHeli::GOHeli(Surface* sheet) : GOMoving(60, 60, kBodyFrames, sheet) {
  SetFrames(strip(kHeliStrip, 0, kBodyFrames));
  typeId = kHeliTypeId;
  SetHotSpot(width / 2 - 1, height / 2 - 1);
  hitBox = {15, 15, 45, 45};
  category = kCategoryParked;
  collidesWith = 0;
  hardness = 30;
  slide = true;
  layer = kLayerParked;
  targetable = true;
  flags = 0;
  rotor = makeRotor(kHeliStrip, sheet);
  for (std::int32_t type : {kAgRocket, kAaRocket, kHeavyMachineGun}) {
    if (std::unique_ptr<Weapon> w = Weapon::CreateWeapon(type, this)) {
      w->ammo = kUnlimitedAmmo;
      weapons.Add(std::move(w));
    }
  }
  frame = clockwiseFrame(course, kBodyFrames, kBodyFrames);
  // The image's top-left on the corner of the map cell it is placed in.
  MoveExact(hotX, hotY);
}

GOHeli::~GOHeli() {
  if (world && loopChannel >= 0) world->StopSoundBuffer(SfxHeliLoop, loopChannel);
}

void GOHeli::AttachShadow(GameObject& shadowObject) {
  shadow = shadowObject.Handle();
  shadowObject.owner = Handle();
}

void GOHeli::Update() {
  Animate(world->now);
  if (!alive) return;
  const auto step = static_cast<std::int32_t>(world->step);

  // 1. Evasion ends two seconds after the last hit.
  if ((flags & kEvading) && world->now - lastHitMs > static_cast<std::uint32_t>(kEvadeMs)) flags &= ~kEvading;
  // 2. The target is chosen afresh every two seconds of the helicopter's own time.
  targetAgeMs += step;
  if (targetAgeMs >= kRetargetMs) {
    target = {};
    targetAgeMs = 0;
  }
  GameObject* hunted = world->Resolve(target);
  // 3. Ask who is there; the one nearest to the owner answers last as the
  // target. Nobody: escort the owner.
  if (flags != 0 && !hunted) {
    target = {};
    targetAgeMs = 0;
    world->SendToTargetables(MsgFindTarget, this, 0, 0, 0, 0);
    if (!world->Resolve(target)) target = owner;
    hunted = world->Resolve(target);
  }
  // 4. Fly at it.
  if (hunted && (flags & kFlying)) Pursue(*hunted);

  // 5-8. The clock of the current state: spin-up, climb, speed changes.
  stateMs += step;
  if (flags & kSpinningUp) {
    rotorSpeed = stateMs * kMaxRotorSpeed * 0.0001;
    SetRotorPitch();
    if (stateMs >= kSpinUpMs) {
      rotorSpeed = kMaxRotorSpeed;
      flags = (flags & ~kSpinningUp) | kFlying | kClimbing | kAccelerating;
      category = kCategoryAir;
      layer = kLayerFlying;
      stateMs = 0;
      world->InsertObject(this);  // placed again on the air layer
    }
  }
  if (flags & kClimbing) {
    altitude = static_cast<std::int32_t>(stateMs * kCruiseAltitude / kClimbMs);
    if (stateMs >= kClimbMs) {
      altitude = kCruiseAltitude;
      flags &= ~kClimbing;
      stateMs = 0;
    }
  }
  if (flags & kAccelerating) {
    speed += step * kAcceleration;
    if (speed >= kCruiseSpeed) {
      speed = kCruiseSpeed;
      flags &= ~kAccelerating;
    }
  }
  if (flags & kDecelerating) {
    speed -= step * kAcceleration;
    if (speed <= kSlowSpeed) {
      speed = kSlowSpeed;
      flags &= ~kDecelerating;
    }
  }
  // 9. The rotor turns.
  if (flags != 0) {
    rotorAngle = WrapAngle(rotorAngle + step * rotorSpeed);
    rotorFrame = clockwiseFrame(rotorAngle, 32, kRotorFrames);
  }
  // 10. Fly.
  if (flags & kFlying) Move(course, step * speed, 0, 0);
  // 11. Body frame.
  frame = clockwiseFrame(course, kBodyFrames, kBodyFrames);
  if (flags != 0) MarkImageDirty();
  // 12. Shot down.
  if (health == 0) ShootDown();
}

void GOHeli::Pursue(GameObject& hunted) {
  const double dx = hunted.x - x, dy = hunted.y - y;
  const std::int64_t distSq = truncDistSq(dx, dy);
  double off = Bearing(dx, dy) - course;
  while (off > kPi) off -= kTwoPi;
  while (off < -kPi) off += kTwoPi;
  double turn = world->step * yawRate;
  bool mayFire = false;
  if (std::fabs(off) < turn) {
    turn = std::fabs(off);
    mayFire = hunted.Handle() != owner;
  }
  const std::int32_t right = world->cellSize * world->cols - 20, bottom = world->cellSize * world->rows - 20;
  if (flags & kEvading) {
    // Dodge: swing one way for 1.5 s, then the other.
    const double swing = world->step * yawRate * 1.5;
    course += world->now % 3000 > 1500 ? -swing : swing;
    SpeedUp();
  } else if (std::fabs(off) >= kWideAngle && distSq <= kOverflyDistSq && x >= 20 && x <= right && y >= 20 &&
             y <= bottom) {
    // Close and far off the nose: fly on over the target and turn later.
    reselect = true;
    SpeedUp();
  } else {
    if (std::fabs(off) > kWideAngle && speed > kSlowSpeed) {
      flags = (flags | kDecelerating) & ~kAccelerating;
    } else if (std::fabs(off) <= kWideAngle) {
      SpeedUp();
    }
    course += off > 0 ? turn : -turn;
  }
  course = WrapAngle(course);
  if (mayFire && distSq <= kMaxFireDistSq &&
      (distSq >= kMinFireDistSq || (distSq >= kMinAirFireDistSq && hunted.category == kCategoryAir)))
    Fire(hunted, distSq);
}

void GOHeli::SpeedUp() {
  if (speed < kCruiseSpeed) flags = (flags | kAccelerating) & ~kDecelerating;
}

void GOHeli::Fire(GameObject& hunted, std::int64_t distSq) {
  Weapon* current = weapons.selected;
  if (!current || !current->CanFire()) return;
  if (reselect) {
    attackWeapon = world->Random() % 2 == 0 ? kAgRocket : kHeavyMachineGun;
    reselect = false;
  }
  // Aircraft are met with the machine gun, ground targets with the weapon of
  // the attack; the rocket is slower, so it leads further.
  std::int32_t type = kHeavyMachineGun;
  double lead = kGunLead;
  std::int64_t arming = 0;
  if (hunted.category != kCategoryAir) {
    type = attackWeapon;
    lead = attackWeapon == kAgRocket ? kRocketLead : kGunLead;
    arming = attackWeapon == kAgRocket ? kRocketArming : kGunArming;
  }
  if (!weapons.Select(type)) return;
  Weapon* gun = weapons.selected;
  if (!gun->CanFire()) return;
  double aim = course;
  if (auto* mover = dynamic_cast<GOMoving*>(&hunted); mover && mover->throttle != 0) {
    const double s = std::sin(mover->MotionHeading() - course) * mover->topSpeed * mover->groundFactor / lead;
    // A target faster than the shot: aim as far ahead as the shot can reach.
    aim += std::asin(std::clamp(s, -1.0, 1.0));
  }
  GameObject* shot = gun->Fire(x + 1, y + 2, aim, kMuzzlePx);
  if (auto* p = dynamic_cast<GOProjectile*>(shot); p && arming > 0)
    p->armDistSq = static_cast<std::int32_t>(std::clamp<std::int64_t>(distSq - arming, 0, distSq));
}

void GOHeli::SetRotorPitch() {
  // The device refuses rates below its minimum (and 0 would mean the file's
  // own rate), which the first few frames of the spin-up would ask for.
  const auto hz = static_cast<std::uint32_t>(std::trunc(kRotorTopHz * rotorSpeed / kMaxRotorSpeed));
  world->SetSoundFrequency(SfxHeliLoop, loopChannel,
                           std::clamp(hz, kEffectMinFrequency, kEffectMaxFrequency));
}

void GOHeli::ShootDown() {
  const bool wasFlying = (flags & kFlying) != 0;
  alive = false;
  visible = false;
  category = 0;
  if (GameObject* s = world->Resolve(shadow)) s->owner = {};
  rotor.reset();
  if (loopChannel >= 0) {
    world->StopSoundBuffer(SfxHeliLoop, loopChannel);
    loopChannel = -1;
  }
  for (GameObject* made : ObjectFactory::CreateObject(*world, wasFlying ? 1107 : 1106)) {
    made->MoveTo(x, y);
    world->InsertObject(made);
  }
  flags = 0;
  MarkImageDirty();
}

void GOHeli::Claim(GameObject& player) {
  // A failed play gives -1, which is then never used.
  loopChannel = world->PlaySoundAt(SfxHeliLoop, kEffectLoop, kRotorStartHz);
  flags = kSpinningUp;
  stateMs = 0;
  owner = player.Handle();
  target = {};
}

void GOHeli::Draw(std::int32_t offsetX, std::int32_t offsetY) {
  GOMoving::Draw(offsetX, offsetY);
  if (!rotor) return;
  rotor->frame = rotorFrame;
  rotor->DrawAt(x, y, offsetX, offsetY);
}

void GOHeli::DrawScaled(std::int32_t px, std::int32_t py, std::int32_t offsetX, std::int32_t offsetY,
                        double s, Surface* targetSurface) {
  GOMoving::DrawScaled(px, py, offsetX, offsetY, s, targetSurface);
  if (!rotor) return;
  rotor->frame = rotorFrame;
  rotor->DrawScaled(px, py, offsetX, offsetY, s, targetSurface);
}

void GOHeli::SetSurface(Surface* source) {
  GOMoving::SetSurface(source);
  if (rotor) rotor->SetSurface(source);
}

void GOHeli::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                           std::int32_t c, std::int32_t d) {
  if (sender == this || !alive) return;
  switch (id) {
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgGroundBlast:
      if (!(flags & kFlying)) health = std::max(0, health - std::max(0, a));
      return;
    case MsgAirBlast:
      // An air burst reaches only what flies; a parked helicopter stands on
      // the ground with the vehicles, which air bursts never hurt.
      if (!(flags & kFlying)) return;
      [[fallthrough]];
    case MsgDamage:
      health = std::max(0, health - std::max(0, a));
      if (flags & kFlying) {
        flags |= kEvading;
        lastHitMs = world->now;
      }
      return;
    case MsgFindTarget:
      if (flags != 0 && sender) sender->HandleMessage(MsgTargetHere, this, x, y, 0, 0);
      return;
    case MsgTargetHere: {
      if (!sender) return;
      if (sender->Handle() == owner || sender->Allegiance() == owner) return;
      const GameObject* escorted = world->Resolve(owner);
      if (!escorted) return;
      const std::int64_t d2 = truncDistSq(sender->x - escorted->x, sender->y - escorted->y);
      if (!target || d2 < bestDistSq) {
        target = sender->Handle();
        bestDistSq = static_cast<std::int32_t>(std::min<std::int64_t>(d2, 2147483647));
      }
      return;
    }
    case MsgClaim:
      if (flags == 0 && sender && sender->typeId >= 500 && sender->typeId <= 503) Claim(*sender);
      break;
    default:
      break;
  }
  GOMoving::HandleMessage(id, sender, a, b, c, d);
}

// ---- shadow -------------------------------------------------------------------

GOHeliShadow::GOHeliShadow(Surface* sheet) : GOMoving(60, 60, kBodyFrames, sheet) {
  SetFrames(strip(kShadowStrip, 0, kBodyFrames));
  typeId = kHeliShadowTypeId;
  SetHotSpot(width / 2 - 1, height / 2 - 1);
  hitBox = {15, 15, 45, 45};
  category = kCategoryShadow;
  collidesWith = 0;
  hardness = 30;
  slide = true;
  layer = kLayerShadow;
  rotor = makeRotor(kShadowStrip, sheet);
  MoveExact(hotX, hotY);
}

void GOHeliShadow::Update() {
  auto* heli = dynamic_cast<GOHeli*>(world->Resolve(owner));
  if (!heli) {
    dead = true;
    return;
  }
  frame = heli->frame;
  if (rotor) rotor->frame = heli->RotorFrame();
  offset = heli->altitude;
  MoveExact(heli->x, heli->y + offset);
  if (heli->flags != 0) MarkImageDirty();
}

void GOHeliShadow::Draw(std::int32_t offsetX, std::int32_t offsetY) {
  if (offset == 0) return;
  GOMoving::Draw(offsetX, offsetY);
  if (rotor) rotor->DrawAt(x, y, offsetX, offsetY);
}

void GOHeliShadow::DrawScaled(std::int32_t px, std::int32_t py, std::int32_t offsetX, std::int32_t offsetY,
                              double s, Surface* targetSurface) {
  if (offset == 0) return;
  GOMoving::DrawScaled(px, py, offsetX, offsetY, s, targetSurface);
  if (rotor) rotor->DrawScaled(px, py, offsetX, offsetY, s, targetSurface);
}

void GOHeliShadow::SetSurface(Surface* source) {
  GOMoving::SetSurface(source);
  if (rotor) rotor->SetSurface(source);
}

void GOHeliShadow::HandleMessage(std::int32_t, GameObject*, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t) {}

// ---- helipad ------------------------------------------------------------------

GOHelipad::GOHelipad(World& world, Surface* sheet) : GameObject(60, 60, kHelipadFrames, sheet) {
  SetFrames(strip(kHelipadStrip, 0, kHelipadFrames));
  typeId = kHelipadTypeId;
  SetHotSpot(29, 29);
  hitBox = {10, 10, 50, 50};
  category = 4;
  collidesWith = 8;
  layer = 1;
  phase = world.Random() % 5000;
  MoveTo(hotX, hotY);
}

void GOHelipad::Update() {
  const std::int32_t f = static_cast<std::int32_t>(((phase + world->now) / 100) % 27);
  const std::int32_t shown = f > kHelipadFrames - 1 ? 0 : f;
  if (shown == frame) return;
  frame = shown;
  MarkImageDirty();
}

// ---- factory ------------------------------------------------------------------

void RegisterHeliObjects() {
  static const bool registered = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      try {
        if (typeId == kHeliShadowTypeId) return {new GOHeliShadow(world.Sheet())};
        if (typeId == kHelipadTypeId) return {new GOHelipad(world, world.Sheet())};
        if (typeId != kHeliTypeId) return {};
        // Helicopter, its shadow, the neutral flag that hands it over and its pad.
        auto* heli = new GOHeli(world.Sheet());
        auto* heliShadow = new GOHeliShadow(world.Sheet());
        world.Adopt(heli);
        world.Adopt(heliShadow);
        heli->AttachShadow(*heliShadow);
        std::vector<GameObject*> chain = {heli, heliShadow};
        for (GameObject* flag : ObjectFactory::CreateObject(world, 870)) {
          flag->MoveTo(0, 20);
          chain.push_back(flag);
        }
        chain.push_back(new GOHelipad(world, world.Sheet()));
        return chain;
      } catch (const std::bad_alloc&) {
      }
      return {};
    });
    return true;
  }();
  (void)registered;
}

}  // namespace bv
