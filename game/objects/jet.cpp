// The air-strike jet and its shadow: the crossing, the drift towards the
// target and the rockets.
#include "objects/jet.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "objects/projectile.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {

constexpr std::int32_t kRocketWeapon = 8;  // A/G Rocket
constexpr std::int32_t kRocketReloadMs = 400;
constexpr double kRocketSpeed = 0.4;            // px/ms at launch
constexpr std::int32_t kRocketSideOffset = 17;  // px above or below the centre
// Fires only at a target between 200 and 800 px ahead.
constexpr std::int64_t kMinFireDistSq = 40000, kMaxFireDistSq = 640000;
// The fly-by sound starts when the target is within 1000 px.
constexpr std::int64_t kSoundDistSq = 1000000;
// Vertical drift: starts when the target's row is more than 80 px off, stops
// inside 20 px, at 0.2 px/ms.
constexpr std::int32_t kDriftStartPx = 80, kDriftStopPx = 20;
constexpr double kDriftSpeed = 0.2;
// The jet dies this close to the left or right edge of the map.
constexpr std::int32_t kEdgeMarginPx = 40;

// The 60 x 40 two-frame strips (frame 0 faces right, 1 left).
constexpr std::int32_t kJetStrip[4] = {300, 500, 360, 540};
constexpr std::int32_t kShadowStrip[4] = {420, 500, 480, 540};

void SetUpAircraft(GOMoving& o, const std::int32_t (&strip)[4], std::int32_t typeId) {
  o.SetFrames({SheetFrame(strip[0], strip[1], strip[2], strip[3], 0),
               SheetFrame(strip[0], strip[1], strip[2], strip[3], 1)});
  o.typeId = typeId;
  o.SetHotSpot(o.width / 2 - 1, o.height / 2 - 1);
  o.hitBox = {5, 5, 55, 35};
  o.category = 16;
  o.collidesWith = 0;
  o.hardness = 30;
  o.slide = true;
  o.layer = 3;
}

}  // namespace

GOF16::GOF16(Surface* sheet) : GOMoving(60, 40, 2, sheet) {
  SetUpAircraft(*this, kJetStrip, kJetTypeId);
  throttle = 1;
  targetable = false;
  if (std::unique_ptr<Weapon> rockets = Weapon::CreateWeapon(kRocketWeapon, this)) {
    rockets->ammo = kUnlimitedAmmo;
    rockets->reload = kRocketReloadMs;
    weapons.Add(std::move(rockets));
  }
}

GOF16::~GOF16() = default;

void GOF16::Aim(bool fromRight, ObjectHandle hunted, GameObject* jetShadow) {
  course = fromRight ? kRulePi : 0;
  frame = fromRight ? 1 : 0;
  target = hunted;
  shadow = jetShadow ? jetShadow->Handle() : ObjectHandle{};
  if (jetShadow && serial != 0) jetShadow->owner = Handle();
}

void GOF16::Update() {
  Animate(world->now);
  const auto step = static_cast<std::int32_t>(world->step);
  GameObject* hunted = world->Resolve(target);
  double dx = 0, dy = 0;
  std::int64_t distSq = 0;
  if (hunted) {
    dx = hunted->x - x;
    dy = hunted->y - y;
    distSq = static_cast<std::int64_t>(std::trunc(dy * dy + dx * dx));
    if (distSq < kSoundDistSq && soundPending) {
      world->PlaySound(SfxF16, 0);
      soundPending = false;
    }
    const double rowOff = std::fabs(std::trunc(dy));
    if (rowOff > kDriftStartPx)
      correcting = true;
    else if (rowOff < kDriftStopPx)
      correcting = false;
    if (correcting) Move(dy < 0 ? kRuleHalfPi : -kRuleHalfPi, step * kDriftSpeed, 0, 0);
  }

  Move(course, step * speed, 0, 0);

  const bool ahead = (course == 0 && dx > 0) || (course == kRulePi && dx < 0);
  Weapon* launcher = weapons.selected;
  if (hunted && ahead && distSq >= kMinFireDistSq && distSq <= kMaxFireDistSq && launcher &&
      launcher->CanFire()) {
    const std::int32_t fy = fireLeft ? y - kRocketSideOffset : y + kRocketSideOffset;
    if (auto* rocket = dynamic_cast<GOProjectile*>(launcher->Fire(x, fy, course, 0))) {
      // Strike rockets fly over everything until they drop near the target.
      rocket->armDistSq = 0;
      rocket->collidesWith = 0;
      rocket->homing = true;
      rocket->homingTarget = target;
      rocket->topSpeed = kRocketSpeed;
      rocket->owner = owner;
    }
    fireLeft = !fireLeft;
  }

  MarkImageDirty();

  if (x < kEdgeMarginPx || x > world->cellSize * world->cols - kEdgeMarginPx) {
    dead = true;
    if (GameObject* s = world->Resolve(shadow)) s->owner = ObjectHandle{};
  }
}

void GOF16::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                          std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgOutOfWorld:
      return;
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

GOF16Shadow::GOF16Shadow(Surface* sheet) : GOMoving(60, 40, 2, sheet) {
  SetUpAircraft(*this, kShadowStrip, kJetShadowTypeId);
}

void GOF16Shadow::Update() {
  auto* jet = dynamic_cast<GOF16*>(world->Resolve(owner));
  if (!jet) {
    dead = true;
    return;
  }
  frame = jet->frame;
  MoveExact(jet->x, jet->y + jet->shadowOffset);
}

void GOF16Shadow::HandleMessage(std::int32_t, GameObject*, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t) {}

void RegisterJetObjects() {
  static const bool registered = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      try {
        if (typeId == kJetTypeId) return {new GOF16(world.Sheet())};
        if (typeId == kJetShadowTypeId) return {new GOF16Shadow(world.Sheet())};
      } catch (const std::bad_alloc&) {
      }
      return {};
    });
    return true;
  }();
  (void)registered;
}

}  // namespace bv
