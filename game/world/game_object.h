// World objects: a sprite that lives in the world grid, receives world
// messages and is deleted by the world once it sets `dead`. Objects refer to
// each other across frames through ObjectHandle, which the world resolves to
// null once the object is gone.
#pragma once

#include <cstdint>

#include "world/geometry.h"
#include "world/messages.h"
#include "world/sprite.h"

namespace bv {

class World;
class GameObject;

// A reference to a world object that cannot dangle: a serial number that the
// world maps to the live object (World::Resolve), or to null after deletion.
struct ObjectHandle {
  std::uint32_t serial = 0;  // 0 = none
  explicit operator bool() const { return serial != 0; }
  bool operator==(const ObjectHandle&) const = default;
};

// A hit box relative to the image's top-left; right and bottom exclusive.
struct HitBox {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Number of nesting levels of area queries that keep their own visit stamps.
inline constexpr int kQueryStampLevels = 4;

class GameObject : public Sprite {
 public:
  GameObject();
  GameObject(std::int32_t width, std::int32_t height, std::int32_t frameCount, Surface* surface);
  GameObject(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* surface);

  // ---- virtual operations (slots 1, 7, 8, 9, 10) ------------------------
  // Animates at the world's clock; derived classes put their behaviour here.
  void Update() override;
  // The default handling: overlap probes, line probes, line hits, who-is-here.
  virtual void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                             std::int32_t c, std::int32_t d);
  // Whether the world may delete the object now that it is dead.
  virtual bool CanDelete();
  // Sort key inside a cell row (drawing order among equal layers).
  virtual std::int32_t SortKey(std::int32_t row);
  ~GameObject() override;

  // Walks two parallel lines `halfWidth` apart from (x1, y1) to (x2, y2) and
  // sends MsgLineProbe to each newly entered cell; true as soon as something
  // answered MsgLineHit (blocked).
  bool TraceRay(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t halfWidth,
                std::int32_t mask);

  // Marks every cell that the image covers with its hot spot at (px, py)
  // (the own position by default) dirty on both pages.
  void MarkImageDirty(std::int32_t px, std::int32_t py);
  void MarkImageDirty() { MarkImageDirty(x, y); }

  // This object's handle.
  ObjectHandle Handle() const { return {serial}; }
  // Whom the object serves when others decide whether it is a friend: its
  // owner (players serve themselves).
  virtual ObjectHandle Allegiance() const { return owner; }
  // Whether `other` is this object's owner (false without an owner).
  bool IsOwnedBy(const GameObject* other) const { return other && owner && other->Handle() == owner; }
  // The hit box placed with the hot spot at (px, py), in world pixels.
  HitBox BoxAt(std::int32_t px, std::int32_t py) const;
  // Where the placement being told lies: the own position for unique objects,
  // the world's current placement for shared ones.
  void PlacementPos(std::int32_t& px, std::int32_t& py) const;

  // ---- fields --------------------------------------------------------------
  GameObject* next = nullptr;  // world object list links
  GameObject* prev = nullptr;
  ObjectHandle owner;  // shooter, layer of a mine, the player itself; none for map objects
  World* world = nullptr;
  std::int32_t typeId = 0;
  std::int32_t markedX[2] = {0, 0};
  std::int32_t markedY[2] = {0, 0};
  HitBox hitBox;
  std::uint8_t category = 0;
  std::uint8_t collidesWith = 0;
  std::uint8_t hardness = 10;
  std::int32_t layer = 0;
  bool unique = true;
  bool dead = false;
  bool visible = true;
  std::uint32_t updateStamp = 0;
  std::uint32_t queryStamp[kQueryStampLevels] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  bool probeClear = false;
  bool targetable = false;

  // World bookkeeping: the serial behind handles, the cells a unique object's
  // placements occupy (col0 > col1 when none) and the number of cell entries.
  std::uint32_t serial = 0;
  std::int32_t placedCol0 = 1, placedRow0 = 1, placedCol1 = 0, placedRow1 = 0;
  std::int32_t placementEntries = 0;
  bool registered = false;

 private:
  void InitObject();
};

// The 20-pixel cell of a world pixel coordinate, rounding down also for
// negative coordinates (left of or above the map).
inline std::int32_t CellOf(std::int32_t pixel) {
  return floorDiv(pixel, kCellSize);
}

}  // namespace bv
