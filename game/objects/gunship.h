// Gunships (type ids 710-717): slow armoured boats that sail for ever along
// tracks of direction tiles (terrain pieces 800-807) and carry two small
// turrets (702), one facing forward with the Cannon and one backward with the
// Plasma Gun, each limited to the half of the circle on its side. The gunship
// itself takes no damage; its turrets can be destroyed, after which it sails
// on without them. It refers to its turrets by handle, so a destroyed turret
// is simply gone.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kFirstGunShipId = 710, kLastGunShipId = 717;

class GOTurret;

class GOGunShip : public GOMoving {
 public:
  // Gunship 710 + k heading k eighths of a turn clockwise from up, placed in
  // its map cell as its track expects.
  GOGunShip(std::int32_t typeId, Surface* sheet);

  // Sails, asks the tile it enters to steer it, turns its picture and box,
  // and carries its turrets along.
  void Update() override;
  // Direction tiles steer it; the rest as GOMoving.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // Mounts the two turrets (both registered): places them on the deck, sets
  // their facings and arcs and arms the rear one with the Plasma Gun.
  void Mount(GOTurret& front, GOTurret& rear);

  double speed = 0.05;  // px/ms
  double course = 0;    // rad, counter-clockwise from the x axis
  std::int32_t lastCellX = -1, lastCellY = -1;
  ObjectHandle frontTurret, rearTurret;

 private:
  // The picture frame and hit box of the course; true when the frame changed.
  bool TurnPicture();
  // Moves a turret to its place on the deck (`side` 0 front, pi rear); with
  // `reArc`, also turns it with the ship and sets its arc.
  void Carry(ObjectHandle turret, double side, double oldCourse, double oldFacing, bool reArc);
};

// Registers type ids 710-717 with the object factory (once per process).
void RegisterGunShipObjects();

}  // namespace bv
