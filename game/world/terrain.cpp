// Terrain pieces: the type table, shared placement objects, damage and
// burning.
#include "world/terrain.h"

#include <string>

#include "core/log.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
// Rows are scanned in order by FindTerrainRow. The columns follow TerrainRow: id range, layer,
// category, hardness, hot spot, source rectangle and hit box.
constexpr TerrainRow kTerrain[] = {
    {100, 131, 0, 2, 0, 10, 10, 0, 0, 20, 20, {0, 0, 20, 20}},
    {132, 159, 0, 1, 0, 10, 10, 640, 0, 660, 20, {6, 6, 13, 13}},
    {160, 243, 0, 2, 0, 10, 10, 400, 20, 420, 40, {0, 0, 20, 20}},
    {244, 271, 0, 8, 20, 10, 10, 480, 60, 500, 80, {0, 0, 20, 20}},
    {272, 299, 0, 2, 0, 10, 10, 0, 440, 20, 460, {0, 0, 20, 20}},
    {505, 510, 2, 8, 0, 25, 50, 245, 100, 295, 159, {20, 42, 30, 52}},
    {511, 516, 1, 4, 0, 10, 10, 240, 160, 260, 180, {5, 5, 15, 15}},
    {517, 522, 2, 8, 0, 6, 21, 544, 190, 556, 214, {4, 14, 9, 24}},
    {523, 523, 2, 8, 0, 20, 50, 550, 220, 590, 280, {15, 42, 25, 52}},
    {524, 524, 2, 8, 0, 10, 50, 600, 220, 620, 280, {5, 42, 15, 52}},
    {525, 526, 2, 8, 0, 10, 30, 660, 180, 680, 220, {5, 22, 15, 32}},
    {550, 552, 2, 8, 20, 10, 10, 360, 160, 380, 180, {4, 4, 16, 16}},
    {553, 553, 1, 0, 20, 13, 13, 706, 170, 733, 196, {0, 0, 0, 0}},
    {554, 554, 1, 8, 20, 13, 23, 686, 1046, 714, 1074, {1, 4, 26, 27}},
    {555, 556, 2, 8, 10, 16, 33, 63, 468, 97, 517, {3, 26, 29, 42}},
    {557, 557, 1, 8, 20, 13, 23, 644, 1044, 676, 1076, {3, 6, 28, 29}},
    {560, 575, 2, 8, 20, 10, 10, 240, 80, 260, 100, {2, 2, 18, 18}},
    {576, 591, 2, 8, 20, 10, 10, 180, 460, 200, 480, {2, 2, 18, 18}},
    {650, 650, 1, 4, 0, 20, -20, 200, 520, 240, 580, {0, 0, 0, 0}},
    {651, 651, 1, 4, 0, 30, -20, 240, 520, 300, 560, {0, 0, 0, 0}},
    {820, 835, 2, 8, 20, 10, 10, 480, 960, 500, 980, {2, 2, 18, 18}},
    {836, 851, 2, 8, 20, 10, 10, 480, 980, 500, 1000, {2, 2, 18, 18}},
    {800, 807, 4, 0, 0, 10, 10, 420, 160, 421, 161, {0, 0, 0, 0}},
    {751, 751, 1, 2, 0, 20, 20, 720, 1040, 760, 1080, {0, 0, 0, 0}},
};

// Hit boxes of the blocking ground 244-271, one per pair of ids.
constexpr HitBox kBlockingGroundBoxes[14] = {
    {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 6, 20, 20}, {0, 6, 14, 20}, {0, 0, 14, 20},
    {0, 0, 14, 14}, {0, 0, 20, 14}, {6, 0, 20, 14}, {6, 0, 20, 20}, {6, 6, 20, 20},
    {4, 0, 20, 16}, {4, 4, 20, 20}, {0, 4, 16, 20}, {0, 0, 16, 16},
};

// Ids 576-591 sit between the wall ranges but are not walls.
bool isWallId(std::int32_t id) {
  return (id >= 560 && id <= 575) || (id >= 820 && id <= 851);
}
// Burnable pieces are the odd ids in 505-549. Burning replaces each with the even id above it, the
// burnt remains (for example, 505 becomes 506).
bool isBurnable(std::int32_t id) {
  return id >= 505 && id <= 549 && (id % 2) == 1;
}
bool isBurntRemains(std::int32_t id) {
  return id >= 505 && id <= 548 && (id % 2) == 0;
}
// id - wallBase(id), from 0 to 15, holds the connection bits that MsgNeighbourGone clears.
std::int32_t wallBase(std::int32_t id) {
  return id >= 836 ? 836 : (id >= 820 ? 820 : 560);
}

SheetPos frameOf(const TerrainRow& row, std::int32_t id) {
  return SheetFrame(row.x1, row.y1, row.x2, row.y2, id - row.first);
}
}  // namespace

const TerrainRow* FindTerrainRow(std::int32_t typeId) {
  for (const TerrainRow& row : kTerrain)
    if (typeId >= row.first && typeId <= row.last) return &row;
  return nullptr;
}

std::int32_t GroundSpeedPercent(std::int32_t id) {
  // Example: 250 falls past 215 and stops at 271, giving 40 percent. Ids 272-499 get 60.
  if (id >= 500) return 100;
  if (id < 104) return 90;
  if (id <= 159) return 80;
  if (id <= 187) return 100;
  if (id <= 215) return 60;
  if (id <= 271) return 40;
  return 60;
}

std::int32_t TerrainPathCost(std::int32_t id, std::uint8_t category) {
  // Category alone decides impassability, before the id ranges are checked.
  if (category == 8 || category == 1) return kImpassable;
  if (id >= 500) return 1;
  if (id >= 272) return 7;
  if (id >= 216) return 10;
  if (id >= 188) return 7;
  if (id >= 160) return 4;
  return 5;
}

GOMultiple::GOMultiple(const TerrainRow& row, std::int32_t id, Surface* sheet)
    : GameObject(frameOf(row, id).x, frameOf(row, id).y, frameOf(row, id).x + (row.x2 - row.x1),
                 frameOf(row, id).y + (row.y2 - row.y1), sheet) {
  unique = false;
  typeId = id;
  layer = row.layer;
  category = row.category;
  hardness = row.hardness;
  collidesWith = 0;
  // Ids 244-271 take one box per pair of ids. For example, 247 uses index (247 - 244) / 2 = 1.
  hitBox = (id >= 244 && id <= 271) ? kBlockingGroundBoxes[(id - 244) / 2] : row.hit;
  hotX = row.hotX;
  hotY = row.hotY;
  // Layer 0 pieces copy without the colour key.
  if (layer == 0) colourKey = false;
  const SheetPos f = frameOf(row, id);
  auto mod20 = [](std::int32_t v) { return ((v % 20) + 20) % 20; };
  // This places the hot spot relative to the frame's cell. For example, id 505 has frame x 245,
  // hit left 20 and hotX 25, so offsetX = mod20(265) + 25 - 20 = 10.
  offsetX = mod20(f.x + hitBox.left) + hotX - hitBox.left;
  offsetY = mod20(f.y + hitBox.top) + hotY - hitBox.top;
  // The qualified call runs Sprite's MoveTo, not any override in the derived classes.
  Sprite::MoveTo(offsetX, offsetY);
}

bool GOMultiple::IsWall() const {
  return isWallId(typeId);
}

void GOMultiple::Replace(std::int32_t newId) {
  if (!world || newId == typeId) return;
  // The new pieces go at the placement being handled (the world's current cell position), not at
  // this shared sprite's own position.
  const std::int32_t px = world->curX, py = world->curY;
  for (GameObject* made : ObjectFactory::CreateObject(*world, newId)) {
    made->MoveTo(px, py);
    world->InsertObject(made);
  }
}

void GOMultiple::RemoveCurrentPlacement() {
  if (!world) return;
  // dead and pendingRemovals mark the shared object for the placement removal; CanDelete later
  // decides whether the object itself goes.
  dead = true;
  ++pendingRemovals;
  world->curState = -1;
}

// Example: with count 3, two placements removed in one step give pendingRemovals 2. The first call
// leaves count 2 with dead still set. The second leaves count 1, clears dead and resets pending to
// 0, and returns false.
bool GOMultiple::CanDelete() {
  if (!world) return true;
  TerrainRegistry::Entry* e = world->Terrain().Find(typeId);
  // If the registry does not hold this object under its id, dead is cleared so the object stays,
  // and no count changes.
  if (!e || e->object != this) {
    writeLog("Multiple type to be deleted does not exist in type list!!!");
    dead = false;
    return false;
  }
  --e->count;
  const std::int32_t before = pendingRemovals--;
  if (before <= 1) {
    dead = false;
    pendingRemovals = 0;
  }
  if (e->count <= 0) {
    // Setting typeId to 1 frees the entry for Add while Find skips it.
    e->typeId = 1;
    e->object = nullptr;
    e->count = 0;
    return true;
  }
  return false;
}

void GOMultiple::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  // A destroyed wall tells its neighbours, which may be placements of this
  // same shared object: for that message the sender check would drop them.
  if (sender == this && id != MsgNeighbourGone) return;
  if (!world) return;
  World& w = *world;
  // curX/curY/curState describe the placement the world is dispatching to; this shared object has
  // no per-placement fields of its own.
  const std::int32_t col = w.curX / kCellSize, row = w.curY / kCellSize;
  switch (id) {
    case MsgTouch:
      if (typeId >= 800 && typeId <= 807 && sender)
        sender->HandleMessage(MsgSteer, this, (802 - typeId) * 8, w.curX, w.curY, 0);
      return;
    case MsgGroundBlast: {
      if (IsWall()) {
        // Damage accumulates in the placement's state in 64 bits, then is clamped at 0. For
        // example, state 150 plus 40 stores 190, while state 150 plus 60 reaches 210 and destroys
        // the wall.
        const std::int64_t damage = static_cast<std::int64_t>(a) + w.curState;
        if (damage < 200) {
          w.curState = static_cast<std::int32_t>(damage < 0 ? 0 : damage);
          return;
        }
        // Walls 836-851 are removed and tell the cells above, right, below and left. Ids 820-835
        // become id + 16, and 560-575 become id + 260 (for example, 565 becomes 825).
        if (typeId >= 836) {
          w.SendToCell(col, row - 1, MsgNeighbourGone, this, col, row, 0, 0);
          w.SendToCell(col + 1, row, MsgNeighbourGone, this, col, row, 0, 0);
          w.SendToCell(col, row + 1, MsgNeighbourGone, this, col, row, 0, 0);
          w.SendToCell(col - 1, row, MsgNeighbourGone, this, col, row, 0, 0);
        } else {
          Replace(typeId >= 820 ? typeId + 16 : typeId + 260);
        }
        RemoveCurrentPlacement();
      } else if (isBurntRemains(typeId)) {
        const std::int64_t damage = static_cast<std::int64_t>(a) + w.curState;
        if (damage < 200) {
          w.curState = static_cast<std::int32_t>(damage < 0 ? 0 : damage);
          return;
        }
        RemoveCurrentPlacement();
      }
      return;
    }
    case MsgIgnite:
      // Only unburnt (state 0) layer 0 pieces outside category 1 ignite. The shared sprite moves
      // to this placement before the query, and state 1 stops a second ignition.
      if (layer == 0 && category != 1 && w.curState == 0) {
        Sprite::MoveTo(w.curX, w.curY);
        const std::int32_t px = w.curX, py = w.curY;
        w.QueryRect(MsgCatchFire, this, 0, 0, 0, 0);
        // The query can move the world's current position, so it is restored before setting this
        // placement's state.
        w.curX = px, w.curY = py;
        w.curState = 1;
      }
      return;
    case MsgFlameOut:
      // Burnable ids and 555 turn into id + 1. Other layer 0 ground returns to state 0 and can
      // burn again.
      if (isBurnable(typeId) || typeId == 555) {
        Replace(typeId + 1);
        RemoveCurrentPlacement();
      } else if (layer == 0) {
        w.curState = 0;
      }
      return;
    case MsgCatchFire:
      if (isBurnable(typeId)) {
        // Ids 511-522 get flame 1111 one pixel lower. Larger pieces get 1110 with a hot spot at
        // height 70 for 505-510 and 50 otherwise.
        const bool small = typeId >= 511 && typeId <= 522;
        const std::int32_t flameId = small ? 1111 : 1110;
        for (GameObject* flame : ObjectFactory::CreateObject(w, flameId)) {
          if (!small) flame->SetHotSpot(25, typeId <= 510 ? 70 : 50);
          flame->MoveTo(w.curX, small ? w.curY + 1 : w.curY);
          w.InsertObject(flame);
        }
      }
      return;
    case MsgGroundQuery:
      // Only ground ids below 500 reply, giving the id and its speed percent.
      if (typeId < 500 && sender)
        sender->HandleMessage(MsgReply, this, typeId, GroundSpeedPercent(typeId), 0, 0);
      return;
    case MsgCellChanged:
      w.SetCost(col, row, TerrainPathCost(typeId, category), false);
      return;
    case MsgNeighbourGone: {
      if (!IsWall()) return;
      const std::int32_t base = wallBase(typeId);
      std::int32_t bits = typeId - base;
      // a and b are the removed wall's column and row. The bits are 1 above, 2 right, 4 below and
      // 8 left, and only the first matching side is cleared. For example, wall 575 (bits 15)
      // losing its upper neighbour becomes 574.
      if (b < row)
        bits &= ~1;
      else if (a > col)
        bits &= ~2;
      else if (b > row)
        bits &= ~4;
      else if (a < col)
        bits &= ~8;
      if (base + bits == typeId) return;  // no connection towards the gap: nothing changes
      // The damage is saved before Replace. MsgInheritState then hands it to the new wall in this
      // cell, while the sender check keeps this old piece from taking it.
      const std::int32_t old = w.curState;
      Replace(base + bits);
      w.SendToCell(col, row, MsgInheritState, this, old, 0, 0, 0);
      RemoveCurrentPlacement();
      return;
    }
    case MsgInheritState:
      if (IsWall()) w.curState = a;
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

TerrainRegistry::Entry* TerrainRegistry::Find(std::int32_t typeId) {
  // Ids 0 and 1 mark free entries, so they are never found.
  if (typeId == 0 || typeId == 1) return nullptr;
  for (Entry& e : entries_)
    if (e.typeId == typeId && e.object) return &e;
  return nullptr;
}

TerrainRegistry::Entry* TerrainRegistry::Add(std::int32_t typeId, GOMultiple* object) {
  Entry* slot = nullptr;
  // Entry 0 is tried directly; otherwise the loop takes the first free entry. A new entry starts
  // with one placement.
  if (entries_[0].typeId == 0 || entries_[0].typeId == 1) {
    slot = &entries_[0];
  } else {
    for (Entry& e : entries_) {
      if (e.typeId == 0 || e.typeId == 1) {
        slot = &e;
        break;
      }
    }
  }
  if (!slot) return nullptr;
  *slot = Entry{typeId, 1, object};
  return slot;
}

std::int32_t TerrainRegistry::Count(std::int32_t typeId) {
  Entry* e = Find(typeId);
  return e ? e->count : 0;
}

void TerrainRegistry::Forget(const GameObject* object) {
  for (Entry& e : entries_) {
    // Every entry holding the object is freed, not just the first.
    if (e.object == object) e = Entry{1, 0, nullptr};
  }
}

GameObject* CreateTerrainPiece(World& world, std::int32_t typeId) {
  const TerrainRow* row = FindTerrainRow(typeId);
  if (!row) return nullptr;
  TerrainRegistry& registry = world.Terrain();
  // An existing instance gains a placement and is moved back to its in-cell offset. The same
  // pointer is returned for each placement, even after the count warning.
  if (TerrainRegistry::Entry* e = registry.Find(typeId)) {
    if (e->count < 1) writeLog("Existing multiple type has " + std::to_string(e->count) + " instances!!!");
    ++e->count;
    e->object->Sprite::MoveTo(e->object->offsetX, e->object->offsetY);
    return e->object;
  }
  auto* piece = new GOMultiple(*row, typeId, world.Sheet());
  // When all 400 entries are taken, the new piece is deleted and no object is created.
  if (!registry.Add(typeId, piece)) {
    writeLog("Multiple type max count exceeded!!!");
    delete piece;
    return nullptr;
  }
  return piece;
}

}  // namespace bv
