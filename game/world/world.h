// The world of one round: a grid of 20-pixel cells holding sorted placements
// of the objects, the object lists, the clock, per-page dirty flags, the cost
// map with its path search, area queries that deliver world messages, and the
// drawing of cells (views and the map preview).
//
// The world takes its outside services (tick count, random numbers, sound,
// page flips) through WorldServices, so tests build a world from map bytes,
// step it with fixed times and draw it into their own surface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/effect_ids.h"
#include "world/game_object.h"
#include "world/mapfile.h"

namespace bv {

class PathFinder;
class TerrainRegistry;

// Where objects start their sounds.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Plays effect `id` (once or looping); the buffer index or -1.
  virtual int Play(SfxId id, std::uint32_t flags) = 0;
  // Releases one play/hold of the effect.
  virtual void Stop(SfxId id) = 0;
  // Plays effect `id` at `frequency` samples per second (the rotor loops):
  // a looping play gets a buffer of its own, so that its pitch can be set
  // apart from every other loop of the effect. The buffer index or -1.
  virtual int PlayAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) = 0;
  // Sets the playback rate of one buffer a PlayAt returned; false when refused.
  virtual bool SetFrequency(SfxId id, int buffer, std::uint32_t frequency) = 0;
  // Releases the hold of one buffer a PlayAt returned.
  virtual void StopBuffer(SfxId id, int buffer) = 0;
};

struct WorldServices {
  std::function<std::uint32_t()> ticks;        // tick count in ms
  std::function<int()> random;                 // 0..32767
  SoundSink* sound = nullptr;                  // null: silent
  std::function<bool()> flipNoWait;            // one attempt to show the drawn page; true when shown
  std::function<void()> flipWait;              // show the drawn page, waiting
  std::function<bool()> takeSurfacesRestored;  // true (once) after the display restored its surfaces
  Surface* sheet = nullptr;                    // the sheet world objects are cut from

  // Headless: the process clock and generator, no sound, no display.
  static WorldServices Headless();
};

// One object's entry in a cell.
struct Placement {
  GameObject* object = nullptr;
  std::int32_t typeId = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t state = 0;    // owned by the object's handler; -1 asks for removal
  std::int32_t sortKey = 0;  // SortKey(row) when placed
  std::int32_t layer = 0;
  bool removed = false;  // taken out of its cell (memory kept while a delivery may see it)
};

// A waypoint of a found path; (-1, -1) ends the list.
struct PathPoint {
  std::int32_t col = 0, row = 0;
  bool operator==(const PathPoint&) const = default;
};

inline constexpr std::int32_t kImpassable = 10000;

class World {
 public:
  // Loads the map file at `path` (see mapPath): a missing, short or invalid file
  // gives an empty 50 x 50 world with no players. `players` says which player
  // numbers take part (records 500-503 of the others are skipped).
  World(const std::string& path, WorldServices services, std::array<bool, 4> players);
  // The same from map bytes already in memory.
  World(const std::uint8_t* data, std::size_t size, const std::string& name, WorldServices services,
        std::array<bool, 4> players);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects -------------------------------------------------------------
  // Registers the object (first time: world, handle, list) and places it in
  // every cell its image covers (a unique object's old placements are moved).
  void InsertObject(GameObject* object);
  // One placement in one cell (nothing when a unique object is already there).
  void InsertIntoCell(GameObject* object, std::int32_t col, std::int32_t row);
  // Registers an object before it is inserted (world, handle, list), so that
  // objects a factory makes together can refer to each other by handle;
  // InsertObject places it later. The world owns it from here on.
  ObjectHandle Adopt(GameObject* object);
  // Removes a unique object's placements (all cells it was placed in).
  void RemoveObject(GameObject* object);
  // Removes the object's placements at exactly (x, y) from the cells its image covers there.
  void RemovePlacement(GameObject* object, std::int32_t x, std::int32_t y);
  // Removes the first placement of the object in the cell (any position when x is -1).
  void RemoveFromCell(GameObject* object, std::int32_t col, std::int32_t row, std::int32_t x, std::int32_t y);
  // Asks CanDelete; if it agrees, unlinks and deletes the object (true).
  bool DeleteObject(GameObject* object);
  // The live object of a handle, or null.
  GameObject* Resolve(ObjectHandle handle) const;

  // ---- the frame -----------------------------------------------------------
  void Update();
  void MarkDirty(std::int32_t col, std::int32_t row);
  void RequestFullRedraw(int page);
  // After `page` was drawn: clears its flags and sets flipPending.
  void ClearDirty(int page);
  bool IsDirty(std::int32_t col, std::int32_t row, int page) const;

  // ---- messages ------------------------------------------------------------
  void SendToCell(std::int32_t col, std::int32_t row, std::int32_t id, GameObject* sender, std::int32_t a,
                  std::int32_t b, std::int32_t c, std::int32_t d);
  void QueryCircle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t id, GameObject* sender,
                   std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  // Tells every object whose box overlaps `object`'s box. Overlap is strict:
  // boxes that only touch edge to edge (one's right or bottom edge equal to
  // the other's left or top) are not told, so a tank beside a barrel, a pad
  // or a switch does not touch it. QueryInside tells only boxes lying wholly
  // inside (edges may coincide).
  void QueryRect(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b, std::int32_t c,
                 std::int32_t d);
  void QueryInside(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b, std::int32_t c,
                   std::int32_t d);
  void QueryTouching(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b, std::int32_t c);
  void SendToPlayers(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d);
  void SendToTargetables(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                         std::int32_t d);

  // ---- costs and paths -----------------------------------------------------
  void SetCost(std::int32_t col, std::int32_t row, std::int32_t cost, bool force);
  // Cost of a cell; the border (and anything outside) is impassable.
  std::int32_t GetCost(std::int32_t col, std::int32_t row) const;
  // Corners of a path from one cell to another, then (-1, -1); none when the
  // goal cannot be reached or either cell lies outside the grid. Start = goal
  // gives the goal alone.
  std::optional<std::vector<PathPoint>> FindPath(std::int32_t fromCol, std::int32_t fromRow,
                                                 std::int32_t toCol, std::int32_t toRow, bool useHeuristic);

  // ---- drawing -------------------------------------------------------------
  // Draws every visible placement of one cell, in cell order, clipped to the
  // cell's square on screen (world position minus the offset) and to `view`.
  void DrawCell(std::int32_t col, std::int32_t row, std::int32_t offsetX, std::int32_t offsetY,
                const Rect& view);
  // Redraws the part of the world seen in `view` of `target`, where a world
  // pixel (x, y) shows at (x - offsetX, y - offsetY): every cell when `full`
  // or the page's full-redraw flag is set, else only the cells dirty on
  // `page`. Cells are cleared to black before drawing; on a full redraw the
  // view's area outside the map is black as well.
  void Redraw(Surface* target, int page, const Rect& view, std::int32_t offsetX, std::int32_t offsetY,
              bool full);
  // Draws the whole map scaled into the rectangle; returns the rectangle used
  // (empty when the map does not fit a pixel per cell).
  Rect DrawPreview(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   Surface* target);
  void SetSurfaceAll(Surface* surface);

  // ---- clock, random numbers, sound ------------------------------------------
  int Random() { return services_.random ? services_.random() : 0; }
  int PlaySound(SfxId id, std::uint32_t flags) {
    return services_.sound ? services_.sound->Play(id, flags) : -1;
  }
  void StopSound(SfxId id) {
    if (services_.sound) services_.sound->Stop(id);
  }
  int PlaySoundAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) {
    return services_.sound ? services_.sound->PlayAt(id, flags, frequency) : -1;
  }
  // A buffer of -1 (a play that failed) is never passed on.
  bool SetSoundFrequency(SfxId id, int buffer, std::uint32_t frequency) {
    return services_.sound && buffer >= 0 ? services_.sound->SetFrequency(id, buffer, frequency) : false;
  }
  void StopSoundBuffer(SfxId id, int buffer) {
    if (services_.sound && buffer >= 0) services_.sound->StopBuffer(id, buffer);
  }
  std::uint32_t Ticks() const { return services_.ticks ? services_.ticks() : 0; }
  Surface* Sheet() const { return services_.sheet; }

  // The placements of a cell in drawing order (tests, views).
  const std::vector<Placement*>& CellPlacements(std::int32_t col, std::int32_t row) const;
  bool InGrid(std::int32_t col, std::int32_t row) const {
    return col >= 0 && row >= 0 && col < cols && row < rows;
  }
  TerrainRegistry& Terrain() { return *terrain_; }
  // Objects of both lists, counted (tests).
  std::size_t ObjectCount() const;

  // ---- fields --------------------------------------------------------------
  std::int32_t cols = 0, rows = 0;
  std::int32_t cellSize = kCellSize;
  GameObject* objects = nullptr;
  std::vector<std::uint8_t> dirty[2];
  bool fullRedraw[2] = {true, true};
  std::uint32_t lastTick = 0, now = 0;
  std::uint32_t step = 0;
  std::uint32_t maxStep = 250;
  std::int32_t frameNo = 0;
  std::uint32_t queryNo = 0;
  std::int32_t curX = 0, curY = 0, curState = 0;
  bool flipPending = false;
  GameObject* players[4] = {nullptr, nullptr, nullptr, nullptr};
  // The teleport pads of this world in creation order; each pad adds itself
  // when it is made and leaves when it is deleted.
  std::vector<GameObject*> teleportPads;
  GameObject* targetables = nullptr;
  std::int32_t playerCount = 0;
  std::string mapName;
  std::string mapAuthor;
  std::int32_t timeLeft = 0;
  bool running = false;
  std::int32_t overtime = 0;

 private:
  void Build(std::int32_t c, std::int32_t r);
  void Load(const std::uint8_t* data, std::size_t size, std::array<bool, 4> players);
  void Register(GameObject* object);
  void Unlink(GameObject* object);
  std::size_t CellIndex(std::int32_t col, std::int32_t row) const {
    return static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
  }
  void AddEntry(GameObject* object, std::int32_t col, std::int32_t row, std::int32_t px, std::int32_t py);
  void RemoveEntry(std::int32_t col, std::int32_t row, Placement* p);
  void ImageCells(const GameObject* object, std::int32_t px, std::int32_t py, std::int32_t& c0,
                  std::int32_t& r0, std::int32_t& c1, std::int32_t& r1) const;
  void PurgeEntries(GameObject* object);
  template <typename Filter>
  void DeliverCell(std::int32_t col, std::int32_t row, Filter&& filter, std::int32_t id, GameObject* sender,
                   std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
  void Deliver(Placement* p, std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
               std::int32_t c, std::int32_t d);
  void EndDelivery();
  void DestroyAll();

  WorldServices services_;
  std::vector<std::vector<Placement*>> cells_;
  std::vector<std::int32_t> costMap_;
  std::unique_ptr<PathFinder> pathFinder_;
  std::unique_ptr<TerrainRegistry> terrain_;
  std::unordered_map<std::uint32_t, GameObject*> handles_;
  std::vector<Placement*> scratch_;    // snapshots of the cells being delivered to
  std::vector<Placement*> graveyard_;  // removed placements freed once no delivery runs
  std::vector<Placement*> freeList_;
  GameObject* updateNext_ = nullptr;  // the next object of the update pass (kept valid by Unlink)
  int deliveryDepth_ = 0;
  int queryDepth_ = 0;
};

}  // namespace bv
