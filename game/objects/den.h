// The monsters' den (type id 749): releases a monster after a first delay of
// one to eleven seconds and then every 40 to 45 seconds, but only while
// nothing stands on it. A fresh monster walks straight down out of the den
// (the den lets it through) and is set free once the den is clear again.
// Only ground blasts hurt the den; it collapses when its health is gone and
// spawns no more. A flag's claim hands it over to the flag's player, whose
// side its later monsters take; a claim without a sender (a neutral flag)
// leaves it owning itself, which puts it to sleep for good.
#pragma once

#include <cstdint>

#include "world/game_object.h"

namespace bv {

inline constexpr std::int32_t kWolfsDenTypeId = 749;

class GOWolfsDen : public GameObject {
 public:
  // An intact den cut from `sheet`, its first monster due after 1-11 s.
  GOWolfsDen(World& world, Surface* sheet);
  ~GOWolfsDen() override;

  // Spawning and collapse; nothing once collapsed.
  void Update() override;
  // Touches, blasts, path costs, claims, and the fresh monster's way out.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // Where a new monster appears, relative to the den's hot spot.
  static constexpr std::int32_t kSpawnDy = 15;

  std::int32_t spawnMs = 0;  // time to the next monster
  std::int32_t health = 3000;
  bool clear = true;         // nobody touched the den during the last frame
  ObjectHandle lastMonster;  // the monster still walking out
  bool active = true;        // false once collapsed
};

// Registers type id 749 with the object factory (once per process).
void RegisterDenObjects();

}  // namespace bv
