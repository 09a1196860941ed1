// Flames: burning, damage around the fire, spreading to the cells around it
// and the burnt pieces left behind.
#include "objects/flame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {

// Burns a fire on the map. The constructor picks the large or small sheet row, starts elapsedMs at
// a random point and counts the flame in liveFlames. The first flame starts the looping fire
// sound; a flame made while frameNo is 0 waits for an update with a nonzero step. Each Update
// follows the owner if the handle resolves and deals carried fractional damage within half the
// hit-box width. It then either rolls for sparks in the 3 x 3 cells around it or, once time is up,
// dies and sends MsgFlameOut. Release runs once per flame, from CanDelete or the destructor, and
// the last flame stops the loop.
struct FlameKind {
  std::int32_t x1, y1, x2, y2;  // frame 0 on the sheet
  HitBox hit;
  std::int32_t hotX, hotY;
};
constexpr FlameKind kLarge = {5, 660, 55, 720, {10, 30, 40, 60}, 25, 70};
constexpr FlameKind kSmall = {540, 685, 560, 720, {2, 12, 18, 33}, 10, 28};
constexpr std::int32_t kFrames = 9;
constexpr std::int32_t kFrameMs = 100;

// Flames alive, and whether they hold the fire loop (one hold for them all).
std::int32_t liveFlames = 0;
// Shared by every flame in the process: only startLoop sets it and only Release clears it, so the
// loop is never started twice.
bool loopPlaying = false;

void startLoop(World& world) {
  if (loopPlaying) return;
  loopPlaying = true;
  world.PlaySound(SfxFlameLoop, kEffectLoop);
}

}  // namespace

GOFlame::GOFlame(World& world, std::int32_t id, Surface* sheet) : home_(&world) {
  typeId = id;
  const FlameKind& k = id == kSmallFlameId ? kSmall : kLarge;
  width = k.x2 - k.x1;
  height = k.y2 - k.y1;
  surface = sheet;
  std::vector<SheetPos> strip;
  for (std::int32_t n = 0; n < kFrames; ++n) strip.push_back(SheetFrame(k.x1, k.y1, k.x2, k.y2, n));
  SetFrames(strip);
  SetFramePeriod(kFrameMs);
  hitBox = k.hit;
  SetHotSpot(k.hotX, k.hotY);
  layer = 2;
  category = 0;
  collidesWith = 0;
  if (sheet && sheet->depth() >= 16) blend = 255;
  // kFlameDurationMs / 4 is 3750, so the burn starts 0 to 3749 ms in.
  elapsedMs = world.Random() % (kFlameDurationMs / 4);

  if (world.frameNo != 0)
    startLoop(world);
  else
    loopPending_ = true;
  ++liveFlames;
}

GOFlame::~GOFlame() {
  Release();
}

void GOFlame::Release() {
  // counted_ turns a second call (CanDelete, then the destructor) into a no-op, so liveFlames
  // drops once per flame.
  if (!counted_) return;
  counted_ = false;
  if (--liveFlames == 0 && loopPlaying) {
    loopPlaying = false;
    // world may be unset when no world is attached; home_ is the world from the constructor.
    World* w = world ? world : home_;
    if (w) w->StopSound(SfxFlameLoop);
  }
}

bool GOFlame::CanDelete() {
  Release();
  return true;
}

std::int32_t GOFlame::LiveCount() {
  return liveFlames;
}

bool GOFlame::LoopPlaying() {
  return loopPlaying;
}

void GOFlame::Update() {
  World& w = *world;
  if (loopPending_ && w.step > 0) {
    loopPending_ = false;
    startLoop(w);
  }
  const std::int32_t oldFrame = frame;
  Animate(w.now);
  if (GameObject* carrier = w.Resolve(owner)) MoveExact(carrier->x, carrier->y + 7);

  // The frame comes from elapsedMs, not the clock: 2350 ms gives 23 % 9 = 5.
  frame = (elapsedMs / kFrameMs) % kFrames;

  // Whole damage now; the fraction is carried until it adds up to a point.
  const std::int32_t reach = (hitBox.right - hitBox.left) / 2;
  // With a 16 ms step at 0.03, amount is 0.48: nothing whole, so the carry grows 0.48, 0.96, 1.44.
  // On the third frame 1 point is dealt and 0.44 is kept.
  const double amount = static_cast<double>(w.step) * ratePerMs;
  const double whole = std::floor(amount);
  carry += amount - whole;
  const double extra = std::floor(carry);
  carry -= extra;
  w.QueryCircle(x, y, reach, MsgGroundBlast, this, static_cast<std::int32_t>(whole + extra), 0, 0, 0);

  elapsedMs += static_cast<std::int32_t>(w.step);
  if (elapsedMs < durationMs) {
    // Sparks: each cell of the block around the flame may catch fire. Cell
    // (0, 0) never does.
    const std::int32_t col = CellOf(x), row = CellOf(y);
    for (std::int32_t r = row - 1; r <= row + 1; ++r) {
      for (std::int32_t c = col - 1; c <= col + 1; ++c) {
        // Each of the nine cells rolls on its own, and the roll comes before the grid check, so
        // cells off the grid still draw a random number.
        if (w.Random() % kFlameIgniteOdds != 0) continue;
        if ((c == 0 && r == 0) || !w.InGrid(c, r)) continue;
        w.SendToCell(c, r, MsgIgnite, this, 0, 0, 0, 0);
      }
    }
  } else {
    dead = true;
    // A flame with zero duration dies without sending MsgFlameOut. The large flame's box is 30
    // wide, so this radius is 7 pixels.
    if (durationMs > 0) w.QueryCircle(x, y, (hitBox.right - hitBox.left) / 4, MsgFlameOut, this, 0, 0, 0, 0);
  }

  if (frame != oldFrame) MarkImageDirty();
}

void GOFlame::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                            std::int32_t c, std::int32_t d) {
  if (id == MsgOverlapProbe) return;
  GameObject::HandleMessage(id, sender, a, b, c, d);
}

void RegisterFlameObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId != kLargeFlameId && typeId != kSmallFlameId) return {};
      return {new GOFlame(world, typeId, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
