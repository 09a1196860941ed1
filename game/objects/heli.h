// Helicopters (type id 720), their shadows (721) and helipads (862).
//
// A helicopter sits parked on its pad next to a neutral flag. The player who
// captures the flag claims it: its rotor loop starts and spins up for ten
// seconds (the pitch rising with the rotor), then it lifts off, climbs for
// three seconds and escorts its player, hunting whatever is nearest to him
// with rockets and a heavy machine gun, turning at a limited yaw rate and
// dodging for two seconds after each hit. Shot down, it leaves an explosion
// (an air one when it flew) and stays on the map inert and invisible.
//
// The shadow draws the helicopter's frames `altitude` pixels below it and dies
// once its helicopter is gone or has let go of it; alone (placed raw on a map)
// it dies at once.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/weapon.h"
#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kHeliTypeId = 720, kHeliShadowTypeId = 721, kHelipadTypeId = 862;

class GOHeli : public GOMoving {
 public:
  // State bits of `flags`.
  static constexpr std::int32_t kFlying = 1, kSpinningUp = 2, kClimbing = 4, kAccelerating = 8,
                                kDecelerating = 16, kEvading = 128;
  // The fastest rotor, rad/ms (four turns a second).
  static constexpr double kMaxRotorSpeed = 0.02513274124;

  // A parked helicopter cut from `sheet`, carrying its three weapons.
  explicit GOHeli(Surface* sheet);
  // Stops the rotor loop when the helicopter goes while it runs (the world
  // is destroyed in the middle of a round).
  ~GOHeli() override;

  // Spin-up, climb, targeting, flight, fire, rotor and body frames, and the
  // fall when shot down.
  void Update() override;
  // Body, then rotor on top.
  void Draw(std::int32_t offsetX, std::int32_t offsetY) override;
  void DrawScaled(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY, double scale,
                  Surface* target) override;
  void SetSurface(Surface* surface) override;
  // Claims, target replies, blasts and hits.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // Links the shadow that draws under this helicopter (both registered).
  void AttachShadow(GameObject& shadowObject);
  // The rotor sprite's frame (0-7), which the shadow copies.
  std::int32_t RotorFrame() const { return rotorFrame; }
  // Whether the rotor sprite still exists (it is released when shot down).
  bool HasRotor() const { return rotor != nullptr; }

  // The state bits live in the mover's throttle field: a helicopter that
  // does anything has a non-zero throttle, like a driving vehicle.
  std::int32_t& flags = throttle;
  double speed = 0;  // px/ms along the course
  double course = 0.39269908169872414;
  double yawRate = 0.00157079633;  // rad/ms
  std::int32_t health = 500;
  std::int32_t stateMs = 0;     // time since the last state change
  std::uint32_t lastHitMs = 0;  // world time of the last hit while flying
  int loopChannel = -1;         // the rotor loop's buffer; -1: none playing
  double rotorSpeed = 0;        // rad/ms
  double rotorAngle = 0.39269908169872414;
  std::int32_t rotorFrame = 0;
  std::int32_t altitude = 0;  // pixels the shadow is drawn below
  ObjectHandle target;
  std::int32_t bestDistSq = 0;
  // Time since the target was last chosen: it is chosen afresh every two
  // seconds (and whenever there is none).
  std::int32_t targetAgeMs = 0;
  WeaponSet weapons;
  ObjectHandle shadow;
  bool reselect = true;  // pick the attack weapon anew at the next shot
  std::int32_t attackWeapon = 8;
  bool alive = true;

 private:
  void Claim(GameObject& player);
  // Step 4 of a flying frame: turn, speed changes and fire at the target.
  void Pursue(GameObject& hunted);
  void Fire(GameObject& hunted, std::int64_t distSq);
  void ShootDown();
  void SpeedUp();
  void SetRotorPitch();

  std::unique_ptr<Sprite> rotor;
};

class GOHeliShadow : public GOMoving {
 public:
  explicit GOHeliShadow(Surface* sheet);

  // Follows the owning helicopter (body and rotor frames, `altitude` pixels
  // below it); dies once it is gone or has let go.
  void Update() override;
  // Body shadow, then rotor shadow; nothing while the helicopter stands on
  // the ground (the shadow then lies hidden under it).
  void Draw(std::int32_t offsetX, std::int32_t offsetY) override;
  void DrawScaled(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY, double scale,
                  Surface* target) override;
  void SetSurface(Surface* surface) override;
  // A shadow takes part in nothing.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  std::int32_t offset = 0;  // pixels below the helicopter, as last followed

 private:
  std::unique_ptr<Sprite> rotor;
};

class GOHelipad : public GameObject {
 public:
  // A lit pad whose light chase starts at a random phase (0-4999 ms).
  GOHelipad(World& world, Surface* sheet);
  // The light chase: frame 0 most of the time, frames 1-8 for 0.8 s of
  // every 2.7 s.
  void Update() override;

  std::int32_t phase = 0;
};

// Registers type ids 720, 721 and 862 with the object factory (once per process).
void RegisterHeliObjects();

}  // namespace bv
