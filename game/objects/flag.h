// Flags (type ids 870-874): a neutral flag (870) stands on the map until a
// player comes near; it is then replaced by a flag in that player's colour
// (871-874, the player with type id 500-503), owned by him.
//
// How a capture reaches other objects: half a second after a flag comes into
// being it sends MsgClaim once to every object within 75 pixels
// (World::QueryCircle round its hot spot), with the flag's owner as the
// sender and all four parameters 0:
//   - a player flag sends the capturing player (a GOPlayer, type id 500-503):
//     turrets, helicopters and dens change to his side, and a neutral flag in
//     reach is captured by him in turn (so captures chain);
//   - a neutral flag sends no sender (null): turrets around it fall dormant,
//     dens stop spawning.
// A receiver reads the new side from the sender alone; the flag keeps no list
// of what it claimed and never claims again.
//
// A neutral flag calls the players within 70 pixels (MsgFlagCall, sender the
// flag); a player answers MsgReply. The first answer or player claim captures
// it: the capture sound, the player's flag in its place, the neutral one
// dead. Only players capture: claims and replies from anything else are
// ignored. A player flag placed by a test map belongs to that player when he
// takes part in the round and is a neutral flag otherwise.
#pragma once

#include <cstdint>

#include "world/game_object.h"

namespace bv {

class World;

inline constexpr std::int32_t kNeutralFlagId = 870;
inline constexpr std::int32_t kFirstPlayerFlagId = 871, kLastPlayerFlagId = 874;
// The flag of a player: the player's type id (500-503) plus this.
inline constexpr std::int32_t kPlayerFlagOffset = 371;
// Age at which a flag claims its surroundings, and the reach of claims and calls.
inline constexpr std::int32_t kFlagClaimAgeMs = 500;
inline constexpr std::int32_t kFlagClaimRadius = 75;
inline constexpr std::int32_t kFlagCallRadius = 70;
inline constexpr std::int32_t kFlagCallPeriodMs = 800;

class GOFlag : public GameObject {
 public:
  // The flag of type id 870-874 cut from `sheet`, standing at its position
  // inside a map cell, with a random animation phase from the world's generator.
  GOFlag(World& world, std::int32_t typeId, Surface* sheet);

  // Claims once at half a second of age, calls players while neutral, waves.
  void Update() override;
  // A player's MsgReply or MsgClaim captures a neutral flag.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  bool IsNeutral() const { return typeId == kNeutralFlagId; }

  std::int32_t ageMs = 0;
  bool announced = false;  // the claim went out
  std::int32_t phase = 0;  // animation offset in ms (0..999)

 private:
  // Shows the strip of a flag type id and takes that id.
  void Become(std::int32_t typeId);
  // A test map's player flag without an owner: its player's, or neutral.
  void BindToPlayer();
  void Capture(GameObject& player);
};

// Registers type ids 870-874 with the object factory (once per process).
void RegisterFlagObjects();

}  // namespace bv
