// Teleport and repair pads: the jump to another pad and the repair of what
// stands on a pad.
#include "objects/teleport.h"

#include <algorithm>

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
constexpr std::int32_t kTeleportFrames = 26;
constexpr std::uint32_t kTeleportFrameMs = 40;
constexpr std::uint32_t kRepairBlinkMs = 700;
// Answers from these layers and above make a pad occupied: ground movers,
// flags and gates (2), air (4).
constexpr std::int32_t kOccupyingLayer = 2;

// The common body of both pads: 60 x 60, hot spot (29, 29), box the middle
// 40 x 40, standing at (29, 29) inside the map cell.
void setUpPad(GameObject& pad, std::int32_t typeId) {
  pad.typeId = typeId;
  pad.SetHotSpot(29, 29);
  pad.hitBox = {10, 10, 50, 50};
  pad.category = 4;
  pad.collidesWith = 8;
  pad.hardness = 10;
  pad.layer = 1;
  pad.MoveTo(29, 29);
}

// Frame n of a strip of 60 x 60 frames.
std::vector<SheetPos> padStrip(std::int32_t x1, std::int32_t y1, std::int32_t count) {
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < count; ++n) table.push_back(SheetFrame(x1, y1, x1 + 60, y1 + 60, n));
  return table;
}
}  // namespace

// ---- teleport ------------------------------------------------------------------------

GOTeleport::GOTeleport(World& world, Surface* sheet)
    : GameObject(60, 60, kTeleportFrames, sheet), home_(&world) {
  SetFrames(padStrip(0, 2680, kTeleportFrames));
  setUpPad(*this, kTeleportId);
  phase = world.Random() % 1000;
  world.teleportPads.push_back(this);
}

GOTeleport::~GOTeleport() {
  auto& pads = home_->teleportPads;
  pads.erase(std::remove(pads.begin(), pads.end(), this), pads.end());
}

bool GOTeleport::IsFreeForJump() {
  if (!world) return false;
  probeClear = true;
  world->QueryRect(MsgWhoIsHere, this, 0, 0, 0, 0);
  return probeClear;
}

void GOTeleport::Update() {
  Animate(world->now);
  cooldownMs -= static_cast<std::int32_t>(world->step);
  if (cooldownMs <= 0) {
    cooldownMs = 0;
    // The probes run other objects' handlers: walk a copy of the list.
    const std::vector<GameObject*> pads = home_->teleportPads;
    const std::size_t n = pads.size();
    GOTeleport* destination = nullptr;
    if (n >= 2) {
      const std::size_t start = static_cast<std::size_t>(world->Random()) % n;
      for (std::size_t i = 0; i < n && !destination; ++i) {
        auto* pad = static_cast<GOTeleport*>(pads[(start + i) % n]);
        if (pad != this && pad->IsFreeForJump()) destination = pad;
      }
    }
    if (destination)
      world->QueryInside(MsgTeleportCapture, this, x, y, static_cast<std::int32_t>(destination->serial), 0);
  }
  const std::int32_t f = static_cast<std::int32_t>(
      ((static_cast<std::uint32_t>(phase) + world->now) / kTeleportFrameMs) % kTeleportFrames);
  if (f != frame) {
    frame = f;
    MarkImageDirty();
  }
}

void GOTeleport::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  switch (id) {
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgReply:
      if (sender && sender->layer >= kOccupyingLayer) probeClear = false;
      return;
    case MsgTeleportDone:
      world->PlaySound(SfxTeleport, 0);
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

// ---- repair pad ----------------------------------------------------------------------

GORepair::GORepair(Surface* sheet) : GameObject(60, 60, 2, sheet) {
  SetFrames(padStrip(660, 1340, 2));
  setUpPad(*this, kRepairPadId);
}

void GORepair::Update() {
  Animate(world->now);
  // A pulse whenever the clock passed a multiple of 500 ms during the last frame.
  if (world->now / kRepairPeriodMs != (world->now - world->step) / kRepairPeriodMs)
    world->QueryRect(MsgRepair, this, kRepairAmount, 0, 0, 0);
  const std::int32_t f = static_cast<std::int32_t>((world->now / kRepairBlinkMs) % 2);
  if (f != frame) {
    frame = f;
    MarkImageDirty();
  }
}

void RegisterPadObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId == kTeleportId) return {new GOTeleport(world, world.Sheet())};
      if (typeId == kRepairPadId) return {new GORepair(world.Sheet())};
      return {};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
