// Flags: the capture of a neutral flag and the player's flag that replaces it.
#include "objects/flag.h"

#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {
constexpr std::int32_t kFlagFrames = 10;
constexpr std::uint32_t kFlagFrameMs = 80;
// The sound of a capture is held back in the first frames of a round (flags
// that the loading already handed over stay quiet).
constexpr std::int32_t kQuietFrames = 4;

// Frame 0 of each flag's strip: neutral, then players 1-4.
constexpr SheetPos kStrips[5] = {{400, 1700}, {360, 2080}, {580, 2080}, {360, 2260}, {580, 2260}};

bool isPlayerType(std::int32_t id) {
  return id >= 500 && id <= 503;
}
}  // namespace

GOFlag::GOFlag(World& world, std::int32_t id, Surface* sheet) : GameObject(20, 40, kFlagFrames, sheet) {
  Become(id);
  SetHotSpot(1, 30);
  hitBox = {0, 20, 20, 40};
  category = 4;
  collidesWith = 8;
  hardness = 10;
  layer = 2;
  phase = world.Random() % 1000;
  MoveTo(10, 10);
}

void GOFlag::Become(std::int32_t id) {
  typeId = id;
  const SheetPos first = kStrips[id - kNeutralFlagId];
  std::vector<SheetPos> table;
  for (std::int32_t n = 0; n < kFlagFrames; ++n)
    table.push_back(SheetFrame(first.x, first.y, first.x + 20, first.y + 40, n));
  SetFrames(table);
}

void GOFlag::BindToPlayer() {
  GameObject* player = world->players[typeId - kFirstPlayerFlagId];
  if (player) {
    owner = player->Handle();
  } else {
    Become(kNeutralFlagId);
    MarkImageDirty();
  }
}

void GOFlag::Update() {
  Animate(world->now);
  if (ageMs == 0 && !IsNeutral() && !owner) BindToPlayer();
  if (ageMs > kFlagClaimAgeMs && !announced) {
    announced = true;
    world->QueryCircle(x, y, kFlagClaimRadius, MsgClaim, world->Resolve(owner), 0, 0, 0, 0);
  }
  // The call goes out whenever the flag's age and the world clock lie in
  // different 800 ms periods, which in a round is nearly every frame.
  if (IsNeutral() && ageMs / kFlagCallPeriodMs != static_cast<std::int32_t>(world->now / kFlagCallPeriodMs))
    world->QueryCircle(x, y, kFlagCallRadius, MsgFlagCall, this, 0, 0, 0, 0);
  ageMs += static_cast<std::int32_t>(world->step);
  const std::int32_t f = static_cast<std::int32_t>(
      ((static_cast<std::uint32_t>(phase) + world->now) / kFlagFrameMs) % kFlagFrames);
  if (f != frame) {
    frame = f;
    MarkImageDirty();
  }
}

void GOFlag::Capture(GameObject& player) {
  if (world->frameNo > kQuietFrames) world->PlaySound(SfxCapture, 0);
  for (GameObject* o : ObjectFactory::CreateObject(*world, player.typeId + kPlayerFlagOffset)) {
    o->MoveTo(x, y);
    o->owner = player.Handle();
    world->InsertObject(o);
  }
  dead = true;
}

void GOFlag::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                           std::int32_t c, std::int32_t d) {
  if (sender == this) return;
  if (id == MsgReply || id == MsgClaim) {
    // Only a player takes a flag: anything else answering or claiming would
    // name a flag of no player's colour.
    if (dead || !sender || owner || !IsNeutral() || !isPlayerType(sender->typeId)) return;
    Capture(*sender);
    return;
  }
  GameObject::HandleMessage(id, sender, a, b, c, d);
}

void RegisterFlagObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < kNeutralFlagId || typeId > kLastPlayerFlagId) return {};
      return {new GOFlag(world, typeId, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
