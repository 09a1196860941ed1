// Power-up effects riding on their owner: the per-frame and end messages, and
// the force field's picture.
#include "objects/effect.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "objects/player.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {

// Live effects per kind and the force fields holding the hum (one process
// runs one round at a time; every effect releases its share when deleted).
std::array<std::int32_t, 3> liveCounts{};
std::int32_t humHolders = 0;

constexpr std::int32_t kOwnerBits[3] = {EffectShield, EffectSpeed, EffectInvisible};

// The force field's 10-frame strip and its frame time.
constexpr std::int32_t kFieldX1 = 0, kFieldY1 = 1700, kFieldX2 = 40, kFieldY2 = 1740;
constexpr std::int32_t kFieldFrames = 10;
constexpr std::int32_t kFieldFrameMs = 50;

// The sound plays only from the fifth frame on, so effects present when the
// round starts stay quiet.
constexpr std::int32_t kQuietFrames = 4;

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

GOEffect::GOEffect(std::int32_t id, Surface* sheet) {
  typeId = id;
  const std::int32_t kind = id - kFirstEffectId;
  ownerBit = kOwnerBits[kind];
  layer = 2;
  category = 0;
  collidesWith = 0;
  hitBox = {0, 0, 0, 0};
  if (id == 1120) {
    width = kFieldX2 - kFieldX1;
    height = kFieldY2 - kFieldY1;
    surface = sheet;
    std::vector<SheetPos> strip;
    for (std::int32_t n = 0; n < kFieldFrames; ++n)
      strip.push_back(SheetFrame(kFieldX1, kFieldY1, kFieldX2, kFieldY2, n));
    SetFrames(strip);
    SetFramePeriod(kFieldFrameMs);
    SetHotSpot(20, 30);
    if (sheet && sheet->depth() >= 16) blend = 255;
  } else {
    // Speed and invisibility show only on the owner.
    visible = false;
  }
  ++liveCounts[static_cast<std::size_t>(kind)];
}

GOEffect::~GOEffect() {
  Release();
}

void GOEffect::Release() {
  if (!counted_) return;
  counted_ = false;
  --liveCounts[static_cast<std::size_t>(typeId - kFirstEffectId)];
  if (humHolder_) {
    humHolder_ = false;
    if (--humHolders == 0 && world) world->StopSound(SfxForceField);
  }
}

bool GOEffect::CanDelete() {
  Release();
  return true;
}

std::int32_t GOEffect::LiveCount(std::int32_t id) {
  if (id < kFirstEffectId || id > kLastEffectId) return 0;
  return liveCounts[static_cast<std::size_t>(id - kFirstEffectId)];
}

std::int32_t GOEffect::HumHolders() {
  return humHolders;
}

void GOEffect::Update() {
  World& w = *world;
  Animate(w.now);

  if (elapsedMs == 0 && !started_ && w.frameNo > kQuietFrames) {
    started_ = true;
    switch (typeId) {
      case 1120:
        w.PlaySound(SfxStartForceField, 0);
        humHolder_ = true;
        if (humHolders++ == 0) w.PlaySound(SfxForceField, kEffectLoop);
        break;
      case 1121:
        w.PlaySound(SfxSpeed, 0);
        break;
      default:
        w.PlaySound(SfxInvisibilityOn, 0);
        break;
    }
  }

  GameObject* carrier = w.Resolve(owner);
  if (carrier) {
    MoveExact(carrier->x, carrier->y + 9);
    carrier->HandleMessage(MsgEffectOn, this, ownerBit, 0, 0, 0);
  }

  if (typeId == 1120) frame = (elapsedMs / kFieldFrameMs) % kFieldFrames;

  elapsedMs = saturate(static_cast<std::int64_t>(elapsedMs) + w.step);
  if (elapsedMs >= durationMs) {
    dead = true;
    carrier = w.Resolve(owner);
    if (carrier) carrier->HandleMessage(MsgEffectOff, this, ownerBit, 0, 0, 0);
    if (typeId == 1122) w.PlaySound(SfxInvisibilityOff, 0);
  }
}

void GOEffect::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                             std::int32_t c, std::int32_t d) {
  if (id == MsgMultiplier) {
    durationMs = saturate(static_cast<std::int64_t>(durationMs) * a);
    return;
  }
  GameObject::HandleMessage(id, sender, a, b, c, d);
}

void RegisterEffectObjects() {
  static const bool done = [] {
    ObjectFactory::Register([](World& world, std::int32_t typeId) -> std::vector<GameObject*> {
      if (typeId < kFirstEffectId || typeId > kLastEffectId) return {};
      return {new GOEffect(typeId, world.Sheet())};
    });
    return true;
  }();
  (void)done;
}

}  // namespace bv
