// The time bomb (type id 1302) laid with the Time Bomb weapon: it ticks for
// 15 seconds with an ever faster blinking light, can be pushed around, and
// bursts into a ring of twenty bomb shards that belong to nobody (so they
// hit the player who laid it as well). A hit that takes its hit points to 0
// cuts what is left of the fuse to 100 ms.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kTimeBombId = 1302;
// Kind of the shards and how many of them a bomb bursts into.
inline constexpr std::int32_t kBombShardId = 1209;
inline constexpr std::int32_t kBombShards = 20;

class GOTimeBomb : public GOMoving {
 public:
  // A bomb cut from `sheet`, standing at its position inside a map cell.
  explicit GOTimeBomb(Surface* sheet);

  // Pushes, the fuse and the blinking light, and the burst.
  void Update() override;
  // Its layer can drive off it; blasts and hits wear its hit points down.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  std::int32_t fuseMs = 15000;
  std::int32_t hitPoints = 40;
  std::int32_t blinkMs = 750;  // time to the next toggle of the light
  bool ownerOnIt = true;       // the layer touched it since the last update
  bool ownerLeft = false;      // the layer has been off it once

 private:
  void Burst();
};

// Registers type id 1302 with the object factory (once per process).
void RegisterTimeBombObjects();

}  // namespace bv
