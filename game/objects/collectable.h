// Pick-ups lying on the map and the multipliers placed next to them. A weapon
// crate (type ids 1311-1322) gives a player ammunition for weapon type
// id - 1310; a power-up (1350-1352) starts a timed effect (force field, speed,
// invisibility) on the player or monster that drives over it. A multiplier
// (1340-1346) multiplies what the pick-ups in the 3 x 3 cells around it give,
// and vanishes once every pick-up that announced itself to it is gone.
#pragma once

#include <cstdint>

#include "world/game_object.h"

namespace bv {

inline constexpr std::int32_t kFirstCrateId = 1311, kLastCrateId = 1322;
inline constexpr std::int32_t kFirstPowerUpId = 1350, kLastPowerUpId = 1352;
inline constexpr std::int32_t kFirstMultiplierId = 1340, kLastMultiplierId = 1346;
// Type ids of the things that collect: players 500-503 and the monster.
inline constexpr std::int32_t kMonsterTypeId = 750;

class GOCollectable : public GameObject {
 public:
  // A crate (1311-1322) or power-up (1350-1352) cut from `sheet`, standing at
  // its position inside a map cell.
  GOCollectable(std::int32_t typeId, Surface* sheet);

  // On the world's first frame the pick-up announces itself to the
  // multipliers around it.
  void Update() override;
  // A touch by a player (or, for power-ups, a monster) collects it; the
  // multipliers around it answer with their factors.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  bool IsPowerUp() const { return typeId >= kFirstPowerUpId && typeId <= kLastPowerUpId; }

  // The sum of the multiplier factors answered during the last collection.
  // Sums saturate at the int32 limits, so absurd multiplier sets never turn
  // into negative amounts.
  std::int32_t factor = 0;

 private:
  // Sends a message to each cell of the 3 x 3 block around the own cell.
  void SendAround(std::int32_t id);
};

class GOMultiplier : public GameObject {
 public:
  // A multiplier 1340-1346 (factors 2, 5, 10, 50, 100, 500, 100000).
  GOMultiplier(std::int32_t typeId, Surface* sheet);

  // Counts announced pick-ups and answers their queries with the factor.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  std::int32_t Factor() const { return factor_; }

  std::int32_t attached = 0;  // pick-ups around it still to serve

 private:
  std::int32_t factor_ = 1;
};

// Multiplier factor of type id 1340-1346 (1 for any other id).
std::int32_t MultiplierFactor(std::int32_t typeId);

// Registers type ids 1311-1322, 1350-1352 and 1340-1346 with the object
// factory (once per process).
void RegisterCollectableObjects();

}  // namespace bv
