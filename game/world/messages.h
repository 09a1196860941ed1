// The world messages every object speaks (HandleMessage ids) and the object
// type ids the map files and the game use.
#pragma once

#include <cstdint>

namespace bv {

enum WorldMessage : std::int32_t {
  MsgTouch = 10,            // player, monster, gunship -> objects found: pick-ups, mines, switches react
  MsgOverlapProbe = 12,     // mover -> objects at its next position: a 0, b x, c y, d direction bits
  MsgLineHit = 14,          // hit object -> tracer: the ray stops
  MsgBlocked = 15,          // mover -> itself: blocked and cannot slide
  MsgGroundBlast = 16,      // explosions, flames, mines -> objects in range: a damage
  MsgFindTarget = 17,       // searchers -> targetable objects
  MsgTargetHere = 18,       // target -> searcher: a x, b y
  MsgOutOfWorld = 19,       // world -> querying object: a column outside, b row outside
  MsgIgnite = 20,           // explosions and flames -> a cell: burnable ground catches fire
  MsgFlameOut = 22,         // flame -> objects in its radius: burnable pieces burn down
  MsgCatchFire = 24,        // burning ground -> objects on it: burnable pieces spawn flames
  MsgCollision = 25,        // probed object -> mover and itself: a block x, b block y, c corner, d mover
  MsgGroundQuery = 26,      // mover -> the cell under it: ground answers MsgReply
  MsgReply = 27,            // answer to 26, 38, 43
  MsgLineProbe = 28,        // tracer -> cells along a ray: a start, b end (x*65536+y), c half width, d mask
  MsgEffectOn = 29,         // effect -> its player: a bits to set
  MsgEffectOff = 30,        // effect -> its player: a bits to clear
  MsgSteer = 31,            // direction tile -> gunship: a heading code, b x, c y
  MsgCellChanged = 32,      // world -> every object of a cell: terrain rewrites its path cost
  MsgPush = 33,             // moving object -> objects touching it: d touching sides
  MsgAirBlast = 34,         // air bursts -> objects in range: a damage
  MsgNeighbourGone = 35,    // destroyed wall -> its four neighbour cells: a column, b row
  MsgInheritState = 36,     // replacement terrain piece -> its cell: a old placement state
  MsgDamage = 37,           // projectile, monster -> object hit: a damage
  MsgWhoIsHere = 38,        // teleport -> objects in its area: everything answers MsgReply
  MsgTeleportCapture = 39,  // teleport -> movers inside: a x, b y, c destination (object serial)
  MsgTeleportDone = 40,     // jumper -> destination teleport
  MsgCollect = 41,          // weapon pick-up -> player or monster: a weapon type id, b ammunition
  MsgClaim = 42,            // planted flag -> objects in radius 75
  MsgFlagCall = 43,         // neutral flag -> objects in radius 70
  MsgRepair = 44,           // repair pad -> objects on it: a amount
  MsgMultiplierQuery = 45,  // pick-up -> 3 x 3 cells around it
  MsgMultiplier = 46,       // multiplier -> pick-up or effect: a factor
  MsgAttach = 47,           // pick-up at the first world frame -> 3 x 3 cells around it
  MsgGateSwitch0 = 48,      // gate control kind 0 -> gates in radius 30: open
  MsgGateSwitch1 = 49,      // gate control kind 1 -> gates in radius 30: close
};

// Direction bits of MsgOverlapProbe.
inline constexpr std::int32_t kDirLeft = 1, kDirRight = 2, kDirUp = 4, kDirDown = 8;

// Collision categories in use.
inline constexpr std::uint8_t kCategoryVehicle = 8;
inline constexpr std::uint8_t kCategoryBullet = 16;

// Cell edge in pixels.
inline constexpr std::int32_t kCellSize = 20;

}  // namespace bv
