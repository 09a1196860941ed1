#include "objects/explosion.h"

#include <gtest/gtest.h>

#include "../world_rig/objects_rig.h"
#include "objects/flame.h"
#include "platform/effects.h"

using namespace bv;

namespace {
using Fixture = worldrig::ObjectsRig;
using worldrig::Box;
using worldrig::mapBytes;
using worldrig::Probe;

// Runs 20 ms frames until the explosion is gone; the number of updates it saw.
int RunOut(Fixture& f, ObjectHandle h) {
  int updates = 0;
  while (f.Alive(h) && updates < 1000) {
    f.Step(20);
    ++updates;
  }
  return updates;
}

// The amounts of `id` messages a probe got from `sender`, in order.
std::vector<std::int32_t> Amounts(const Box& probe, std::int32_t id, const GameObject* sender) {
  std::vector<std::int32_t> out;
  for (const auto& r : probe.got)
    if (r.id == id && r.sender == sender) out.push_back(r.a);
  return out;
}

TEST(Explosion, BlastReachesAThirdOfTheRadiusIgniteTwoThirdsTrickleTheWhole) {
  Fixture f(mapBytes(30, 30, {}));
  f.Step(20);
  auto* e = static_cast<GOExplosion*>(f.Insert(1106, 300, 300));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->radius, 33);  // 11, 22 and 33 pixels
  const GameObject* sender = e;
  const ObjectHandle h = e->Handle();
  struct Case {
    std::int32_t dx, dy;
    bool blast, ignite, trickle;
  };
  const Case cases[] = {
      {0, 0, true, true, true},     {11, 0, true, true, true},     {0, -12, false, true, true},
      {-22, 0, false, true, true},  {0, 23, false, false, true},   {-33, 0, false, false, true},
      {0, 34, false, false, false}, {24, 24, false, false, false},  // 33.9 px away
  };
  std::vector<Box*> probes;
  for (const Case& c : cases) probes.push_back(Probe(*f.world, 300 + c.dx, 300 + c.dy));
  RunOut(f, h);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "probe at " << cases[i].dx << "," << cases[i].dy);
    const auto blasts = Amounts(*probes[i], MsgGroundBlast, sender);
    const int firstBlasts = static_cast<int>(std::count(blasts.begin(), blasts.end(), 50));
    EXPECT_EQ(firstBlasts, cases[i].blast ? 1 : 0);
    EXPECT_EQ(probes[i]->Count(MsgIgnite), cases[i].ignite ? 1 : 0);
    EXPECT_EQ(static_cast<int>(blasts.size()) - firstBlasts, cases[i].trickle ? 49 : 0);
  }
}

TEST(Explosion, TrickleCarriesFractionsAndStopsWhenTheTimeIsUp) {
  // 0.02 per ms at 20 ms frames is 0.4 a frame: nothing twice, then the
  // carried point. The update that brings the elapsed time to 1000 ms ends
  // the explosion before its damage step, so the trickle runs in 49 updates
  // of the 50: 49 x 0.4 = 19.6, of which 19 whole points are dealt.
  struct Case {
    double scale;
    std::int32_t firstBlast;
    std::vector<std::int32_t> firstThree;
    std::int32_t total;
  };
  const Case cases[] = {{1.0, 50, {0, 0, 1}, 19}, {2.0, 100, {0, 1, 1}, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Fixture f(mapBytes(20, 20, {}));
    f.Step(20);
    auto* e = static_cast<GOExplosion*>(f.Insert(1106, 200, 200));
    e->damageScale = c.scale;
    const GameObject* sender = e;
    Box* probe = Probe(*f.world, 200, 200);
    EXPECT_EQ(RunOut(f, e->Handle()), 50);
    const auto amounts = Amounts(*probe, MsgGroundBlast, sender);
    ASSERT_EQ(amounts.size(), 50u);
    EXPECT_EQ(amounts[0], c.firstBlast);
    EXPECT_EQ(std::vector<std::int32_t>(amounts.begin() + 1, amounts.begin() + 4), c.firstThree);
    std::int32_t total = 0;
    for (std::size_t i = 1; i < amounts.size(); ++i) total += amounts[i];
    EXPECT_EQ(total, c.total);
  }
}

TEST(Explosion, IgniteShockComesOnceAQuarterThroughAndSetsTreesAlight) {
  // A tree on grass under the explosion. The ground explosion lights it; the
  // air bursts (1107, 1108) hit with the air message and set nothing alight.
  struct Case {
    std::int32_t typeId;
    std::int32_t blastMessage;
    std::int32_t firstBlast;
    bool ignites;
  };
  const Case cases[] = {
      {1106, MsgGroundBlast, 50, true}, {1107, MsgAirBlast, 80, false}, {1108, MsgAirBlast, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeId);
    Fixture f(mapBytes(20, 20, {{100, 5, 5}, {505, 5, 5}}));
    f.Step(20);
    GameObject* e = f.Insert(c.typeId, 110, 110);
    const GameObject* sender = e;
    Box* probe = Probe(*f.world, 110, 110);
    int ignitedAt = -1, updates = 0;
    const ObjectHandle h = e->Handle();
    while (f.Alive(h)) {
      f.Step(20);
      ++updates;
      if (ignitedAt < 0 && probe->Count(MsgIgnite) > 0) ignitedAt = updates;
    }
    EXPECT_EQ(probe->Count(MsgIgnite), c.ignites ? 1 : 0);
    if (c.ignites) {
      EXPECT_EQ(ignitedAt, 13);  // the first elapsed time past 250 ms is 260
    }
    const auto blasts = Amounts(*probe, c.blastMessage, sender);
    ASSERT_FALSE(blasts.empty());
    EXPECT_EQ(blasts[0], c.firstBlast);
    EXPECT_EQ(GOFlame::LiveCount() > 0, c.ignites);
  }
}

TEST(Explosion, CreationSoundPlaysAtOnceInPlayAndWhenTheRoundRunsWhenPlacedOnTheMap) {
  struct Case {
    std::int32_t typeId;
    int sound;
  };
  const Case cases[] = {{1103, SfxLaserHit},
                        {1106, SfxPlayerExplosion},
                        {1107, SfxPlayerExplosion},
                        {1109, SfxFireballExplosion}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeId);
    Fixture f(mapBytes(20, 20, {}));
    f.Step(20);
    GameObject* e = f.Make(c.typeId, 100, 100);  // created, not yet inserted
    ASSERT_EQ(f.sounds.events.size(), 1u);
    EXPECT_EQ(f.sounds.Plays(c.sound, 0), 1);
    f.world->InsertObject(e);
    f.Step(20);
    EXPECT_EQ(f.sounds.events.size(), 1u);
  }
  // The shell explosions pick one of the two bangs; both turn up.
  Fixture f(mapBytes(20, 20, {}));
  f.Step(20);
  for (int i = 0; i < 40; ++i) f.world->InsertObject(f.Make(1101, 100, 100));
  EXPECT_EQ(f.sounds.Plays(SfxExplosion1, 0) + f.sounds.Plays(SfxExplosion2, 0), 40);
  EXPECT_GT(f.sounds.Plays(SfxExplosion1, 0), 0);
  EXPECT_GT(f.sounds.Plays(SfxExplosion2, 0), 0);

  // Placed on the map: quiet while the map loads and through the settling
  // update with no time passing (the map preview does both), heard once the
  // round's time runs. The zero-length first update does not blast twice.
  Fixture placed(mapBytes(20, 20, {{1106, 5, 5}}));
  EXPECT_TRUE(placed.sounds.events.empty());
  GameObject* bang = placed.world->objects;
  ASSERT_NE(bang, nullptr);
  ASSERT_EQ(bang->typeId, 1106);
  Box* probe = Probe(*placed.world, bang->x, bang->y);
  placed.Step(0);
  EXPECT_TRUE(placed.sounds.events.empty());
  placed.Step(20);
  EXPECT_EQ(placed.sounds.Plays(SfxPlayerExplosion, 0), 1);
  placed.Step(20);
  EXPECT_EQ(placed.sounds.events.size(), 1u);
  int firstBlasts = 0;
  for (const auto& r : probe->got) firstBlasts += r.id == MsgGroundBlast && r.a == 50;
  EXPECT_EQ(firstBlasts, 1);
}

TEST(Explosion, KindOf1101IsEitherFaceAndRadiiFollowTheWidth) {
  Fixture f(mapBytes(20, 20, {}));
  f.Step(20);
  int kinds[3] = {0, 0, 0};
  for (int i = 0; i < 40; ++i) {
    auto* e = static_cast<GOExplosion*>(f.Make(1101, 100, 100));
    ASSERT_TRUE(e->kind == 1 || e->kind == 2);
    EXPECT_EQ(e->typeId, 1101);
    EXPECT_EQ(e->radius, 33);
    ++kinds[e->kind];
    f.world->InsertObject(e);
  }
  EXPECT_GT(kinds[1], 0);
  EXPECT_GT(kinds[2], 0);
  // Width / 3 except the kinds drawn at 80 pixels, which reach width / 2.
  const std::pair<std::int32_t, std::int32_t> radii[] = {{1100, 60}, {1102, 33}, {1103, 40},
                                                         {1105, 40}, {1108, 33}, {1109, 40}};
  for (auto [id, r] : radii) {
    auto* e = static_cast<GOExplosion*>(f.Make(id, 100, 100));
    EXPECT_EQ(e->radius, r) << id;
    f.world->InsertObject(e);
  }
}

TEST(Explosion, ExplosionsAndFlamesRedrawTheirWholePictureWhenTheFrameChanges) {
  struct Case {
    std::int32_t typeId;
    std::int32_t col0, row0, col1, row1;  // the cells the picture covers at (200, 200)
  };
  const Case cases[] = {{1106, 7, 7, 12, 12}, {1110, 8, 6, 11, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeId);
    Fixture f(mapBytes(20, 20, {}));
    f.Step(20);
    f.Insert(c.typeId, 200, 200);
    f.Step(100);
    f.world->ClearDirty(0);
    f.world->ClearDirty(1);
    f.Step(100);  // a new frame for both
    for (int row = 0; row < 20; ++row) {
      for (int col = 0; col < 20; ++col) {
        const bool covered = col >= c.col0 && col <= c.col1 && row >= c.row0 && row <= c.row1;
        EXPECT_EQ(f.world->IsDirty(col, row, 0), covered) << col << "," << row;
        EXPECT_EQ(f.world->IsDirty(col, row, 1), covered) << col << "," << row;
      }
    }
  }
}

}  // namespace
