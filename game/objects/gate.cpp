// Sliding gates and their floor switches: opening and closing, and the cells
// a gate blocks.
#include "objects/gate.h"

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {

// One kind of gate: frame 0 (closed) on the sheet, picture size, hot spot,
// box and its position inside the record's cell.
struct GateKind {
  std::int32_t x1, y1, width, height;
  std::int32_t hotX, hotY;
  HitBox box;
  std::int32_t cellX, cellY;
};
constexpr GateKind kGateKinds[6] = {
    {300, 560, 60, 20, 30, 12, {20, 2, 40, 18}, 10, 12},   // 592 horizontal, 3 cells
    {300, 580, 80, 20, 40, 12, {20, 2, 60, 18}, 20, 12},   // 593 horizontal, 4 cells
    {300, 600, 100, 20, 50, 12, {20, 2, 80, 18}, 30, 12},  // 594 horizontal, 5 cells
    {540, 500, 20, 60, 10, 32, {2, 20, 18, 40}, 10, 12},   // 595 vertical, 3 cells
    {580, 500, 20, 80, 10, 42, {2, 20, 18, 60}, 10, 22},   // 596 vertical, 4 cells
    {620, 500, 20, 100, 10, 52, {2, 20, 18, 80}, 10, 32},  // 597 vertical, 5 cells
};
constexpr std::int32_t kGateFrames = 2;  // 0 closed, 1 open
constexpr std::uint8_t kGateBlocks = 8;

}  // namespace

// ---- the gate ----------------------------------------------------------------------

GOGate::GOGate(std::int32_t id, Surface* sheet)
    : GameObject(kGateKinds[id - kFirstGateId].width, kGateKinds[id - kFirstGateId].height, kGateFrames,
                 sheet) {
  const GateKind& k = kGateKinds[id - kFirstGateId];
  typeId = id;
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < kGateFrames; ++n)
    table.push_back(SheetFrame(k.x1, k.y1, k.x1 + k.width, k.y1 + k.height, n));
  SetFrames(table);
  SetHotSpot(k.hotX, k.hotY);
  hitBox = k.box;
  category = kGateBlocks;
  collidesWith = 9;
  hardness = 30;
  layer = 2;
  MoveTo(k.cellX, k.cellY);
}

std::int32_t GOGate::SortKey(std::int32_t row) {
  return row * kCellSize + 12;
}

void GOGate::RaiseCosts() {
  const HitBox box = BoxAt(x, y);
  const std::int32_t cost = closed ? kImpassable : 1;
  for (std::int32_t r = CellOf(box.top); r <= CellOf(box.bottom - 1); ++r)
    for (std::int32_t c = CellOf(box.left); c <= CellOf(box.right - 1); ++c)
      world->SetCost(c, r, cost, false);
}

void GOGate::Update() {
  Animate(world->now);
  const bool wasClosed = closed;
  if (openRequest && closeRequest) closeRequest = false;
  if (openRequest) {
    openRequest = false;
    closed = false;
    category = 0;
  } else if (closeRequest) {
    // Anything the closed gate would block answers the probe with a collision.
    probeClear = true;
    world->QueryRect(MsgOverlapProbe, this, 0, x, y, 0);
    if (probeClear) {
      category = kGateBlocks;
      closeRequest = false;
      closed = true;
    }
  }
  if (closed == wasClosed) return;
  world->PlaySound(SfxGate, 0);
  frame = closed ? 0 : 1;
  // Every cell of the picture drops to the lowest cost, then each object in
  // it raises the cost again: the gate itself to impassable while closed,
  // the posts and the ground to their own.
  const std::int32_t left = x - hotX, top = y - hotY;
  for (std::int32_t r = CellOf(top); r <= CellOf(top + height - 1); ++r)
    for (std::int32_t c = CellOf(left); c <= CellOf(left + width - 1); ++c) {
      if (!world->InGrid(c, r)) continue;
      world->SetCost(c, r, 1, true);
      world->SendToCell(c, r, MsgCellChanged, nullptr, 0, 0, 0, 0);
      world->MarkDirty(c, r);
    }
}

void GOGate::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                           std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgCollision:
      probeClear = false;
      return;
    case MsgCellChanged:
      RaiseCosts();
      return;
    case MsgGateSwitch0:
      openRequest = true;
      return;
    case MsgGateSwitch1:
      closeRequest = true;
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

// ---- the switch --------------------------------------------------------------------

GOGateCtrl::GOGateCtrl(std::int32_t id, Surface* sheet) : GameObject(20, 20, 1, sheet) {
  typeId = id;
  SetFrameSource(id == kOpenSwitchId ? 380 : 400, 540);
  SetHotSpot(10, 10);
  hitBox = {2, 2, 18, 18};
  category = 4;
  collidesWith = 0;
  hardness = 10;
  layer = 1;
  MoveTo(10, 10);
}

void GOGateCtrl::Update() {
  Animate(world->now);
  if (!pressed) return;
  world->QueryCircle(x, y, kSwitchReach, typeId == kOpenSwitchId ? MsgGateSwitch0 : MsgGateSwitch1, this, 0,
                     0, 0, 0);
  pressed = false;
}

void GOGateCtrl::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  if (id == MsgTouch) {
    if (sender && sender->targetable && sender->category == kCategoryVehicle) pressed = true;
    return;
  }
  GameObject::HandleMessage(id, sender, a, b, c, d);
}

void RegisterGateObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId >= kFirstGateId && typeId <= kLastGateId) return {new GOGate(typeId, world.Sheet())};
      if (typeId == kOpenSwitchId || typeId == kCloseSwitchId) return {new GOGateCtrl(typeId, world.Sheet())};
      return {};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
