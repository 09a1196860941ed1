// Explosions (type ids 1100-1109): what shots, mines and dying vehicles leave
// behind. An explosion plays its sound, deals one strong blast close by at
// once, sends a wider ignite shock a quarter of the way through (ground kinds
// only) and, for most kinds, a steady trickle of damage over its whole radius
// until its time is up. It never blocks movement.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/effect_ids.h"
#include "world/game_object.h"

namespace bv {

inline constexpr std::int32_t kFirstExplosionId = 1100, kLastExplosionId = 1109;

class GOExplosion : public GameObject {
 public:
  // An explosion of type typeId (1100-1109) cut from `sheet`, in `world`
  // (which gives the random face of 1101 and the random creation sound). The
  // creation sound plays here, except while the world is still loading its
  // map (frameNo 0): then it plays at the first update with world time
  // running, so a map-placed explosion is not heard on the map preview.
  GOExplosion(World& world, std::int32_t typeId, Surface* sheet);

  void Update() override;
  // Ignores overlap probes (explosions never block movers); the rest goes to
  // the GameObject handler.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // The kind's row of the explosion table (0-9; 1101 is kind 1 or 2).
  std::int32_t kind = 0;
  std::int32_t durationMs = 0;
  std::int32_t elapsedMs = 0;
  std::int32_t damage = 0;  // first blast
  std::int32_t radius = 0;
  double ratePerMs = 0;  // continuous damage; 0: none
  double carry = 0;      // fractional continuous damage not yet dealt
  // Multiplies the first blast and the continuous damage; air-strike hits set 2.0.
  double damageScale = 1.0;
  bool shockDone = false;
  std::int32_t blastMessage = MsgGroundBlast;  // MsgGroundBlast or MsgAirBlast

 private:
  std::optional<SfxId> creationSound_;  // still to play once world time runs
  bool firstBlastDone_ = false;
};

// Registers type ids 1100-1109 with the object factory (once per process).
void RegisterExplosionObjects();

}  // namespace bv
