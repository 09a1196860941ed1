// The monster (type id 750): the map's own wildlife. About once a second it
// asks the targetable objects who is near, takes the nearest one it can
// reach, finds a path to it over the world's cost map and walks it corner by
// corner; without a path it wanders slowly. It spits fireballs at a target in
// a middle distance band ahead of it when the line is clear and bites one that
// stands right against it. It leaves a carcass when it dies.
//
// Sides: a monster serves its owner (none for the map's own monsters, the
// player whose flag claimed its den otherwise) and ignores whatever serves the
// same master. A monster without an owner and a turret without an owner both
// serve nobody, so they leave each other alone: the map's guns and its beasts
// are one side, and both keep their fire for the players. Flying objects are
// out of its reach and never chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "world/moving.h"
#include "world/world.h"

namespace bv {

class WeaponSet;
class Weapon;

inline constexpr std::int32_t kMonsuTypeId = 750;

class GOMonsu : public GOMoving {
 public:
  // A monster facing left, cut from `sheet`; its first target search comes
  // after a random delay of up to a second (the world's generator).
  GOMonsu(World& world, Surface* sheet);
  ~GOMonsu() override;

  // Thinking, path following, wandering, bending round obstacles, the drive,
  // attacks, animation and death. Nothing once dead.
  void Update() override;
  // Target replies, hits, collisions and power-up effects; the rest as GOMoving.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // The fireball weapon (null when the weapon classes did not make it).
  Weapon* Fireball() const;
  // Whether `object` was found unreachable within the last five seconds.
  bool IsUnreachable(ObjectHandle object) const;

  // Normal walking speed, with the speed effect, and while the chosen target
  // cannot be reached (px/ms).
  static constexpr double kWalkSpeed = 0.065, kFastSpeed = 0.065 * 1.6, kSlowSpeed = 0.02;

  std::int32_t health = 500;
  std::int32_t thinkMs = 0;         // time to the next target search
  std::int32_t minShootSq = 10000;  // the fireball band, squared distances
  std::int32_t maxShootSq = 70000;
  ObjectHandle target;
  std::int32_t bestDistSq = 0;
  std::optional<std::vector<PathPoint>> path;  // corners to walk, ending with a negative column
  std::int32_t pathIndex = -1;
  bool steered = false;  // the heading was bent round an obstacle
  bool blocked = false;  // its own move was blocked this frame
  std::int32_t walkPhase = 0;
  std::int32_t stepMs = 0;
  std::int32_t effects = 0;  // EffectShield, EffectSpeed, EffectInvisible
  std::int32_t hurtSoundMs = 0;
  std::int32_t biteMs = 0;
  bool alive = true;
  bool free = true;  // false while a fresh monster walks out of its den
  std::int32_t wanderMs = 3000;
  // Targets without a path and when that was found (world time).
  struct Unreachable {
    ObjectHandle object;
    std::uint32_t sinceMs;
  };
  std::vector<Unreachable> unreachable;
  bool targetUnreachable = false;
  std::unique_ptr<WeaponSet> weapons;
  // World time of the last hit written to the log (one line a second at most).
  std::uint32_t lastLogMs = 0;
  bool logged = false;

 private:
  // The target search; true when it found a path to a target.
  bool Think();
  void HeadFor(const PathPoint& cell);
  void Attack(GameObject& locked);
  void Die();
  void TakeHit(std::int32_t amount);
};

// Registers type id 750 with the object factory (once per process).
void RegisterMonsterObjects();

}  // namespace bv
