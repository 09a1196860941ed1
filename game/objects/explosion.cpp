// Explosions: the sound, the close blast, the ignite shock, the trickle of
// damage and the animation.
#include "objects/explosion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {

// Which sound an explosion makes when it appears.
enum class Bang : std::uint8_t { Random, LaserHit, Player, Fireball };

struct ExplosionKind {
  std::int32_t frames;
  std::int32_t x1, y1, x2, y2;  // frame 0 on the sheet
  std::int32_t durationMs;
  std::int32_t damage;   // first blast
  bool halfWidthRadius;  // radius width/2, else width/3
  double ratePerMs;
  bool airBlast;  // MsgAirBlast, else MsgGroundBlast
  bool ignites;
  Bang sound;
};

// One row per kind; kind = type id - 1100 (1101 is kind 1 or 2).
constexpr ExplosionKind kKinds[10] = {
    {16, 0, 360, 180, 540, 1000, 50, false, 0.02, false, true, Bang::Random},
    {16, 0, 1080, 100, 1180, 1000, 50, false, 0.02, false, true, Bang::Random},
    {16, 0, 2480, 100, 2580, 1000, 50, false, 0.02, false, true, Bang::Random},
    {9, 0, 1760, 80, 1840, 500, 80, true, 0.0, false, true, Bang::LaserHit},
    {9, 0, 1760, 80, 1840, 500, 100, true, 0.0, false, true, Bang::LaserHit},
    {9, 0, 2400, 80, 2480, 500, 80, true, 0.0, false, true, Bang::LaserHit},
    {16, 0, 1080, 100, 1180, 1000, 50, false, 0.02, false, true, Bang::Player},
    {16, 0, 2480, 100, 2580, 1000, 80, false, 0.02, true, false, Bang::Player},
    {16, 0, 2480, 100, 2580, 1000, 50, false, 0.02, true, false, Bang::Random},
    {10, 0, 2860, 80, 2940, 650, 100, true, 0.02, false, true, Bang::Fireball},
};

std::int32_t kindOf(World& world, std::int32_t typeId) {
  if (typeId == 1101) return 1 + world.Random() % 2;
  return typeId - kFirstExplosionId;
}

}  // namespace

GOExplosion::GOExplosion(World& world, std::int32_t id, Surface* sheet) {
  typeId = id;
  kind = kindOf(world, id);
  const ExplosionKind& k = kKinds[kind];
  width = k.x2 - k.x1;
  height = k.y2 - k.y1;
  surface = sheet;
  std::vector<SheetPos> strip;
  for (std::int32_t n = 0; n < k.frames; ++n) strip.push_back(SheetFrame(k.x1, k.y1, k.x2, k.y2, n));
  SetFrames(strip);
  SetHotSpot(width / 2 - 1, height / 2 - 1);
  durationMs = k.durationMs;
  damage = k.damage;
  radius = k.halfWidthRadius ? width / 2 : width / 3;
  ratePerMs = k.ratePerMs;
  blastMessage = k.airBlast ? MsgAirBlast : MsgGroundBlast;
  layer = 5;
  category = 0;
  collidesWith = 0;
  hitBox = {0, 0, 0, 0};
  if (sheet && sheet->depth() >= 16) blend = 255;

  switch (k.sound) {
    case Bang::Random:
      creationSound_ = static_cast<SfxId>(SfxExplosion1 + world.Random() % 2);
      break;
    case Bang::LaserHit:
      creationSound_ = SfxLaserHit;
      break;
    case Bang::Player:
      creationSound_ = SfxPlayerExplosion;
      break;
    case Bang::Fireball:
      creationSound_ = SfxFireballExplosion;
      break;
  }
  // While the map is loading nothing has been updated yet; the sound then
  // waits until world time runs (the round), so the map preview, which loads
  // the map and settles it with one zero-length update, stays quiet.
  if (world.frameNo != 0 && creationSound_) {
    world.PlaySound(*creationSound_, 0);
    creationSound_.reset();
  }
}

void GOExplosion::Update() {
  World& w = *world;
  if (creationSound_ && w.step > 0) {
    w.PlaySound(*creationSound_, 0);
    creationSound_.reset();
  }
  const std::int32_t oldFrame = frame;
  Animate(w.now);
  const std::int32_t frames = std::max<std::int32_t>(1, frameCount);
  if (durationMs > 0)
    frame = std::clamp(static_cast<std::int32_t>(static_cast<std::int64_t>(frames) * elapsedMs / durationMs),
                       0, frames - 1);

  // Once, on the first update: a zero-length first step (the settling update
  // after loading a map) leaves elapsedMs at 0 and must not blast twice.
  if (elapsedMs == 0 && !firstBlastDone_) {
    firstBlastDone_ = true;
    w.QueryCircle(x, y, radius / 3, blastMessage, this,
                  static_cast<std::int32_t>(std::trunc(damage * damageScale)), 0, 0, 0);
  }

  elapsedMs += static_cast<std::int32_t>(w.step);
  if (elapsedMs >= durationMs) {
    dead = true;
  } else {
    if (!shockDone && elapsedMs > durationMs / 4) {
      shockDone = true;
      // Air bursts (1107, 1108) go off above the ground and set nothing alight.
      if (kKinds[kind].ignites) w.QueryCircle(x, y, (2 * radius) / 3, MsgIgnite, this, 0, 0, 0, 0);
    }
    if (ratePerMs > 0) {
      // Whole damage now; the fraction is carried until it adds up to a point.
      const double amount = static_cast<double>(w.step) * damageScale * ratePerMs;
      const double whole = std::floor(amount);
      carry += amount - whole;
      const double extra = std::floor(carry);
      carry -= extra;
      w.QueryCircle(x, y, radius, blastMessage, this, static_cast<std::int32_t>(whole + extra), 0, 0, 0);
    }
  }

  if (frame != oldFrame) MarkImageDirty();
}

void GOExplosion::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                                std::int32_t c, std::int32_t d) {
  if (id == MsgOverlapProbe) return;
  GameObject::HandleMessage(id, sender, a, b, c, d);
}

void RegisterExplosionObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < kFirstExplosionId || typeId > kLastExplosionId) return {};
      return {new GOExplosion(world, typeId, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
