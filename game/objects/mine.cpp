// Laid mines and explosive barrels: arming, triggering and pushing.
#include "objects/mine.h"

#include <algorithm>
#include <limits>

#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
constexpr std::int32_t kMineFrames = 8;
constexpr std::int32_t kMineStartFrame = 2;
constexpr std::int32_t kExplosionId = 1101;
constexpr std::int32_t kBarrelBlastDamage = 200;
constexpr std::int32_t kBarrelBlastRadius = 30;
}  // namespace

std::int32_t MineGroundFrame(std::int32_t g) {
  if (g <= 103) return 0;
  // The answer comes in a message: keep any value on the strip.
  const std::int64_t f = (static_cast<std::int64_t>(g) - 104) / 28 + 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(f, kMineFrames - 1));
}

GOMine::GOMine(std::int32_t id, Surface* sheet)
    : GOMoving(20, id == kBarrelId ? 30 : 20, id == kBarrelId ? 1 : kMineFrames, sheet) {
  typeId = id;
  if (IsBarrel()) {
    SetFrameSource(780, 110);
    SetHotSpot(10, 20);
    hitBox = {1, 11, 19, 29};
    category = 8;
    collidesWith = 9;
    layer = 2;
    driveWeight = 0.5;
    // Barrels start armed, and their ownerOnIt handling in Update has no effect on that.
    armed = true;
    MoveTo(10, 10);
  } else {
    std::vector<SheetPos> table;
    for (std::int32_t n = 0; n < kMineFrames; ++n) table.push_back(SheetFrame(300, 1400, 320, 1420, n));
    SetFrames(table);
    frame = kMineStartFrame;
    SetHotSpot(9, 9);
    hitBox = {2, 2, 18, 18};
    category = 4;
    collidesWith = 12;
    layer = 1;
    // The first Update asks the cell under the mine for its ground; the reply arrives as MsgReply
    // and picks the frame.
    colourPending = true;
    MoveTo(9, 9);
  }
}

void GOMine::Update() {
  if (IsBarrel())
    GOMoving::Update();
  else
    Animate(world->now);
  if (colourPending) {
    colourPending = false;
    world->SendToCell(CellOf(x), CellOf(y), MsgGroundQuery, this, 0, 0, 0, 0);
  }
  // Armed once an update passed without the layer touching it.
  if (!ownerOnIt) armed = true;
  ownerOnIt = false;
  if (!triggered) return;
  fuseMs -= static_cast<std::int32_t>(world->step);
  // A fuse of 100 ms with 16 ms steps runs out on the seventh update (100 - 112 = -12); a touch
  // sets it to 0, so the blast comes in the next update.
  if (fuseMs >= 1) return;
  dead = true;
  for (GameObject* explosion : ObjectFactory::CreateObject(*world, kExplosionId)) {
    explosion->MoveTo(x, y);
    world->InsertObject(explosion);
  }
  // The mine is the blast's sender, so its own handler ignores it.
  if (IsBarrel())
    world->QueryCircle(x, y, kBarrelBlastRadius, MsgGroundBlast, this, kBarrelBlastDamage, 0, 0, 0);
}

void GOMine::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                           std::int32_t c, std::int32_t d) {
  // A dead mine answers nothing, so several blasts reaching it in one frame cannot trigger it
  // again.
  if (sender == this || dead) return;
  switch (id) {
    case MsgTouch:
      if (IsOwnedBy(sender)) ownerOnIt = true;
      // The blast follows in the next update; the layer coming back onto an
      // armed mine sets it off like anyone else.
      if (armed) {
        triggered = true;
        fuseMs = 0;
      }
      return;
    case MsgLineHit:
    case MsgBlocked:
    case MsgCollision:
      // The layer's own hits, blocks and collisions stop here, skipping GOMoving's handling.
      if (IsOwnedBy(sender)) return;
      break;
    case MsgGroundBlast:
    case MsgDamage:
      if (!IsBarrel()) break;
      {
        // Computed in 64 bits and clamped to [0, INT32_MAX]: 40 hit points minus 50 damage gives 0
        // and lights the 100 ms fuse.
        const std::int64_t left = static_cast<std::int64_t>(hitPoints) - a;
        hitPoints = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(left, 0, std::numeric_limits<std::int32_t>::max()));
        if (hitPoints == 0) triggered = true;
      }
      return;
    case MsgReply:
      if (IsBarrel()) break;
      if (const std::int32_t f = MineGroundFrame(a); f != frame) {
        frame = f;
        // The new colour shows at the next redraw of the mine's cells.
        MarkImageDirty();
      }
      return;
    default:
      break;
  }
  GOMoving::HandleMessage(id, sender, a, b, c, d);
}

void RegisterMineObjects() {
  // The function-local static runs the registration once, even across threads.
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId != kLaidMineId && typeId != kBarrelId) return {};
      return {new GOMine(typeId, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
