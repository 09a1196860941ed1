// The pointer: a small arrow circling a player and pointing towards another
// player who is far away. The game screen creates it every 30 seconds of
// world time; it lives five seconds or until either player is gone.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

// Type id of the pointer at player 0; the pointer at player k is this + k.
inline constexpr std::int32_t kPointerTypeId = 810;

class GOPointer : public GOMoving {
 public:
  // The arrow pointing at player `pointeeNumber` (type id 810 + that number).
  GOPointer(std::int32_t pointeeNumber, Surface* sheet);

  void Update() override;
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  std::int32_t lifeMs = 5000;
  std::int32_t elapsedMs = 0;
  ObjectHandle pointee;
};

// Registers type ids 810-813 with the object factory (once per process).
void RegisterPointerObjects();

}  // namespace bv
