// Weapon crates, power-ups and multipliers: creation from the map, pick-up by
// the vehicle that drives over them.
#include "objects/collectable.h"

#include <algorithm>
#include <limits>

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
constexpr std::int32_t kFirstEffectId = 1120;
constexpr std::int32_t kWeaponTypeBase = 1310;
// The effect rides 9 pixels below its owner's position.
constexpr std::int32_t kEffectOffsetY = 9;

constexpr std::int32_t kMultiplierFactors[kLastMultiplierId - kFirstMultiplierId + 1] = {2,   5,   10,    50,
                                                                                         100, 500, 100000};

// The sum is taken in 64 bits, where two int32 values cannot overflow, then clamped back; for
// example, INT32_MAX + 1 stays INT32_MAX.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool isPlayerType(std::int32_t id) {
  return id >= 500 && id <= 503;
}

// A 20 x 20 single-frame pick-up or marker: frame n of the strip at
// (x1, y1), hot spot (9, 9), standing at (9, 9) inside its map cell.
void setUpMarker(GameObject& o, std::int32_t typeId, std::int32_t x1, std::int32_t y1, std::int32_t n) {
  const SheetPos pos = SheetFrame(x1, y1, x1 + 20, y1 + 20, n);
  o.SetFrameSource(pos.x, pos.y);
  o.typeId = typeId;
  o.SetHotSpot(9, 9);
  o.hitBox = {0, 0, 20, 20};
  o.category = 4;
  o.collidesWith = 8;
  o.layer = 1;
  o.MoveTo(9, 9);
}
}  // namespace

std::int32_t MultiplierFactor(std::int32_t typeId) {
  if (typeId < kFirstMultiplierId || typeId > kLastMultiplierId) return 1;
  return kMultiplierFactors[typeId - kFirstMultiplierId];
}

// ---- pick-ups ----------------------------------------------------------------------

GOCollectable::GOCollectable(std::int32_t id, Surface* sheet) : GameObject(20, 20, 1, sheet) {
  // Every id outside the power-up range is cut from the crate strip at frame id - 1311, so a crate
  // 1315 uses frame 4, while power-up 1351 uses frame 1 of the strip at (180, 480).
  if (id >= kFirstPowerUpId && id <= kLastPowerUpId)
    setUpMarker(*this, id, 180, 480, id - kFirstPowerUpId);
  else
    setUpMarker(*this, id, 420, 480, id - kFirstCrateId);
}

// Covers the 3 x 3 block of cells around the own cell; InGrid skips the cells that fall off the
// map's edge.
void GOCollectable::SendAround(std::int32_t id) {
  const std::int32_t col = CellOf(x), row = CellOf(y);
  for (std::int32_t r = row - 1; r <= row + 1; ++r)
    for (std::int32_t c = col - 1; c <= col + 1; ++c)
      if (world->InGrid(c, r)) world->SendToCell(c, r, id, this, 0, 0, 0, 0);
}

void GOCollectable::Update() {
  Animate(world->now);
  // The announcement goes out only on frame 1, and MsgTouch ignores every touch up to that frame,
  // so no pick-up is collected before the multipliers have counted it.
  if (world->frameNo == 1) SendAround(MsgAttach);
}

void GOCollectable::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                                  std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgTouch: {
      if (!sender || dead || !world || world->frameNo <= 1) return;
      const bool byPlayer = isPlayerType(sender->typeId);
      if (!byPlayer && sender->typeId != kMonsterTypeId) return;
      // A monster leaves crates where they are, and asks no multiplier for
      // them: the multipliers keep serving the pick-up for whoever takes it.
      if (!IsPowerUp() && !byPlayer) return;
      // Reset, then summed from the MsgMultiplier answers of the neighbours: factors 2 and 5
      // around a crate give 7, not 10. With no answer the factor is 1.
      factor = 0;
      SendAround(MsgMultiplierQuery);
      if (factor <= 0) factor = 1;
      // Marked dead before anything is handed out, so a second touch in the same frame fails the
      // dead check above.
      dead = true;
      if (!IsPowerUp()) {
        // The crate's weapon type is its id minus 1310, so crate 1315 gives weapon 5, with factor
        // as the amount.
        sender->HandleMessage(MsgCollect, this, typeId - kWeaponTypeBase, factor, 0, 0);
        world->PlaySound(world->Random() % 2 == 0 ? SfxAmmo1 : SfxAmmo2, 0);
        return;
      }
      // The effect id keeps the power-up's offset: power-up 1351 creates object 1121.
      const std::int32_t effectId = kFirstEffectId + (typeId - kFirstPowerUpId);
      // Each created effect belongs to the collector, rides 9 pixels below it and learns the
      // summed factor.
      for (GameObject* effect : ObjectFactory::CreateObject(*world, effectId)) {
        effect->owner = sender->Handle();
        effect->MoveTo(sender->x, sender->y + kEffectOffsetY);
        world->InsertObject(effect);
        effect->HandleMessage(MsgMultiplier, this, factor, 0, 0, 0);
      }
      return;
    }
    case MsgMultiplier:
      // This is where the multipliers' answers to SendAround(MsgMultiplierQuery) accumulate.
      factor = saturatingAdd(factor, a);
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

// ---- multipliers -------------------------------------------------------------------

GOMultiplier::GOMultiplier(std::int32_t id, Surface* sheet)
    : GameObject(20, 20, 1, sheet), factor_(MultiplierFactor(id)) {
  setUpMarker(*this, id, 280, 480, id - kFirstMultiplierId);
}

void GOMultiplier::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                                 std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgAttach:
      // Counts the pick-ups that announced themselves on frame 1.
      attached = saturatingAdd(attached, 1);
      return;
    case MsgMultiplierQuery:
      // Every query decrements the count, whichever pick-up sends it: two announced crates give 2,
      // and after both are collected it reaches 0 and the multiplier dies.
      if (sender) sender->HandleMessage(MsgMultiplier, this, factor_, 0, 0, 0);
      attached = saturatingAdd(attached, -1);
      if (attached <= 0) dead = true;
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterCollectableObjects() {
  // The static local runs its initialiser once, so repeated calls register the factory callback
  // only a single time.
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if ((typeId >= kFirstCrateId && typeId <= kLastCrateId) ||
          (typeId >= kFirstPowerUpId && typeId <= kLastPowerUpId))
        return {new GOCollectable(typeId, world.Sheet())};
      if (typeId >= kFirstMultiplierId && typeId <= kLastMultiplierId)
        return {new GOMultiplier(typeId, world.Sheet())};
      // Ids outside the three ranges yield an empty list, leaving them to other registered
      // callbacks.
      return {};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
