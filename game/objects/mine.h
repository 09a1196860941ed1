// Mines that lie on the map: the mine a player lays (type id 1300), which
// takes the colour of the ground under it, arms once its layer has driven off
// it and goes off under the next object that touches it; and the explosive
// barrel (1301) that maps place, which can be pushed around and blows up with
// a large blast of its own 100 ms after taking 40 points of damage.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kLaidMineId = 1300, kBarrelId = 1301;

class GOMine : public GOMoving {
 public:
  // A laid mine (1300) or a barrel (1301) cut from `sheet`, standing at its
  // position inside a map cell.
  GOMine(std::int32_t typeId, Surface* sheet);

  // The barrel moves like any pushed object; both count their fuse down
  // once triggered and explode when it has run out.
  void Update() override;
  // Touches arm and trigger, damage triggers barrels, the ground answer
  // colours a laid mine; the layer never collides with his own mine.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  bool IsBarrel() const { return typeId == kBarrelId; }

  bool armed = false;           // goes off when touched
  bool ownerOnIt = true;        // the layer touched it since the last update
  bool triggered = false;       // the fuse is burning
  std::int32_t fuseMs = 100;    // from triggering to the blast
  bool colourPending = false;   // the ground colour is still to be asked for
  std::int32_t hitPoints = 40;  // barrels only
};

// The laid mine's frame on ground of type `groundTypeId`: one frame per 28
// ground ids from 104 on, frame 0 below; always one of the 8 frames.
std::int32_t MineGroundFrame(std::int32_t groundTypeId);

// Registers type ids 1300-1301 with the object factory (once per process).
void RegisterMineObjects();

}  // namespace bv
