// The air-strike jet (type id 722) and its ground shadow (723). The jet
// crosses the map horizontally at its target's height, drifts up or down
// towards the target and fires homing air-to-ground rockets while the target
// is ahead of it; it dies at the far edge and its shadow follows a frame
// later. A jet without a target (one placed on a map) only flies.
#pragma once

#include <cstdint>

#include "objects/weapon.h"
#include "world/moving.h"

namespace bv {

// Type ids of the jet and its shadow.
inline constexpr std::int32_t kJetTypeId = 722, kJetShadowTypeId = 723;

// What the creator of an air-strike jet (the air-strike weapon, the running-out
// clock of the game screen) asks of it: which side it starts from, whom it
// hunts and its shadow. The jet classes implement it.
class StrikeAircraft {
 public:
  virtual ~StrikeAircraft() = default;
  virtual void Aim(bool fromRight, ObjectHandle target, GameObject* shadow) = 0;
};

class GOF16 : public GOMoving, public StrikeAircraft {
 public:
  // A jet facing right, cut from `sheet`, carrying its rocket launcher.
  explicit GOF16(Surface* sheet);
  ~GOF16() override;

  void Update() override;
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Flies left (course pi, frame 1) when starting at the right edge, else
  // right; hunts `target`; `shadow` follows the jet.
  void Aim(bool fromRight, ObjectHandle target, GameObject* shadow) override;

  double speed = 0.5;              // px/ms along the course
  double course = 0;               // 0 (right) or pi (left)
  std::int32_t shadowOffset = 70;  // pixels the shadow is drawn below the jet
  ObjectHandle target;             // the player hunted; none: only fly
  WeaponSet weapons;               // the A/G Rocket launcher
  ObjectHandle shadow;
  bool fireLeft = false;     // the next rocket leaves 17 px above (else below) the centre
  bool soundPending = true;  // the fly-by sound has not played yet
  bool correcting = false;   // drifting towards the target's row
};

class GOF16Shadow : public GOMoving {
 public:
  explicit GOF16Shadow(Surface* sheet);

  // Follows the owning jet (its frame, shadowOffset pixels below it); dies
  // once the jet is gone or has let go of it.
  void Update() override;
  // A shadow takes part in nothing.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
};

// Registers type ids 722 and 723 with the object factory (once per process).
void RegisterJetObjects();

}  // namespace bv
