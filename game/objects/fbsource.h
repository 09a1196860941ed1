// The fireball source (type id 705): a fixed trap that sprays eight fireballs
// in a star every five seconds. A fireball whose starting point lies outside
// the map or on a blocked cell is never released, so a source beside a wall
// only fires into the open. Its fireballs belong to nobody; nothing harms it.
#pragma once

#include <cstdint>

#include "world/game_object.h"

namespace bv {

inline constexpr std::int32_t kFBSourceTypeId = 705;

class GOFBSource : public GameObject {
 public:
  // A source cut from `sheet`, its first volley due within five seconds.
  GOFBSource(World& world, Surface* sheet);
  ~GOFBSource() override;

  // Counts down and fires a volley.
  void Update() override;
  // Path costs; blasts and hits pass without effect.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  static constexpr std::int32_t kVolleyMs = 5000;
  // How far out from the source the fireballs start.
  static constexpr std::int32_t kStartPx = 20;

  std::int32_t spawnMs = 0;  // time to the next volley

 private:
  void Volley();
};

// Registers type id 705 with the object factory (once per process).
void RegisterFBSourceObjects();

}  // namespace bv
