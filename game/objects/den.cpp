// The monsters' den: the release timing and the walk of a fresh monster out
// of the den.
#include "objects/den.h"

#include <algorithm>

#include "objects/monster.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
// Facing straight down, out of the den's mouth.
constexpr double kFacingDown = 4.71238898;
// The first monster is due 1000 to 10999 ms after the den is made, since the random spread is
// taken modulo 10000.
constexpr std::int32_t kFirstSpawnMinMs = 1000, kFirstSpawnSpreadMs = 10000;
// Later monsters come 40000 to 44999 ms apart.
constexpr std::int32_t kSpawnMinMs = 40000, kSpawnSpreadMs = 5000;
// An occupied den tries again this soon.
constexpr std::int32_t kRetryMs = 100;
}  // namespace

GOWolfsDen::GOWolfsDen(World& world, Surface* sheet) : GameObject(80, 70, 2, sheet) {
  SetFrames({SheetFrame(140, 580, 220, 650, 0), SheetFrame(140, 580, 220, 650, 1)});
  typeId = kWolfsDenTypeId;
  SetHotSpot(40, 29);
  hitBox = {5, 10, 75, 65};
  category = 8;
  collidesWith = 9;
  hardness = 30;
  layer = 2;
  MoveTo(40, 29);
  spawnMs = kFirstSpawnMinMs + world.Random() % kFirstSpawnSpreadMs;
}

GOWolfsDen::~GOWolfsDen() = default;

void GOWolfsDen::Update() {
  if (!active || !world) return;
  World& w = *world;
  Animate(w.now);
  // A den that owns itself counts no time down, so it never reaches a spawn.
  if (owner != Handle()) spawnMs -= static_cast<std::int32_t>(w.step);
  // `clear` is still true here only if no touch arrived since the last update, so the monster that
  // walked out is set free once nothing stands on the den.
  if (clear && lastMonster) {
    if (auto* m = dynamic_cast<GOMonsu*>(w.Resolve(lastMonster))) m->free = true;
    lastMonster = {};
  }
  // A due den that is occupied retries every 100 ms instead of waiting a full period.
  if (spawnMs < 1) {
    if (clear) {
      spawnMs = kSpawnMinMs + w.Random() % kSpawnSpreadMs;
      // The factory may hand back other objects with the monster; those are placed at the same
      // spot but are not tracked as the fresh monster.
      for (GameObject* made : ObjectFactory::CreateObject(w, kMonsuTypeId)) {
        if (auto* m = dynamic_cast<GOMonsu*>(made)) {
          m->MoveExact(x, y + kSpawnDy);
          m->heading = kFacingDown;
          m->free = false;
          m->owner = owner;
          w.InsertObject(m);
          lastMonster = m->Handle();
        } else {
          made->MoveTo(x, y + kSpawnDy);
          w.InsertObject(made);
        }
      }
    } else {
      spawnMs = kRetryMs;
    }
  }
  // Clearing `active` makes every later update return at once, so the collapse sound plays a
  // single time.
  if (health < 1) {
    w.PlaySound(SfxCollapse, 0);
    active = false;
    frame = 1;
    MarkImageDirty();
  }
  // This reset lets touches that arrive before the next update mark the den as occupied.
  clear = true;
}

void GOWolfsDen::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgTouch:
      clear = false;
      return;
    case MsgOverlapProbe:
      // The fresh monster walks out through the den.
      if (sender && lastMonster && sender->Handle() == lastMonster) return;
      GameObject::HandleMessage(id, sender, a, b, c, d);
      return;
    case MsgGroundBlast:
      // Negative blast amounts are treated as zero, and health never drops below zero.
      health = std::max(0, health - std::max(0, a));
      return;
    case MsgDamage:
      // Direct hits do not harm the den.
      return;
    case MsgCellChanged: {
      const HitBox box = BoxAt(x, y);
      // The `- 1` keeps a box edge lying exactly on a cell boundary from marking the next cell
      // impassable.
      for (std::int32_t r = CellOf(box.top); r <= CellOf(box.bottom - 1); ++r)
        for (std::int32_t col = CellOf(box.left); col <= CellOf(box.right - 1); ++col)
          world->SetCost(col, r, kImpassable, false);
      return;
    }
    case MsgClaim:
      owner = sender ? sender->Handle() : Handle();
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

void RegisterDenObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId != kWolfsDenTypeId) return {};
      return {new GOWolfsDen(world, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
