// Gunships: sailing along the direction tiles and carrying their two small
// turrets.
#include "objects/gunship.h"

#include <cmath>
#include <new>
#include <vector>

#include "objects/turret.h"
#include "objects/weapon.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {

constexpr std::int32_t kStrip[4] = {0, 340, 100, 440};
constexpr std::int32_t kFrames = 8;  // one per 45 degrees, frame 0 up, clockwise

// The hull's hit box by frame mod 4: along the y axis, diagonal, along the x
// axis, diagonal.
constexpr HitBox kHullBoxes[4] = {{37, 0, 64, 100}, {25, 25, 75, 75}, {0, 36, 100, 63}, {25, 25, 75, 75}};

constexpr std::int32_t kGunShipTurretId = 702;
constexpr std::int32_t kPlasmaGun = 6;
constexpr std::int32_t kTurretLayer = 3;
constexpr double kTurretDistPx = 40;  // from the hull's centre to each turret
constexpr double kTurretHalfArc = 3 * kPi / 4;
// The tile the ship enters is the one under this point behind its centre.
constexpr double kTouchBehindPx = 9;
// The largest turn a direction tile may give (rad).
constexpr double kMaxSteer = kPi / 2 + 0.1;

}  // namespace

GOGunShip::GOGunShip(std::int32_t id, Surface* sheet) : GOMoving(100, 100, kFrames, sheet) {
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < kFrames; ++n)
    table.push_back(SheetFrame(kStrip[0], kStrip[1], kStrip[2], kStrip[3], n));
  SetFrames(table);
  typeId = id;
  SetHotSpot(width / 2 - 1, height / 2 - 1);
  category = kCategoryVehicle;
  collidesWith = 10;
  hardness = 30;
  slide = true;
  layer = 2;
  const std::int32_t k = id - kFirstGunShipId;
  course = WrapAngle(kPi / 2 - k * kPi / 4);
  // Straight along an axis the hull is centred across the track's middle.
  if (k == 0 || k == 4)
    MoveExact(29, 49);
  else if (k == 2 || k == 6)
    MoveExact(49, 29);
  else
    MoveExact(49, 49);
  TurnPicture();
}

bool GOGunShip::TurnPicture() {
  course = WrapAngle(course);
  double e = kPi / 2 - course;
  if (e < 0) e += kTwoPi;
  const double s = kTwoPi / kFrames;
  auto f = static_cast<std::int32_t>((e + s / 2) / s);
  if (f > kFrames - 1 || f < 0) f = 0;
  hitBox = kHullBoxes[f % 4];
  if (f == frame) return false;
  frame = f;
  return true;
}

void GOGunShip::Mount(GOTurret& front, GOTurret& rear) {
  frontTurret = front.Handle();
  rearTurret = rear.Handle();
  rear.weapons->Select(kPlasmaGun);
  const double c = course;
  struct Side {
    GOTurret& turret;
    double angle;
  };
  for (const Side& side : {Side{front, c}, Side{rear, c + kPi}}) {
    side.turret.layer = kTurretLayer;
    side.turret.carried = true;
    side.turret.SetFacing(side.angle);
    side.turret.SetArc(side.angle - kTurretHalfArc, side.angle + kTurretHalfArc);
    side.turret.MoveExact(exactX + 1 + kTurretDistPx * std::cos(side.angle),
                          exactY - kTurretDistPx * std::sin(side.angle));
  }
}

void GOGunShip::Update() {
  Animate(world->now);
  const double c0 = course;
  auto* front = dynamic_cast<GOTurret*>(world->Resolve(frontTurret));
  auto* rear = dynamic_cast<GOTurret*>(world->Resolve(rearTurret));
  const double frontFacing = front ? front->GetFacing() : 0, rearFacing = rear ? rear->GetFacing() : 0;

  Move(course, world->step * speed, 0, 0);

  // The tile under the stern: tell it once when the ship enters its cell.
  const std::int32_t cx =
      CellOf(static_cast<std::int32_t>(std::trunc(x - kTouchBehindPx * std::cos(course))));
  const std::int32_t cy =
      CellOf(static_cast<std::int32_t>(std::trunc(y + kTouchBehindPx * std::sin(course))));
  if (cx != lastCellX || cy != lastCellY) {
    lastCellX = cx;
    lastCellY = cy;
    world->SendToCell(cx, cy, MsgTouch, this, 0, 0, 0, 0);
  }

  const bool turned = TurnPicture();
  const double c = course;
  // The turrets ride on the deck; after a turn they turn with the ship and
  // keep to their side. A destroyed turret no longer resolves and is left out.
  // (The messages above may have destroyed one, so both are resolved again.)
  front = dynamic_cast<GOTurret*>(world->Resolve(frontTurret));
  rear = dynamic_cast<GOTurret*>(world->Resolve(rearTurret));
  if (front) {
    front->MoveExact(x + 1 + kTurretDistPx * std::cos(c), y - kTurretDistPx * std::sin(c));
    if (turned) {
      front->SetFacing(c - (c0 - frontFacing));
      front->SetArc(c - kTurretHalfArc, c + kTurretHalfArc);
    }
  } else {
    frontTurret = {};
  }
  if (rear) {
    rear->MoveExact(x + 1 + kTurretDistPx * std::cos(c + kPi), y - kTurretDistPx * std::sin(c + kPi));
    if (turned) {
      rear->SetFacing(c - (c0 - rearFacing));
      rear->SetArc(c + kPi - kTurretHalfArc, c + kPi + kTurretHalfArc);
    }
  } else {
    rearTurret = {};
  }
  MarkImageDirty();
}

void GOGunShip::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                              std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgSteer: {
      // Direction index a of 64; the ship takes the tile's direction and
      // position unless that would not turn it at all or turn it too far.
      const double to = a * kTwoPi / 64;
      double e = std::fabs(std::fmod(to - course, kTwoPi));
      if (e > kPi) e = kTwoPi - e;
      if (e > 0 && e <= kMaxSteer) {
        course = to;
        MoveExact(b, c);
      }
      return;
    }
    default:
      GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterGunShipObjects() {
  static const bool registered = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < kFirstGunShipId || typeId > kLastGunShipId) return {};
      try {
        auto* ship = new GOGunShip(typeId, world.Sheet());
        std::vector<GameObject*> chain = {ship};
        GOTurret* turrets[2] = {nullptr, nullptr};
        for (GOTurret*& t : turrets) {
          std::vector<GameObject*> made = ObjectFactory::CreateObject(world, kGunShipTurretId);
          t = made.empty() ? nullptr : dynamic_cast<GOTurret*>(made.front());
          if (t) chain.push_back(t);
        }
        if (turrets[0] && turrets[1]) {
          world.Adopt(ship);
          world.Adopt(turrets[0]);
          world.Adopt(turrets[1]);
          ship->Mount(*turrets[0], *turrets[1]);
        }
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
