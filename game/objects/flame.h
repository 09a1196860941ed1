// Flames (type ids 1110 large, 1111 small): a fire burning for up to 15
// seconds. It damages everything within half its width, now and then sets
// the cells around it alight, follows its owner (a burning wreck) when it has
// one, and when it burns out tells burnable pieces under it to become their
// burnt remains. One looping fire sound plays while any flame lives.
#pragma once

#include <cstdint>

#include "world/moving.h"

namespace bv {

inline constexpr std::int32_t kLargeFlameId = 1110, kSmallFlameId = 1111;
inline constexpr std::int32_t kFlameDurationMs = 15000;
// A flame sets each cell of the 3 x 3 block around it alight with a chance
// of one in this many per frame.
inline constexpr std::int32_t kFlameIgniteOdds = 800;

class GOFlame : public GOMoving {
 public:
  // A flame of type typeId (1110 or 1111) cut from `sheet`. Its burn starts
  // at a random point of the first quarter (flames lit together go out at
  // different times). Starts the fire loop when it is the first flame, except
  // while the world is still loading its map (frameNo 0): then the loop starts
  // once world time runs, so the map preview stays quiet.
  GOFlame(World& world, std::int32_t typeId, Surface* sheet);
  // Releases the bookkeeping if CanDelete has not (a world torn down with
  // flames alive), so the loop stops and the next round counts from zero.
  ~GOFlame() override;

  void Update() override;
  // Ignores overlap probes (flames never block movers); the rest goes to the
  // GameObject handler.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Drops the flame from the live count; the last one stops the loop. Always agrees.
  bool CanDelete() override;

  // Flames alive in the process (from creation to deletion).
  static std::int32_t LiveCount();
  // Whether the fire loop is playing.
  static bool LoopPlaying();

  std::int32_t durationMs = kFlameDurationMs;
  std::int32_t elapsedMs = 0;
  double ratePerMs = 0.03;
  double carry = 0;  // fractional damage not yet dealt

 private:
  void Release();
  World* home_ = nullptr;  // the world it was made for (sounds before insertion)
  bool counted_ = true;
  bool loopPending_ = false;  // made while loading: start the loop once world time runs
};

// Registers type ids 1110-1111 with the object factory (once per process).
void RegisterFlameObjects();

}  // namespace bv
