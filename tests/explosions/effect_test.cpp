#include "objects/effect.h"

#include <gtest/gtest.h>

#include <limits>

#include "../world_rig/objects_rig.h"
#include "objects/player.h"
#include "platform/effects.h"

using namespace bv;

namespace {
using Fixture = worldrig::ObjectsRig;
using worldrig::Box;
using worldrig::mapBytes;

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Runs the world past its quiet first frames (effects make no sound there).
void PastQuietFrames(Fixture& f) {
  for (int i = 0; i < 5; ++i) f.Step(20);
}

GOEffect* MakeEffect(Fixture& f, std::int32_t typeId, GameObject* owner) {
  auto* e = static_cast<GOEffect*>(f.Make(typeId, 0, 0));
  if (owner) e->owner = owner->Handle();
  return e;
}

TEST(Effect, MultiplierScalesTheDurationAndSaturatesInsteadOfOverflowing) {
  struct Case {
    std::vector<std::int32_t> factors;
    std::int32_t durationMs;
  };
  const Case cases[] = {
      {{}, 15000},
      {{3}, 45000},
      {{100000}, 1500000000},
      {{143166}, kIntMax},  // 2 147 490 000 would not fit
      {{100000, 50000}, kIntMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.durationMs);
    Fixture f(mapBytes(20, 20, {}));
    PastQuietFrames(f);
    auto* owner = new Box(10, 10);
    owner->MoveTo(100, 100);
    f.world->InsertObject(owner);
    GOEffect* e = MakeEffect(f, 1121, owner);
    for (std::int32_t k : c.factors) e->HandleMessage(MsgMultiplier, nullptr, k, 0, 0, 0);
    f.world->InsertObject(e);
    EXPECT_EQ(e->durationMs, c.durationMs);
    // 250 ms frames: the effect is on for exactly its duration (capped here
    // at a minute of play for the long ones).
    const int frames = static_cast<int>(std::min<std::int32_t>(c.durationMs, 60000) / 250);
    for (int i = 0; i < frames - 1; ++i) f.Step(250);
    EXPECT_EQ(owner->Count(MsgEffectOn), frames - 1);
    EXPECT_EQ(owner->Count(MsgEffectOff), 0);
    f.Step(250);
    EXPECT_EQ(owner->Count(MsgEffectOff), c.durationMs <= 60000 ? 1 : 0);
    if (owner->Count(MsgEffectOff) == 1) {
      EXPECT_EQ(owner->got.back().a, EffectSpeed);
      EXPECT_EQ(owner->Count(MsgEffectOn), frames);  // on in its last frame too
    }
  }
}

TEST(Effect, PlayerCarriesTheBitWhileTheEffectLastsAndTheEffectRidesOnIt) {
  GOPlayer::SetActionSource([](std::int32_t) { return PlayerActions{}; });
  const std::pair<std::int32_t, std::int32_t> kinds[] = {
      {1120, EffectShield}, {1121, EffectSpeed}, {1122, EffectInvisible}};
  for (auto [typeId, bit] : kinds) {
    SCOPED_TRACE(typeId);
    Fixture f(mapBytes(20, 20, {{500, 8, 8}}));
    PastQuietFrames(f);
    GameObject* player = f.world->players[0];
    ASSERT_NE(player, nullptr);
    auto* p = static_cast<GOPlayer*>(player);
    GOEffect* e = MakeEffect(f, typeId, player);
    f.world->InsertObject(e);
    f.Step(250);
    EXPECT_EQ(p->effects, bit);
    EXPECT_EQ(e->x, p->x);
    EXPECT_EQ(e->y, p->y + 9);
    for (int i = 0; i < 58; ++i) f.Step(250);
    EXPECT_EQ(p->effects, bit);
    f.Step(250);  // 15000 ms
    EXPECT_EQ(p->effects, 0);
    EXPECT_EQ(GOEffect::LiveCount(typeId), 0);  // deleted
  }
  GOPlayer::SetActionSource({});
}

TEST(Effect, StartSoundsWaitForTheFifthFrameAndInvisibilitySoundsItsEnd) {
  Fixture f(mapBytes(20, 20, {}));
  f.Step(20);
  f.world->InsertObject(MakeEffect(f, 1121, nullptr));  // first update in frame 2: quiet
  PastQuietFrames(f);
  EXPECT_EQ(f.sounds.events.size(), 0u);
  f.world->InsertObject(MakeEffect(f, 1121, nullptr));
  f.world->InsertObject(MakeEffect(f, 1122, nullptr));
  f.Step(20);
  EXPECT_EQ(f.sounds.Plays(SfxSpeed, 0), 1);
  EXPECT_EQ(f.sounds.Plays(SfxInvisibilityOn, 0), 1);
  for (int i = 0; i < 60; ++i) f.Step(250);
  EXPECT_EQ(f.sounds.Plays(SfxInvisibilityOff, 0), 1);
  EXPECT_EQ(f.sounds.events.size(), 3u);
  EXPECT_EQ(f.world->ObjectCount(), 0u);
}

TEST(Effect, ForceFieldHumStartsWithTheFirstHummingFieldAndStopsWithTheLast) {
  Fixture f(mapBytes(20, 20, {}));
  const auto hums = [&] { return f.sounds.Plays(SfxForceField, kEffectLoop); };
  // A field present from the first frames stays quiet and holds no hum.
  f.world->InsertObject(MakeEffect(f, 1120, nullptr));
  PastQuietFrames(f);
  EXPECT_EQ(hums(), 0);
  EXPECT_EQ(GOEffect::LiveCount(1120), 1);
  // Two fields picked up in the same frame: one hum, two start sounds.
  GOEffect* a = MakeEffect(f, 1120, nullptr);
  GOEffect* b = MakeEffect(f, 1120, nullptr);
  b->HandleMessage(MsgMultiplier, nullptr, 2, 0, 0, 0);
  f.world->InsertObject(a);
  f.world->InsertObject(b);
  f.Step(250);
  EXPECT_EQ(f.sounds.Plays(SfxStartForceField, 0), 2);
  EXPECT_EQ(hums(), 1);
  EXPECT_EQ(GOEffect::HumHolders(), 2);
  // A third while they hum: its start sound, no second hum.
  f.world->InsertObject(MakeEffect(f, 1120, nullptr));
  f.Step(250);
  EXPECT_EQ(f.sounds.Plays(SfxStartForceField, 0), 3);
  EXPECT_EQ(hums(), 1);
  // The first field (and the quiet one) end at 15 s, the third 250 ms later,
  // the doubled one at 30 s: the hum stops with it and only then.
  for (int i = 0; i < 61; ++i) f.Step(250);
  EXPECT_EQ(GOEffect::LiveCount(1120), 1);
  EXPECT_EQ(GOEffect::HumHolders(), 1);
  EXPECT_EQ(f.sounds.Stops(SfxForceField), 0);
  for (int i = 0; i < 60 && GOEffect::LiveCount(1120) > 0; ++i) f.Step(250);
  EXPECT_EQ(GOEffect::LiveCount(1120), 0);
  EXPECT_EQ(f.sounds.Stops(SfxForceField), 1);
}

TEST(Effect, ForceFieldFramesFollowTheElapsedTimeAndUndrawnKindsAnimateSafely) {
  Fixture f(mapBytes(20, 20, {}));
  PastQuietFrames(f);
  GOEffect* field = MakeEffect(f, 1120, nullptr);
  GOEffect* speed = MakeEffect(f, 1121, nullptr);
  f.world->InsertObject(field);
  f.world->InsertObject(speed);
  // 50 ms a frame of ten, from the elapsed time before each update's step.
  const std::int32_t expected[] = {0, 1, 2, 4, 5, 7, 8, 9, 1, 2, 4};
  for (std::int32_t want : expected) {
    f.Step(70);
    EXPECT_EQ(field->GetFrame(), want) << field->elapsedMs;
  }
  EXPECT_FALSE(speed->visible);
  // A sprite without frames must not divide by its frame count.
  Sprite bare;
  bare.frameCount = 0;
  bare.SetFramePeriod(50);
  bare.SetCatchUp(true);
  EXPECT_EQ(bare.Animate(1000u), 0);
  EXPECT_EQ(bare.GetFrame(), 0);
}

TEST(Effect, TornDownWorldReleasesCountsAndHum) {
  {
    Fixture f(mapBytes(20, 20, {}));
    PastQuietFrames(f);
    f.world->InsertObject(MakeEffect(f, 1120, nullptr));
    f.world->InsertObject(MakeEffect(f, 1122, nullptr));
    f.Step(20);
    EXPECT_EQ(GOEffect::HumHolders(), 1);
    f.world.reset();  // the round ends with both alive
    EXPECT_EQ(f.sounds.Stops(SfxForceField), 1);
  }
  EXPECT_EQ(GOEffect::LiveCount(1120), 0);
  EXPECT_EQ(GOEffect::LiveCount(1122), 0);
  EXPECT_EQ(GOEffect::HumHolders(), 0);
  // The next round's first field hums again.
  Fixture f(mapBytes(20, 20, {}));
  PastQuietFrames(f);
  f.world->InsertObject(MakeEffect(f, 1120, nullptr));
  f.Step(20);
  EXPECT_EQ(f.sounds.Plays(SfxForceField, kEffectLoop), 1);
}

}  // namespace
