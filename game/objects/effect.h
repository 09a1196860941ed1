// Power-up effects (type ids 1120-1122): force field, speed and
// invisibility. An effect rides on its owner (a player or a monster), tells
// it every frame that the effect is on (MsgEffectOn with the owner's effect
// bit) and tells it once when the time is up (MsgEffectOff). Only the force
// field is drawn; while at least one force field hums, the looping hum plays.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kFirstEffectId = 1120, kLastEffectId = 1122;
// How long an effect lasts before any multiplier.
inline constexpr std::int32_t kEffectDurationMs = 15000;

class GOEffect : public GOMoving {
 public:
  // An effect of type typeId (1120-1122); the force field is cut from `sheet`.
  // The creator sets the owner and the position, then inserts it.
  GOEffect(std::int32_t typeId, Surface* sheet);
  // Releases the bookkeeping if CanDelete has not (a world torn down with
  // the effect still alive), so the next round starts from zero.
  ~GOEffect() override;

  void Update() override;
  // MsgMultiplier multiplies the duration by the first argument (saturated to
  // the int32 range, so a huge factor means "very long", never "over at
  // once"); everything else goes to the GameObject handler.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Drops this effect from the live counts and, for the last humming force
  // field, stops the hum. Always agrees.
  bool CanDelete() override;

  // Live effects of a kind (1120-1122): counted from creation to deletion.
  static std::int32_t LiveCount(std::int32_t typeId);
  // Force fields holding the hum: each joins when it plays its start sound
  // and leaves when it is deleted. The hum starts when the first joins and
  // stops when the last leaves.
  static std::int32_t HumHolders();

  // The owner's effect bit: EffectShield, EffectSpeed or EffectInvisible.
  std::int32_t ownerBit = 0;
  std::int32_t durationMs = kEffectDurationMs;
  std::int32_t elapsedMs = 0;

 private:
  void Release();
  bool counted_ = true;
  bool started_ = false;    // start sound played
  bool humHolder_ = false;  // holds the force-field hum
};

// Registers type ids 1120-1122 with the object factory (once per process).
void RegisterEffectObjects();

}  // namespace bv
