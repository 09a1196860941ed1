// The pointer circling a player towards a far opponent.
#include "objects/pointer.h"

#include <cmath>

#include "world/factory.h"
#include "world/geometry.h"
#include "world/world.h"

namespace bv {

namespace {
// The circling radius swings between 55 and 75 px over this period.
constexpr std::int32_t kPulsePeriodMs = 600;
}  // namespace

GOPointer::GOPointer(std::int32_t pointeeNumber, Surface* sheet) : GOMoving(20, 20, 8, sheet) {
  // One strip of 8 directions per player pointed at, in that player's colour.
  static constexpr SheetPos kStrips[4] = {{360, 2300}, {520, 2300}, {360, 2320}, {520, 2320}};
  // Masking keeps the strip index within 0 to 3.
  const SheetPos first = kStrips[pointeeNumber & 3];
  std::vector<SheetPos> table;
  for (int i = 0; i < 8; ++i) table.push_back({first.x + 20 * i, first.y});
  SetFrames(table);
  typeId = 810 + pointeeNumber;
  SetHotSpot(10, 10);
  // An empty hit box and zero category and mask: the arrow never collides.
  hitBox = {0, 0, 0, 0};
  category = 0;
  collidesWith = 0;
  layer = 4;
}

void GOPointer::Update() {
  Animate(world->now);
  elapsedMs += static_cast<std::int32_t>(world->step);
  GameObject* own = world->Resolve(owner);
  GameObject* target = world->Resolve(pointee);
  // The arrow ends after lifeMs or as soon as either player no longer resolves.
  if (elapsedMs < lifeMs && own && target) {
    // Bearing from the owner to the pointee (y grows downwards).
    const double a = std::atan2(-(target->y - own->y), target->x - own->x);
    double e = kPi / 2 - a;
    if (e < 0) e += 2 * kPi;
    const double s = 2 * kPi / 8;
    // Eight 45° sectors counted clockwise from up, rounded to the nearest. A target straight to
    // the right gives (π/2 + π/8)/(π/4) = 2.5, which is frame 2.
    std::int32_t f = static_cast<std::int32_t>((e + s / 2) / s);
    // Angles just short of a full turn give 8, which folds to 0.
    if (f > 7) f = 0;
    frame = f;
    const double r = 65 + 10 * std::sin(elapsedMs * 2 * kPi / kPulsePeriodMs);
    // The y offset is subtracted because screen y grows downwards.
    MoveExact(own->x + std::trunc(std::cos(a) * r), own->y - std::trunc(std::sin(a) * r));
  } else {
    visible = false;
    dead = true;
  }
}

void GOPointer::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                              std::int32_t c, std::int32_t d) {
  // Teleport pads cannot catch the arrow.
  if (id == MsgTeleportCapture) return;
  GOMoving::HandleMessage(id, sender, a, b, c, d);
}

void RegisterPointerObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < 810 || typeId > 813) return {};
      return {new GOPointer(typeId - 810, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
