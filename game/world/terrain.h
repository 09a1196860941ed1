// Terrain pieces: ground tiles, rocks, trees, walls, buildings and direction
// markers. Each terrain type id has one shared GOMultiple object per world,
// drawn at each of its placements; a placement's state carries its damage or
// whether it has burnt. The registry counts the placements made of each
// instance and deletes the instance with its last placement.
#pragma once

#include <cstdint>
#include <vector>

#include "world/game_object.h"

namespace bv {

// One family of consecutive terrain ids: id = first + k uses frame k of the
// rectangle (x1, y1)-(x2, y2) through SheetFrame.
struct TerrainRow {
  std::int32_t first, last;
  std::int32_t layer;
  std::uint8_t category;
  std::uint8_t hardness;
  std::int32_t hotX, hotY;
  std::int32_t x1, y1, x2, y2;
  HitBox hit;  // unused for 244-271, which have a box per pair
};

// The terrain table row of an id, or null.
const TerrainRow* FindTerrainRow(std::int32_t typeId);
// Speed percent of ground ids (below 500), 100 otherwise.
std::int32_t GroundSpeedPercent(std::int32_t typeId);
// Path cost a piece writes into its cell.
std::int32_t TerrainPathCost(std::int32_t typeId, std::uint8_t category);

class GOMultiple : public GameObject {
 public:
  GOMultiple(const TerrainRow& row, std::int32_t typeId, Surface* sheet);
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  // Releases one count per removed placement; true with the last one.
  bool CanDelete() override;
  ~GOMultiple() override = default;

  // The in-cell offset of this id's frame (where the piece stands in cell 0, 0).
  std::int32_t offsetX = 0, offsetY = 0;
  std::int32_t pendingRemovals = 0;

 private:
  void Replace(std::int32_t newId);
  void RemoveCurrentPlacement();
  bool IsWall() const;
};

// The shared instances of one world (at most 400).
class TerrainRegistry {
 public:
  struct Entry {
    std::int32_t typeId = 0;  // 0 or 1: free
    std::int32_t count = 0;
    GOMultiple* object = nullptr;
  };
  static constexpr std::size_t kMaxEntries = 400;

  Entry* Find(std::int32_t typeId);
  // Stores a new instance; null when all entries are taken.
  Entry* Add(std::int32_t typeId, GOMultiple* object);
  // Placements counted for an id (0 when absent).
  std::int32_t Count(std::int32_t typeId);
  // Forgets an object deleted by the world.
  void Forget(const GameObject* object);

 private:
  std::vector<Entry> entries_ = std::vector<Entry>(kMaxEntries);
};

// The factory callback of terrain: the shared instance of the id (a new one
// when none exists), moved to its in-cell offset; null for other ids.
GameObject* CreateTerrainPiece(World& world, std::int32_t typeId);

}  // namespace bv
