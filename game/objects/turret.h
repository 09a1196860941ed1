// Turrets (type ids 701-704): stationary guns on the map, and the small guns
// that ride on gunships (702). Every half second a turret asks the targetable
// objects who is near, locks on the closest one it can see inside its arc (or
// the closest one at all when none is in the clear), turns towards it at its
// traverse rate while leading a moving target, and fires its weapon once it
// points at it with a clear line of fire. It takes ground blasts and direct
// hits and leaves an explosion, a fire and a wreck when destroyed.
//
// A turret serves nobody (owner none: hostile to every player), a player (it
// ignores that player and what the player owns) or itself (dormant). Flags
// hand turrets over with MsgClaim. A turret without an owner also leaves the
// monsters without an owner alone (and they it): both serve nobody, so the
// map's guns and its beasts are one side and keep their fire for the players.
#pragma once

#include <cstdint>
#include <memory>

#include "world/moving.h"

namespace bv {

class WeaponSet;
class Weapon;

inline constexpr std::int32_t kFirstTurretId = 701, kLastTurretId = 704;

// What one kind of turret is: its picture, body, health, reach and gun.
struct TurretKind {
  std::int32_t typeId;
  std::int32_t x1, y1, x2, y2;  // frame 0 on the game sheet; the rest follow by SheetFrame
  std::int32_t frames;
  std::int32_t hotX, hotY;
  HitBox hit;
  std::uint8_t category;
  std::uint8_t hardness;
  bool visible;
  std::int32_t health;
  std::int32_t rangePx;
  double traverseRadPerMs;
  std::int32_t weaponType;  // the weapon in use
  std::int32_t muzzlePx;    // how far out along the barrel its shots start
  std::int32_t baseId;      // terrain piece created under it; 0 = none
  std::int32_t wreckId;     // terrain piece it leaves when destroyed; 0 = only a flame
};

// 701 heavy cannon turret, 702 gunship turret, 703 machine-gun tower (the
// tower picture is its base piece; the gun itself is invisible), 704 rocket
// turret (air targets only).
inline constexpr TurretKind kTurretKinds[4] = {
    {701,
     160,
     1960,
     200,
     2000,
     64,
     19,
     19,
     {5, 7, 35, 37},
     8,
     20,
     true,
     3000,
     400,
     0.00157079633,
     1,
     30,
     553,
     554},
    {702, 5, 1005, 35, 1035, 32, 14, 14, {0, 0, 0, 0}, 0, 20, true, 3000, 400, 0.00157079633, 1, 26, 0, 557},
    {703,
     60,
     480,
     100,
     520,
     1,
     20,
     10,
     {6, 6, 32, 30},
     8,
     10,
     false,
     300,
     400,
     0.00314159265,
     14,
     30,
     555,
     0},
    {704,
     0,
     3000,
     40,
     3040,
     64,
     19,
     20,
     {5, 7, 35, 37},
     8,
     20,
     true,
     1500,
     500,
     0.00314159265,
     16,
     15,
     553,
     557},
};

// The kind of a turret type id, or null.
const TurretKind* FindTurretKind(std::int32_t typeId);

// The arc test turrets and gunships aim with. The arc runs counter-clockwise
// from `start` to `end` (both reduced into [0, 2*pi) first); when end <= start
// it wraps through 0, so the default arc 0..2*pi contains every angle. True
// when `angle` lies inside. Outside, with `clamp`, `angle` becomes the nearer
// arc end (measured around the circle) and the answer is false.
bool TurretArcTest(double start, double end, double& angle, bool clamp);

class GOTurret : public GOMoving {
 public:
  // A turret of kind typeId (701-704) cut from `sheet`, facing one of 64
  // directions at random and querying for targets after a random delay of
  // up to a second (both from the world's generator).
  GOTurret(World& world, const TurretKind& kind, Surface* sheet);
  ~GOTurret() override;

  // Targeting, turning, firing, destruction and the direction frame.
  void Update() override;
  // Target replies, line hits, damage, path costs, claims; the rest as GOMoving.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // ---- facing, for the gunships that carry turrets ----------------------------
  // Sets the barrel direction (reduced into [0, 2*pi)).
  void SetFacing(double angle);
  double GetFacing() const { return facing; }
  // Limits the barrel to the arc from `minAngle` counter-clockwise to
  // `maxAngle` (both reduced into [0, 2*pi)) and pulls the facing into it.
  void SetArc(double minAngle, double maxAngle);

  // The weapon in use (null when the weapon classes did not make it).
  Weapon* WeaponInUse() const;
  // The direction the barrel is turning towards this frame (after the lead).
  double Wanted() const { return wanted_; }
  // The base piece's position relative to the turret (703 only): hits from
  // the tower's own base placement never block its rays.
  void SetBaseOffset(std::int32_t dx, std::int32_t dy) {
    hasBase_ = true;
    baseDx_ = dx;
    baseDy_ = dy;
  }

  const TurretKind& kind;
  // Riding on a gunship: destroyed, it leaves no wreck piece (that would lie
  // under the deck and stop the ship for good).
  bool carried = false;
  double facing = 0;
  double traverseRate = 0;
  double arcMin = 0, arcMax = kTwoPi;
  std::int32_t range = 0;
  std::int32_t bestDistSq = 0;
  std::int32_t health = 0;
  bool aimed = false;
  std::unique_ptr<WeaponSet> weapons;
  ObjectHandle target;
  ObjectHandle candidate;
  std::int32_t retargetMs = 0;

 private:
  void QueryTargets();
  // Steps 3-6 of a frame with a target: range check, aim, turn, fire.
  void Engage(GameObject& locked);
  void Fire(GameObject& locked);
  void Destroy();
  void UpdateFrame();
  bool FromOwnBase(const GameObject* sender) const;

  double wanted_ = 0;
  bool hasBase_ = false;
  std::int32_t baseDx_ = 0, baseDy_ = 0;
};

// Registers type ids 701-704 with the object factory (once per process).
void RegisterTurretObjects();

}  // namespace bv
