// The world of one round: loading a map, the grid and object lists, the
// frame update, area queries, the cost map and drawing of cells.
#include "world/world.h"

#include <host/sys.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "platform/display.h"
#include "world/factory.h"
#include "world/geometry.h"
#include "world/pathfinder.h"
#include "world/terrain.h"

namespace bv {

namespace {
// Serials for every World in the process come from this one counter, which starts at 1, so a
// serial of 0 marks an object that has none yet (Register tests for 0).
std::uint32_t nextSerial = 1;

// The comparisons are strict, so boxes are half-open. For example, a box with right 40 and one
// with left 40 only share an edge and do not overlap.
bool boxesOverlap(const HitBox& a, const HitBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Only ticks and random are set. Sound and sheet stay null and the flip and restore callbacks stay
// empty, so World's wrappers return their defaults and Update skips the flip and restore calls.
WorldServices WorldServices::Headless() {
  WorldServices s;
  s.ticks = [] { return host::sys::tickCount(); };
  s.random = [] { return host::sys::random15(); };
  return s;
}

// services_ and terrain_ are set in the initializer list, so Load and the factory calls it makes
// already see the clock, the random source and the terrain registry.
World::World(const std::string& path, WorldServices services, std::array<bool, 4> playersIn)
    : services_(std::move(services)), terrain_(std::make_unique<TerrainRegistry>()) {
  // mapName comes from the path even when the file cannot be read.
  mapName = bareMapName(path);
  std::vector<std::uint8_t> bytes;
  // With an empty path or a failed read, Load gets a null pointer and size 0 instead of the bytes.
  const bool read = !path.empty() && host::sys::readWholeFile(path, bytes);
  Load(read ? bytes.data() : nullptr, read ? bytes.size() : 0, playersIn);
}

World::World(const std::uint8_t* data, std::size_t size, const std::string& name, WorldServices services,
             std::array<bool, 4> playersIn)
    : services_(std::move(services)), terrain_(std::make_unique<TerrainRegistry>()) {
  mapName = name;
  Load(data, size, playersIn);
}

// Builds three parallel grids: cells_ and both dirty pages with c*r entries, and costMap_ padded
// by one cell on each side. For example, c=3, r=2 gives 6 cells and a 5 x 4 cost map whose 6 inner
// entries are 1 and whose 14 border entries are kImpassable.
void World::Build(std::int32_t c, std::int32_t r) {
  cols = c;
  rows = r;
  const std::size_t n = static_cast<std::size_t>(c) * static_cast<std::size_t>(r);
  cells_.assign(n, {});
  // Both pages start dirty, so the first Redraw of each page paints every cell.
  dirty[0].assign(n, 1);
  dirty[1].assign(n, 1);
  costMap_.assign(static_cast<std::size_t>(c + 2) * static_cast<std::size_t>(r + 2), kImpassable);
  for (std::int32_t row = 0; row < r; ++row)
    for (std::int32_t col = 0; col < c; ++col)
      costMap_[static_cast<std::size_t>((col + 1) + (row + 1) * (c + 2))] = 1;
  // The finder is given the padded map and size, and FindPath adds 1 to every coordinate to match.
  // Calling Build again replaces the previous finder.
  pathFinder_ = std::make_unique<PathFinder>(costMap_, c + 2, r + 2);
}

void World::Load(const std::uint8_t* data, std::size_t size, std::array<bool, 4> participating) {
  // now and lastTick are read together, so the first Update's step is the time since loading,
  // capped by maxStep.
  now = lastTick = Ticks();
  MapHeader header;
  // When the header is rejected, the world keeps an empty 50 x 50 grid with no objects or players,
  // and timeLeft and mapAuthor are left as they were.
  if (!ParseMapHeader(data, size, header)) {
    Build(50, 50);
    return;
  }
  // Converts seconds to the milliseconds Update counts down; for example, 180 becomes 180000.
  timeLeft = header.timeLimitSeconds * 1000;
  mapAuthor = header.author;
  Build(header.cols, header.rows);
  // Whole records only: a trailing partial record is ignored.
  const std::size_t records = MapRecordCount(size);
  for (std::size_t i = 0; i < records; ++i) {
    const MapRecord record = ReadMapRecord(data, i);
    const std::int32_t typeId = record.typeId, col = record.col, row = record.row;
    // Types 500 to 503 are the player starts, and typeId - 500 gives the player index 0 to 3.
    const bool isPlayer = typeId >= 500 && typeId <= 503;
    // A player record is skipped when that player does not take part or already has an object, so
    // only the first start record of each player counts.
    if (isPlayer && (!participating[static_cast<std::size_t>(typeId - 500)] || players[typeId - 500]))
      continue;
    // One record may produce several objects or none; every object made is shifted to the record's
    // cell and inserted.
    std::vector<GameObject*> made = ObjectFactory::CreateObject(*this, typeId);
    for (GameObject* object : made) {
      // The factory's x and y act as an offset inside the cell. For example, offset (5,3) at col
      // 2, row 1 with 20-pixel cells gives (45,23).
      object->MoveTo(object->x + col * cellSize, object->y + row * cellSize);
      InsertObject(object);
    }
    // Only the first object made for a player record becomes that player, and playerCount counts
    // only these.
    if (isPlayer && !made.empty()) {
      players[typeId - 500] = made.front();
      ++playerCount;
    }
  }
  // MsgCellChanged goes to every cell after all records are placed, so each handler sees its final
  // neighbours rather than a half-loaded map.
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t col = 0; col < cols; ++col) SendToCell(col, row, MsgCellChanged, nullptr, 0, 0, 0, 0);
  overtime = 0;
}

World::~World() {
  DestroyAll();
}

// Frees placements before objects, because placements point at objects. pathFinder_ is reset
// before costMap_ is cleared.
void World::DestroyAll() {
  for (auto& cell : cells_) {
    // A placement is in exactly one of three places: a cell, graveyard_ or freeList_. RemoveEntry
    // moves it from the first to one of the others, so each placement is deleted once here.
    for (Placement* p : cell) delete p;
    cell.clear();
  }
  for (Placement* p : graveyard_) delete p;
  graveyard_.clear();
  for (Placement* p : freeList_) delete p;
  freeList_.clear();
  writeLog("ObjectContainerit poistettu ruudukosta");
  // Both intrusive lists are walked with next read before the delete. Adopted objects that were
  // never inserted are on these lists too, so they are freed here.
  for (GameObject** list : {&objects, &targetables}) {
    GameObject* o = *list;
    while (o) {
      GameObject* next = o->next;
      delete o;
      o = next;
    }
    *list = nullptr;
  }
  handles_.clear();
  pathFinder_.reset();
  costMap_.clear();
  writeLog("Objektit poistettu");
  cells_.clear();
  writeLog("Ruudukko poistettu");
  dirty[0].clear();
  dirty[1].clear();
  writeLog("RedrawList poistettu");
}

// ---- registration and placements ----------------------------------------------

void World::Register(GameObject* object) {
  // Registering twice changes nothing, so InsertObject may follow Adopt.
  if (object->registered) return;
  object->registered = true;
  object->world = this;
  // A serial that is already set is kept; handles_ maps it to this object for Resolve.
  if (object->serial == 0) object->serial = nextSerial++;
  handles_[object->serial] = object;
  // The object is pushed to the front of the list chosen by its targetable flag at this moment;
  // Update walks targetables before objects.
  GameObject*& head = object->targetable ? targetables : objects;
  object->prev = nullptr;
  object->next = head;
  if (head) head->prev = object;
  head = object;
}

// Null gives an empty handle and registers nothing.
ObjectHandle World::Adopt(GameObject* object) {
  if (!object) return {};
  Register(object);
  return object->Handle();
}

void World::Unlink(GameObject* object) {
  // Keeps Update's walk valid: when the object being unlinked is the next one due for update, the
  // cursor moves past it.
  if (updateNext_ == object) updateNext_ = object->next;
  GameObject*& head = object->targetable ? targetables : objects;
  // A null prev means the object heads one of the two lists, not necessarily the one its current
  // targetable flag picks.
  if (object->prev)
    object->prev->next = object->next;
  else if (head == object)
    head = object->next;
  else {
    // The object changed lists since it was registered; unlink from the other head.
    GameObject*& other = object->targetable ? objects : targetables;
    if (other == object) other = object->next;
  }
  if (object->next) object->next->prev = object->prev;
  // With both links cleared, a later Unlink of the same object changes no neighbour.
  object->next = object->prev = nullptr;
}

// DeleteObject erases the serial, so the handle of a deleted object resolves to null.
GameObject* World::Resolve(ObjectHandle handle) const {
  if (!handle) return nullptr;
  auto it = handles_.find(handle.serial);
  return it == handles_.end() ? nullptr : it->second;
}

// Gives the cell range covered by the image when its hot spot is at (px,py). Widths and heights
// below 1 count as 1. For example, with cellSize 20, hotX 10, px 35 and width 30: left is 25, c0
// is 1 and c1 is floorDiv(54,20) = 2. Clamping can leave c0 > c1 for an image wholly off the grid,
// and then the callers' loops run zero times.
void World::ImageCells(const GameObject* o, std::int32_t px, std::int32_t py, std::int32_t& c0,
                       std::int32_t& r0, std::int32_t& c1, std::int32_t& r1) const {
  const std::int32_t left = px - o->hotX, top = py - o->hotY;
  c0 = std::max(0, floorDiv(left, cellSize));
  r0 = std::max(0, floorDiv(top, cellSize));
  c1 = std::min(cols - 1, floorDiv(left + std::max(1, o->width) - 1, cellSize));
  r1 = std::min(rows - 1, floorDiv(top + std::max(1, o->height) - 1, cellSize));
}

void World::AddEntry(GameObject* object, std::int32_t col, std::int32_t row, std::int32_t px,
                     std::int32_t py) {
  Placement* p;
  // A placement is reused from freeList_ when there is one. It is reset to Placement{}, so state
  // is 0 and removed is false again.
  if (!freeList_.empty()) {
    p = freeList_.back();
    freeList_.pop_back();
    *p = Placement{};
  } else {
    p = new Placement;
  }
  p->object = object;
  p->typeId = object->typeId;
  p->x = px;
  p->y = py;
  p->layer = object->layer;
  // Unique objects sort by their own SortKey for this row, others by their y position.
  p->sortKey = object->unique ? object->SortKey(row) : py;
  auto& cell = cells_[CellIndex(col, row)];
  // After every entry that draws before it or ties with it (insertion order among equals).
  std::size_t pos = cell.size();
  const bool insertionOrder = p->layer == 1 || p->layer == 5;
  while (pos > 0) {
    const Placement* e = cell[pos - 1];
    bool before;
    if (e->layer != p->layer)
      before = e->layer < p->layer;
    else if (insertionOrder)
      before = true;
    else
      before = e->sortKey < p->sortKey || (e->sortKey == p->sortKey && e->x <= p->x);
    if (before) break;
    --pos;
  }
  cell.insert(cell.begin() + static_cast<std::ptrdiff_t>(pos), p);
  // placementEntries counts this object's entries over all cells; the remove paths use it to
  // decide whether PurgeEntries must sweep the grid.
  ++object->placementEntries;
  MarkDirty(col, row);
}

// A pointer not in the cell is ignored. The removed flag makes DeliverCell snapshots skip the
// entry. While any delivery runs, its memory waits in graveyard_ so no snapshot sees it reused;
// otherwise it goes straight to freeList_.
void World::RemoveEntry(std::int32_t col, std::int32_t row, Placement* p) {
  auto& cell = cells_[CellIndex(col, row)];
  auto it = std::find(cell.begin(), cell.end(), p);
  if (it == cell.end()) return;
  cell.erase(it);
  p->removed = true;
  --p->object->placementEntries;
  if (deliveryDepth_ > 0)
    graveyard_.push_back(p);
  else
    freeList_.push_back(p);
  MarkDirty(col, row);
}

void World::InsertObject(GameObject* object) {
  if (!object) return;
  Register(object);
  // A unique object's old placements go first, so inserting it moves it; a non-unique object gains
  // another placement and keeps its old ones.
  if (object->unique && object->placementEntries > 0) RemoveObject(object);
  std::int32_t c0, r0, c1, r1;
  ImageCells(object, object->x, object->y, c0, r0, c1, r1);
  for (std::int32_t row = r0; row <= r1; ++row)
    for (std::int32_t col = c0; col <= c1; ++col) AddEntry(object, col, row, object->x, object->y);
  // The covered rectangle is recorded so RemoveObject scans only those cells.
  if (object->unique) {
    object->placedCol0 = c0, object->placedRow0 = r0, object->placedCol1 = c1, object->placedRow1 = r1;
  }
}

void World::InsertIntoCell(GameObject* object, std::int32_t col, std::int32_t row) {
  if (!object) return;
  Register(object);
  // A cell outside the grid still registers the object but places nothing.
  if (!InGrid(col, row)) return;
  // A unique object gets at most one entry per cell, and its recorded range grows to take in the
  // new cell. For example, cols 2-3 and rows 1-1 plus cell (5,0) give cols 2-5 and rows 0-1.
  if (object->unique) {
    for (const Placement* p : cells_[CellIndex(col, row)])
      if (p->object == object) return;
    if (object->placementEntries == 0) {
      object->placedCol0 = object->placedCol1 = col;
      object->placedRow0 = object->placedRow1 = row;
    } else {
      object->placedCol0 = std::min(object->placedCol0, col),
      object->placedCol1 = std::max(object->placedCol1, col);
      object->placedRow0 = std::min(object->placedRow0, row),
      object->placedRow1 = std::max(object->placedRow1, row);
    }
  }
  AddEntry(object, col, row, object->x, object->y);
}

void World::RemoveObject(GameObject* object) {
  if (!object || object->world != this) return;
  // A non-unique object has no recorded range, so only its placements at the current x and y are
  // removed.
  if (!object->unique) {
    RemovePlacement(object, object->x, object->y);
    return;
  }
  for (std::int32_t row = object->placedRow0; row <= object->placedRow1; ++row) {
    for (std::int32_t col = object->placedCol0; col <= object->placedCol1; ++col) {
      if (!InGrid(col, row)) continue;
      auto& cell = cells_[CellIndex(col, row)];
      // The scan runs backwards because RemoveEntry erases from this same vector.
      for (std::size_t i = cell.size(); i-- > 0;)
        if (cell[i]->object == object) RemoveEntry(col, row, cell[i]);
    }
  }
  // Col0 1 with col1 0 is an empty range, so loops over it run zero times.
  object->placedCol0 = object->placedRow0 = 1;
  object->placedCol1 = object->placedRow1 = 0;
  // Entries outside the recorded range are found by the whole-grid sweep in PurgeEntries.
  if (object->placementEntries > 0) PurgeEntries(object);
}

void World::RemovePlacement(GameObject* object, std::int32_t px, std::int32_t py) {
  if (!object || object->world != this) return;
  std::int32_t c0, r0, c1, r1;
  ImageCells(object, px, py, c0, r0, c1, r1);
  for (std::int32_t row = r0; row <= r1; ++row) {
    for (std::int32_t col = c0; col <= c1; ++col) {
      auto& cell = cells_[CellIndex(col, row)];
      for (std::size_t i = cell.size(); i-- > 0;)
        if (cell[i]->object == object && cell[i]->x == px && cell[i]->y == py) RemoveEntry(col, row, cell[i]);
    }
  }
  if (object->unique) {
    object->placedCol0 = object->placedRow0 = 1;
    object->placedCol1 = object->placedRow1 = 0;
    if (object->placementEntries > 0) PurgeEntries(object);
  }
}

void World::RemoveFromCell(GameObject* object, std::int32_t col, std::int32_t row, std::int32_t px,
                           std::int32_t py) {
  if (!object || !InGrid(col, row)) return;
  auto& cell = cells_[CellIndex(col, row)];
  for (Placement* p : cell) {
    // A px of -1 matches any position, and py is then ignored. The function returns at the first
    // match because RemoveEntry has just erased from the vector being iterated.
    if (p->object == object && (px == -1 || (p->x == px && p->y == py))) {
      RemoveEntry(col, row, p);
      return;
    }
  }
}

void World::PurgeEntries(GameObject* object) {
  // Sweeps the whole grid, checking the count at each row start, so it stops after the row in
  // which the last entry went.
  for (std::int32_t row = 0; row < rows && object->placementEntries > 0; ++row) {
    for (std::int32_t col = 0; col < cols; ++col) {
      auto& cell = cells_[CellIndex(col, row)];
      for (std::size_t i = cell.size(); i-- > 0;)
        if (cell[i]->object == object) RemoveEntry(col, row, cell[i]);
    }
  }
}

bool World::DeleteObject(GameObject* object) {
  // Returns false and changes nothing for an object of another world, an unregistered object, or
  // one whose CanDelete refuses; Update retries on false.
  if (!object || object->world != this || !object->registered) return false;
  if (!object->CanDelete()) return false;
  Unlink(object);
  handles_.erase(object->serial);
  if (object->placementEntries > 0) PurgeEntries(object);
  terrain_->Forget(object);
  // Player slots are cleared, so SendToPlayers and Load's checks never reach the freed object.
  for (GameObject*& p : players)
    if (p == object) p = nullptr;
  // Entries still in graveyard_ keep this pointer, but they are marked removed, so deliveries skip
  // them.
  delete object;
  return true;
}

std::size_t World::ObjectCount() const {
  std::size_t n = 0;
  // Walks both lists each call.
  for (const GameObject* o = objects; o; o = o->next) ++n;
  for (const GameObject* o = targetables; o; o = o->next) ++n;
  return n;
}

const std::vector<Placement*>& World::CellPlacements(std::int32_t col, std::int32_t row) const {
  // Off the grid, a static empty vector is returned, so callers can iterate without checking.
  static const std::vector<Placement*> kNone;
  return InGrid(col, row) ? cells_[CellIndex(col, row)] : kNone;
}

// ---- the frame --------------------------------------------------------------------

void World::Update() {
  lastTick = now;
  now = Ticks();
  // step is the elapsed time capped at maxStep; for example, a 900 ms stall counts as 250.
  // Unsigned subtraction also gives the right gap across a tick wraparound.
  step = std::min(now - lastTick, maxStep);
  timeLeft -= static_cast<std::int32_t>(step);
  // When time runs out, the clock restarts at 10000 ms and overtime counts the periods begun; the
  // negative remainder is dropped. For example, timeLeft 40 minus step 100 gives -60, which
  // becomes 10000 with overtime 1.
  if (timeLeft < 0) {
    timeLeft = 10000;
    ++overtime;
  }
  ++frameNo;
  for (int list = 0; list < 2; ++list) {
    GameObject* o = list == 0 ? targetables : objects;
    while (o) {
      // The cursor is taken before the object updates, because its update may unlink or delete
      // other objects, and Unlink advances the cursor past any of them.
      updateNext_ = o->next;
      // A pending flip is retried without waiting at each object's turn; an unset flipNoWait
      // counts as shown.
      if (flipPending && (!services_.flipNoWait || services_.flipNoWait())) flipPending = false;
      // An object met a second time in the same frame is skipped.
      if (o->updateStamp != static_cast<std::uint32_t>(frameNo)) {
        o->updateStamp = static_cast<std::uint32_t>(frameNo);
        if (!o->dead) o->Update();
        if (o->dead) {
          // A dead unique object loses its placements, then is deleted. If CanDelete refuses, it
          // stays registered with no placements.
          if (o->unique) {
            RemoveObject(o);
            DeleteObject(o);
          } else {
            // One count per removed placement; stops when the piece clears dead.
            for (int guard = 0; guard < 1 << 20 && o->dead; ++guard)
              if (DeleteObject(o)) break;
          }
        }
      }
      // The saved cursor is used because o itself may have been freed.
      o = updateNext_;
    }
  }
  updateNext_ = nullptr;
  // A flip still pending after the pass is forced with the waiting call.
  if (flipPending) {
    if (services_.flipWait) services_.flipWait();
    flipPending = false;
  }
  // After the display restores its surfaces, both pages redraw fully.
  if (services_.takeSurfacesRestored && services_.takeSurfacesRestored())
    fullRedraw[0] = fullRedraw[1] = true;
}

void World::MarkDirty(std::int32_t col, std::int32_t row) {
  if (!InGrid(col, row)) return;
  const std::size_t i = CellIndex(col, row);
  // Both pages are marked, so each buffer repaints the cell once.
  dirty[0][i] = dirty[1][i] = 1;
}

void World::RequestFullRedraw(int page) {
  // page & 1 maps any int to page 0 or 1.
  fullRedraw[page & 1] = true;
}

// Only the drawn page is cleared, because the other page still shows older content. flipPending
// lets Update show the drawn page.
void World::ClearDirty(int page) {
  std::fill(dirty[page & 1].begin(), dirty[page & 1].end(), std::uint8_t{0});
  fullRedraw[page & 1] = false;
  flipPending = true;
}

bool World::IsDirty(std::int32_t col, std::int32_t row, int page) const {
  return InGrid(col, row) && dirty[page & 1][CellIndex(col, row)] != 0;
}

// ---- message delivery -----------------------------------------------------------

void World::Deliver(Placement* p, std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                    std::int32_t c, std::int32_t d) {
  // The placement context is saved around every delivery, so a handler's
  // nested deliveries never change which placement its answer applies to.
  const std::int32_t savedX = curX, savedY = curY, savedState = curState;
  // The handler reads and may overwrite curX, curY and curState; a curState of -1 asks for this
  // placement's removal.
  curX = p->x;
  curY = p->y;
  curState = p->state;
  p->object->HandleMessage(id, sender, a, b, c, d);
  // A placement already removed by its handler or a nested delivery gets no state written back.
  if (!p->removed) {
    if (curState == -1) {
      // Remove exactly this placement: this entry, and the entries of the
      // same object at the same position in the other cells its image covers.
      GameObject* object = p->object;
      const std::int32_t px = p->x, py = p->y;
      std::int32_t c0, r0, c1, r1;
      ImageCells(object, px, py, c0, r0, c1, r1);
      // The cell of the position itself, not of the image, gets the cost reset and the
      // MsgCellChanged. For example, position (45,23) gives cell (2,1).
      const std::int32_t pc = floorDiv(px, cellSize), pr = floorDiv(py, cellSize);
      for (std::int32_t row = r0; row <= r1; ++row) {
        for (std::int32_t col = c0; col <= c1; ++col) {
          // In each covered cell, this exact entry goes if present; otherwise the first entry of
          // the same object at the same position goes.
          auto& cell = cells_[CellIndex(col, row)];
          auto self = std::find(cell.begin(), cell.end(), p);
          if (self != cell.end()) {
            RemoveEntry(col, row, p);
            continue;
          }
          for (Placement* e : cell) {
            if (e->object == object && e->x == px && e->y == py) {
              RemoveEntry(col, row, e);
              break;
            }
          }
        }
      }
      if (object->unique && object->placementEntries == 0) {
        object->placedCol0 = object->placedRow0 = 1;
        object->placedCol1 = object->placedRow1 = 0;
      }
      // force sets the cost back to 1 even when a higher cost was stored.
      SetCost(pc, pr, 1, true);
      SendToCell(pc, pr, MsgCellChanged, nullptr, 0, 0, 0, 0);
    } else {
      // Otherwise the handler's state value is kept on the placement for its next message.
      p->state = curState;
    }
  }
  curX = savedX;
  curY = savedY;
  curState = savedState;
}

template <typename Filter>
void World::DeliverCell(std::int32_t col, std::int32_t row, Filter&& filter, std::int32_t id,
                        GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  // The snapshot is appended to the shared scratch_ at base. Nested DeliverCell calls append above
  // it and shrink back, so this call's slice stays intact; indices are used because scratch_ may
  // reallocate.
  const auto& cell = cells_[CellIndex(col, row)];
  if (cell.empty()) return;
  // A snapshot of the cell: placements added while delivering are not told,
  // removed ones are skipped (their memory lives until no delivery runs).
  const std::size_t base = scratch_.size();
  scratch_.insert(scratch_.end(), cell.begin(), cell.end());
  const std::size_t end = scratch_.size();
  ++deliveryDepth_;
  for (std::size_t i = base; i < end; ++i) {
    Placement* p = scratch_[i];
    if (p->removed) continue;
    // Each placement gets a fresh copy of d that the filter may rewrite; QueryTouching puts side
    // bits there.
    std::int32_t dd = d;
    if (!filter(p, dd)) continue;
    Deliver(p, id, sender, a, b, c, dd);
  }
  scratch_.resize(base);
  // Lowers deliveryDepth_ and, at depth 0, releases the graveyard.
  EndDelivery();
}

void World::EndDelivery() {
  // Only the outermost delivery moves graveyard_ into freeList_, after which those placements may
  // be reused.
  if (--deliveryDepth_ > 0) return;
  for (Placement* p : graveyard_) freeList_.push_back(p);
  graveyard_.clear();
}

void World::SendToCell(std::int32_t col, std::int32_t row, std::int32_t id, GameObject* sender,
                       std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  if (!InGrid(col, row)) {
    // A cell off the grid is not delivered to. The sender, if any, gets MsgOutOfWorld with a=1
    // when the column is out and b=1 when the row is out; for example, col -1, row 5 gives (1,0).
    if (sender)
      sender->HandleMessage(MsgOutOfWorld, nullptr, (col < 0 || col >= cols) ? 1 : 0,
                            (row < 0 || row >= rows) ? 1 : 0, 0, 0);
    return;
  }
  DeliverCell(
      col, row, [](Placement*, std::int32_t&) { return true; }, id, sender, a, b, c, d);
}

namespace {
// Visit stamps of one area query: unique objects are told once per query,
// also when a handler runs another query meanwhile (each nesting level has
// its own stamp; deeper levels keep a list).
struct QueryVisits {
  // number is this query's serial from queryNo; level is its nesting depth. Levels below
  // kQueryStampLevels use that slot of the object's stamps, and deeper levels use the deep list.
  std::uint32_t number;
  int level;
  std::vector<const GameObject*> deep;
  bool FirstVisit(GameObject* o) {
    // Non-unique objects are not tracked, so each matching placement is told.
    if (!o->unique) return true;
    if (level < kQueryStampLevels) {
      if (o->queryStamp[level] == number) return false;
      o->queryStamp[level] = number;
      return true;
    }
    if (std::find(deep.begin(), deep.end(), o) != deep.end()) return false;
    deep.push_back(o);
    return true;
  }
  // Seen does not stamp, so an object failing TEST in one cell can still match in another.
  bool Seen(const GameObject* o) const {
    if (!o->unique) return false;
    if (level < kQueryStampLevels) return o->queryStamp[level] == number;
    return std::find(deep.begin(), deep.end(), o) != deep.end();
  }
};
}  // namespace

// Clamps the cell range to the grid, numbers the query and walks the cells row by row. Its filter
// skips unique objects already told, applies TEST, then stamps the object. It uses the enclosing
// function's id, sender, a, b, c and d.
#define BV_AREA_QUERY(c0, r0, c1, r1, TEST)                                                          \
  do {                                                                                               \
    QueryVisits visits{++queryNo, queryDepth_++, {}};                                                \
    const std::int32_t qc0 = std::max<std::int32_t>(0, (c0)), qr0 = std::max<std::int32_t>(0, (r0)); \
    const std::int32_t qc1 = std::min<std::int32_t>(cols - 1, (c1));                                 \
    const std::int32_t qr1 = std::min<std::int32_t>(rows - 1, (r1));                                 \
    for (std::int32_t row = qr0; row <= qr1; ++row)                                                  \
      for (std::int32_t col = qc0; col <= qc1; ++col)                                                \
        DeliverCell(                                                                                 \
            col, row,                                                                                \
            [&](Placement* p, std::int32_t& dd) {                                                    \
              (void)dd;                                                                              \
              if (visits.Seen(p->object)) return false;                                              \
              if (!(TEST)) return false;                                                             \
              return visits.FirstVisit(p->object);                                                   \
            },                                                                                       \
            id, sender, a, b, c, d);                                                                 \
    --queryDepth_;                                                                                   \
  } while (0)

void World::QueryCircle(std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t id, GameObject* sender,
                        std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  // Compares the distance to the placement's position against r plus a slack from the object's
  // size, where h is the mean of the box width and height. For example, r=30 with a 20x20 box
  // gives h=20 and a limit of 900+800+60 = 1760, about 41.9 pixels. The 64-bit values keep the
  // squares from overflowing.
  auto inRange = [&](const Placement* p) {
    const GameObject* o = p->object;
    const std::int64_t dx = x - p->x, dy = y - p->y;
    const std::int64_t h = ((o->hitBox.right - o->hitBox.left) + (o->hitBox.bottom - o->hitBox.top)) / 2;
    return dx * dx + dy * dy <= static_cast<std::int64_t>(r) * r + 2 * h * h + 3 * h;
  };
  BV_AREA_QUERY(floorDiv(x - r, cellSize), floorDiv(y - r, cellSize), floorDiv(x + r, cellSize),
                floorDiv(y + r, cellSize), inRange(p));
}

void World::QueryRect(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b, std::int32_t c,
                      std::int32_t d) {
  if (!object) return;
  GameObject* sender = object;
  // The box is taken at the object's current position; right and bottom are exclusive, hence the
  // -1. For example, left 20 and right 40 scan only col 1.
  const HitBox box = object->BoxAt(object->x, object->y);
  BV_AREA_QUERY(floorDiv(box.left, cellSize), floorDiv(box.top, cellSize), floorDiv(box.right - 1, cellSize),
                floorDiv(box.bottom - 1, cellSize), boxesOverlap(p->object->BoxAt(p->x, p->y), box));
}

void World::QueryInside(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b, std::int32_t c,
                        std::int32_t d) {
  if (!object) return;
  GameObject* sender = object;
  const HitBox box = object->BoxAt(object->x, object->y);
  // Edges may coincide: a box equal to the query box counts as inside.
  auto inside = [&](const Placement* p) {
    const HitBox o = p->object->BoxAt(p->x, p->y);
    return o.left >= box.left && o.right <= box.right && o.top >= box.top && o.bottom <= box.bottom;
  };
  BV_AREA_QUERY(floorDiv(box.left, cellSize), floorDiv(box.top, cellSize), floorDiv(box.right - 1, cellSize),
                floorDiv(box.bottom - 1, cellSize), inside(p));
}

void World::QueryTouching(std::int32_t id, GameObject* object, std::int32_t a, std::int32_t b,
                          std::int32_t c) {
  if (!object) return;
  GameObject* sender = object;
  // d is always overwritten per placement with the side bits, so it starts at 0.
  const std::int32_t d = 0;
  const HitBox box = object->BoxAt(object->x, object->y);
  // The bits give the side where the other box touches this one: 1 below, 2 left, 4 above, 8
  // right. Contact needs overlap along the shared edge, so boxes meeting only at a corner give 0
  // and are skipped.
  auto sides = [&](const Placement* p, std::int32_t& dd) {
    const HitBox o = p->object->BoxAt(p->x, p->y);
    const bool horizontal = o.left < box.right && box.left < o.right;
    const bool vertical = o.top < box.bottom && box.top < o.bottom;
    std::int32_t bits = 0;
    if (horizontal && o.top == box.bottom) bits |= 1;
    if (vertical && o.right == box.left) bits |= 2;
    if (horizontal && o.bottom == box.top) bits |= 4;
    if (vertical && o.left == box.right) bits |= 8;
    dd = bits;
    return bits != 0;
  };
  // The range is widened by a pixel on each side so that neighbours in adjacent cells are scanned.
  // For example, a box spanning 20..40 scans cols 0 to 2.
  BV_AREA_QUERY(floorDiv(box.left - 1, cellSize), floorDiv(box.top - 1, cellSize),
                floorDiv(box.right, cellSize), floorDiv(box.bottom, cellSize), sides(p, dd));
}

#undef BV_AREA_QUERY

void World::SendToPlayers(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                          std::int32_t d) {
  // Empty slots, for absent or deleted players, are skipped.
  for (GameObject* p : players)
    if (p) p->HandleMessage(id, sender, a, b, c, d);
}

void World::SendToTargetables(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                              std::int32_t c, std::int32_t d) {
  for (GameObject* o = targetables; o;) {
    // next is read first, so the handler may delete the current object.
    GameObject* next = o->next;
    o->HandleMessage(id, sender, a, b, c, d);
    o = next;
  }
}

// ---- costs and paths ------------------------------------------------------------

void World::SetCost(std::int32_t col, std::int32_t row, std::int32_t cost, bool force) {
  if (!InGrid(col, row)) return;
  std::int32_t& stored = costMap_[static_cast<std::size_t>((col + 1) + (row + 1) * (cols + 2))];
  // Without force, the cost only rises. Off-grid cells are ignored, so the border stays
  // impassable.
  if (force || stored < cost) stored = cost;
}

std::int32_t World::GetCost(std::int32_t col, std::int32_t row) const {
  if (!InGrid(col, row)) return kImpassable;
  return costMap_[static_cast<std::size_t>((col + 1) + (row + 1) * (cols + 2))];
}

std::optional<std::vector<PathPoint>> World::FindPath(std::int32_t fromCol, std::int32_t fromRow,
                                                      std::int32_t toCol, std::int32_t toRow,
                                                      bool useHeuristic) {
  // No finder or an off-grid cell gives nullopt. Coordinates shift by 1 into the padded map, and
  // the finder's result is returned as it is.
  if (!pathFinder_ || !InGrid(fromCol, fromRow) || !InGrid(toCol, toRow)) return std::nullopt;
  return pathFinder_->Find(fromCol + 1, fromRow + 1, toCol + 1, toRow + 1, useHeuristic);
}

// ---- drawing ------------------------------------------------------------------------

void World::DrawCell(std::int32_t col, std::int32_t row, std::int32_t offsetX, std::int32_t offsetY,
                     const Rect& view) {
  if (!InGrid(col, row)) return;
  DrawTarget& t = drawTarget();
  // The draw target is saved and restored, so the per-cell clip never reaches later drawing.
  const DrawTarget saved = t;
  // Screen square of the cell. For example, cell (2,1) with offset (10,0) and cellSize 20 covers
  // 30..50 by 20..40 before clipping to view.
  const std::int32_t left = col * cellSize - offsetX, top = row * cellSize - offsetY;
  t.clipOn = true;
  t.clip = Rect{std::max(left, view.left), std::max(top, view.top), std::min(left + cellSize, view.right),
                std::min(top + cellSize, view.bottom)};
  if (t.clip.left < t.clip.right && t.clip.top < t.clip.bottom) {
    for (Placement* p : cells_[CellIndex(col, row)]) {
      GameObject* o = p->object;
      if (!o->visible) continue;
      // A unique object draws at its own position in each cell it covers, clipped to that cell; a
      // non-unique one draws at the placement's position.
      if (o->unique)
        o->Draw(offsetX, offsetY);
      else
        o->DrawAt(p->x, p->y, offsetX, offsetY);
    }
  }
  t = saved;
}

void World::Redraw(Surface* target, int page, const Rect& view, std::int32_t offsetX, std::int32_t offsetY,
                   bool full) {
  if (!target) return;
  DrawTarget& t = drawTarget();
  const DrawTarget saved = t;
  t.surface = target;
  t.page = page & 1;
  // A full redraw fills the whole view with 0 once, while a partial redraw fills only each dirty
  // cell's visible square. The dirty flags are left for ClearDirty.
  const bool all = full || fullRedraw[page & 1];
  if (all) host::video::fill(target, &view, 0);
  const std::int32_t c0 = std::max(0, floorDiv(view.left + offsetX, cellSize));
  const std::int32_t r0 = std::max(0, floorDiv(view.top + offsetY, cellSize));
  // Right and bottom are exclusive. For example, view 0..320 with offsetX 15 gives cols 0 to
  // floorDiv(334,20) = 16.
  const std::int32_t c1 = std::min(cols - 1, floorDiv(view.right - 1 + offsetX, cellSize));
  const std::int32_t r1 = std::min(rows - 1, floorDiv(view.bottom - 1 + offsetY, cellSize));
  for (std::int32_t row = r0; row <= r1; ++row) {
    for (std::int32_t col = c0; col <= c1; ++col) {
      if (!all && !dirty[page & 1][CellIndex(col, row)]) continue;
      if (!all) {
        const std::int32_t left = col * cellSize - offsetX, top = row * cellSize - offsetY;
        Rect r{std::max(left, view.left), std::max(top, view.top), std::min(left + cellSize, view.right),
               std::min(top + cellSize, view.bottom)};
        if (r.left < r.right && r.top < r.bottom) host::video::fill(target, &r, 0);
      }
      DrawCell(col, row, offsetX, offsetY, view);
    }
  }
  t = saved;
}

Rect World::DrawPreview(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        Surface* target) {
  if (cols <= 0 || rows <= 0 || right <= left || bottom <= top) return Rect{left, top, left, top};
  // g is the largest whole pixel size per cell that fits both ways, and the map is centred. For
  // example, 200x100 for a 50x20 map gives g = min(5,4) = 4, a 200x80 area and a top shifted by
  // 10.
  const std::int32_t g = std::min((bottom - top) / rows, (right - left) / cols);
  if (g < 1) return Rect{left, top, left, top};
  left += (right - left - g * cols) / 2;
  top += (bottom - top - g * rows) / 2;
  // 0.05 is the inverse of 20-pixel cells, so a cell spans g pixels; positions are rounded to the
  // nearest pixel.
  const double s = 0.05 * g;
  DrawTarget& t = drawTarget();
  const DrawTarget saved = t;
  // A null target keeps the current surface.
  if (target) t.surface = target;
  t.clipOn = true;
  for (std::int32_t row = 0; row < rows; ++row) {
    for (std::int32_t col = 0; col < cols; ++col) {
      t.clip = Rect{left + col * g, top + row * g, left + (col + 1) * g, top + (row + 1) * g};
      for (Placement* p : cells_[CellIndex(col, row)]) {
        GameObject* o = p->object;
        if (!o->visible) continue;
        // Unique objects use their own position and draw in each covered cell, clipped to that
        // cell's preview square.
        const std::int32_t px = o->unique ? o->x : p->x, py = o->unique ? o->y : p->y;
        o->DrawScaled(static_cast<std::int32_t>(std::floor(s * px + 0.5)),
                      static_cast<std::int32_t>(std::floor(s * py + 0.5)), -left, -top, s, target);
      }
    }
  }
  t = saved;
  return Rect{left, top, left + g * cols, top + g * rows};
}

void World::SetSurfaceAll(Surface* surface) {
  // The sheet is also stored for Sheet(), and every object on both lists is given it.
  services_.sheet = surface;
  for (GameObject* o = objects; o; o = o->next) o->SetSurface(surface);
  for (GameObject* o = targetables; o; o = o->next) o->SetSurface(surface);
}

}  // namespace bv
