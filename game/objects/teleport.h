// Teleport pads (type id 860) and repair pads (861): 3 x 3-cell plates that
// act on what stands on them.
//
// Every frame a teleport picks, starting at a random pad of its world's list,
// the first other pad that no vehicle, monster or shot stands on, and offers
// it to every ground mover whose box lies wholly on this pad
// (MsgTeleportCapture: a, b this pad's position, c the destination's serial).
// The mover jumps on its next update, keeping its offset from the pad, if the
// destination is still free and its own box fits there (GOMoving), and tells
// the destination, which sounds the arrival. Each world keeps its own list of
// pads, in creation order.
//
// A repair pad gives 15 health on every half second of the world clock to
// everything on it (MsgRepair; players heal and sound the repair).
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

class World;

inline constexpr std::int32_t kTeleportId = 860, kRepairPadId = 861;
inline constexpr std::int32_t kRepairAmount = 15;
inline constexpr std::uint32_t kRepairPeriodMs = 500;

class GOTeleport : public GameObject, public TeleportDestination {
 public:
  // A pad cut from `sheet` at its position inside its map cell, with a random
  // animation phase; it joins `world`'s list of pads.
  GOTeleport(World& world, Surface* sheet);
  ~GOTeleport() override;

  // Chooses a free destination and offers it to the movers on the pad; the
  // animation.
  void Update() override;
  // Occupancy answers and arrivals.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Whether nothing on the ground or air layers stands on the pad now.
  bool IsFreeForJump() override;

  std::int32_t cooldownMs = 0;
  std::int32_t phase = 0;  // animation offset in ms (0..999)

 private:
  World* home_;  // whose list the pad is on (also before it is inserted)
};

class GORepair : public GameObject {
 public:
  // A repair pad cut from `sheet` at its position inside its map cell.
  explicit GORepair(Surface* sheet);

  // The repair pulse and the blinking.
  void Update() override;
};

// Registers type ids 860 and 861 with the object factory (once per process).
void RegisterPadObjects();

}  // namespace bv
