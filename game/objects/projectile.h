// Projectiles: every shot in the game (type ids 1200-1209). A projectile
// flies along its heading with a per-kind speed profile, may bounce, may home
// on a target, and on impact either damages what it hit directly (bullets) or
// leaves an explosion behind.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kFirstProjectileId = 1200, kLastProjectileId = 1209;

class GOProjectile : public GOMoving {
 public:
  // A projectile of kind typeId (1200-1209) cut from `sheet` (whose depth
  // decides whether glowing kinds are drawn blended).
  GOProjectile(std::int32_t typeId, Surface* sheet);
  ~GOProjectile() override;

  void Update() override;
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // Stores the heading reduced into [0, 2*pi) and selects the direction frame.
  void setHeading(double angle);
  // Moves the projectile to the air layer (category, collidesWith and layer
  // 16/16/4) or the ground layer (8/8/2).
  void SetAirLayer(bool air);
  bool OnAirLayer() const;

  bool done = false;
  std::int32_t bouncesLeft = -1;
  bool hasBounced = false;
  ObjectHandle hitObject;
  std::int32_t directionFrame = 0;
  std::int32_t ageMs = 0;
  std::int32_t armTimeMs = 0;
  std::int32_t armDistSq = 0;
  std::int32_t launchX = 0, launchY = 0;
  bool homing = false;
  ObjectHandle homingTarget;
  std::int32_t lastBounceFrame = 0;
};

// The launch protocol every launcher follows: creates the projectile, sets
// its heading, places it `muzzle` pixels out from (x, y) along the heading
// (clamped into the world) and sets its owner. The caller sets any extras
// (bounces, arming, homing, speed, layer) and inserts it. Null when the type
// is not a projectile.
GOProjectile* LaunchProjectile(World& world, std::int32_t typeId, double x, double y, double angle,
                               std::int32_t muzzle, ObjectHandle owner);

// Registers type ids 1200-1209 with the object factory (once per process).
void RegisterProjectileObjects();

}  // namespace bv
