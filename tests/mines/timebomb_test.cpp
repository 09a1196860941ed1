// Time bombs: the shrinking blink interval, the layer driving off, damage
// cutting the fuse, and the ring of ownerless shards clamped into the world.
#include "objects/timebomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mines_fixture.h"
#include "objects/projectile.h"
#include "platform/effects.h"

using namespace bv;

using minetest::MineWorld;
using minetest::Vehicle;

namespace {

// Same pattern as laying a mine: null when the factory gives no GOTimeBomb, and no owner for a
// null layer.
GOTimeBomb* LayBomb(MineWorld& w, std::int32_t x, std::int32_t y, GameObject* layer) {
  auto* bomb = dynamic_cast<GOTimeBomb*>(w.Create(kTimeBombId));
  if (!bomb) return nullptr;
  bomb->MoveExact(x, y);
  if (layer) bomb->owner = layer->Handle();
  w.world->InsertObject(bomb);
  return bomb;
}

}  // namespace

// The cap of 16000 one-millisecond updates stops the loop if the bomb never bursts. Clearing both
// dirty layers before each update proves that a frame change marks cell (2, 2) on both.
TEST(TimeBomb, BlinksFasterAsTheFuseBurnsDownButNeverBelowEightyMilliseconds) {
  MineWorld w(5, 5);
  GOTimeBomb* bomb = LayBomb(w, 50, 50, nullptr);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->GetFrame(), 0);
  // One-millisecond frames, so every toggle time is exact.
  std::vector<std::int32_t> toggles;
  std::int32_t lastFrame = bomb->GetFrame();
  std::int32_t t = 0;
  while (!w.Listed(kTimeBombId).empty() && t < 16000) {
    w.world->ClearDirty(0);
    w.world->ClearDirty(1);
    w.Step(1);
    ++t;
    if (w.Listed(kTimeBombId).empty()) break;
    if (bomb->GetFrame() != lastFrame) {
      EXPECT_TRUE(w.world->IsDirty(2, 2, 0) && w.world->IsDirty(2, 2, 1));
      lastFrame = bomb->GetFrame();
      toggles.push_back(t);
    }
  }
  EXPECT_EQ(t, 15000) << "bursts when the fuse is out";
  ASSERT_GE(toggles.size(), 4u);
  std::vector<std::int32_t> intervals;
  // The first interval is measured from time 0.
  for (std::size_t i = 0; i < toggles.size(); ++i) intervals.push_back(toggles[i] - (i ? toggles[i - 1] : 0));
  // Each interval is the fuse left divided by 20, floored at 80. For example 15000 / 20 = 750,
  // then 14250 / 20 = 712. The 80 ms floor is reached with 1600 ms left, because 80 x 20 = 1600.
  EXPECT_EQ(intervals[0], 750);
  EXPECT_EQ(intervals[1], (15000 - 750) / 20);   // 712
  EXPECT_EQ(intervals[2], (15000 - 1462) / 20);  // 676
  EXPECT_EQ(intervals[3], (15000 - 2138) / 20);  // 643
  // Reversed order checks that the intervals never grow.
  EXPECT_TRUE(std::is_sorted(intervals.rbegin(), intervals.rend())) << "never slower again";
  EXPECT_EQ(*std::min_element(intervals.begin(), intervals.end()), 80);
  EXPECT_EQ(intervals.back(), 80);
  // From 1600 ms before the end the light blinks every 80 ms.
  EXPECT_GE(std::count(intervals.begin(), intervals.end(), 80), 1600 / 80 - 1);
}

// 30 damage plus a ground blast of 9 totals 39 points, so after two 20 ms updates the fuse is
// still 15000 - 40. The blast of 500 clamps hit points to 0, and the next update sets the fuse to
// 100 ms. The bomb bursts on the fifth update after that, into kBombShards shards with one laser
// sound.
TEST(TimeBomb, FortyPointsOfDamageCutTheFuseToOneHundredMilliseconds) {
  MineWorld w(5, 5);
  GOTimeBomb* bomb = LayBomb(w, 50, 50, nullptr);
  ASSERT_NE(bomb, nullptr);
  w.Step();
  bomb->HandleMessage(MsgDamage, nullptr, 30, 0, 0, 0);
  bomb->HandleMessage(MsgGroundBlast, nullptr, 9, 0, 0, 0);
  w.Step();
  EXPECT_EQ(bomb->fuseMs, 15000 - 40) << "39 points change nothing";
  bomb->HandleMessage(MsgGroundBlast, nullptr, 500, 0, 0, 0);
  EXPECT_EQ(bomb->hitPoints, 0);
  w.Step();
  EXPECT_EQ(bomb->fuseMs, 100);
  for (int i = 0; i < 4; ++i) w.Step();
  EXPECT_EQ(w.Listed(kTimeBombId).size(), 1u) << "80 ms";
  w.Step();
  EXPECT_TRUE(w.Listed(kTimeBombId).empty());
  EXPECT_EQ(w.Listed(kBombShardId).size(), static_cast<std::size_t>(kBombShards));
  EXPECT_EQ(w.sounds.Count(SfxLaser), 1);
}

// A 5 x 5 world is 100 x 100 pixels. With a 20 ms fuse the bomb bursts in the first update.
TEST(TimeBomb, ShardsRingTheBombThirtyPixelsOutClampedIntoTheWorldWithoutOwner) {
  struct Case {
    std::int32_t bx, by;  // the bomb, in a 100 x 100 world
  };
  for (const Case c : {Case{5, 5}, Case{95, 94}, Case{50, 50}}) {
    MineWorld w(5, 5);
    Vehicle* layer = w.AddVehicle(500, 50, 90);
    GOTimeBomb* bomb = LayBomb(w, c.bx, c.by, layer);
    ASSERT_NE(bomb, nullptr);
    bomb->fuseMs = 20;
    w.Step();
    ASSERT_TRUE(w.Listed(kTimeBombId).empty());
    const std::vector<GameObject*> shards = w.Listed(kBombShardId);
    ASSERT_EQ(shards.size(), static_cast<std::size_t>(kBombShards));
    std::vector<bool> seen(kBombShards, false);
    for (GameObject* o : shards) {
      auto* shard = dynamic_cast<GOProjectile*>(o);
      ASSERT_NE(shard, nullptr);
      EXPECT_FALSE(shard->owner) << "nobody owns the shards";
      // Rounding the heading to steps of pi/10 (18 degrees) gives each shard's index k. It should
      // sit at trunc(30 cos a) right and trunc(30 sin a) up of the bomb, since y grows downward,
      // clamped to 0..99. For the bomb at (5, 5) with k = 5, y is 5 - 30 = -25, clamped to 0.
      const std::int32_t k =
          static_cast<std::int32_t>(std::lround(shard->heading / (std::numbers::pi / 10))) % 20;
      ASSERT_GE(k, 0);
      seen[static_cast<std::size_t>(k)] = true;
      const double a = k * 18 * (1.0 / 360) * 2 * std::numbers::pi;
      const double ex = std::clamp(c.bx + std::trunc(30 * std::cos(a)), 0.0, 99.0);
      const double ey = std::clamp(c.by - std::trunc(30 * std::sin(a)), 0.0, 99.0);
      EXPECT_EQ(shard->x, ex) << "bomb " << c.bx << "," << c.by << " shard " << k;
      EXPECT_EQ(shard->y, ey) << "bomb " << c.bx << "," << c.by << " shard " << k;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kBombShards) << "one shard every 18 degrees";
  }
}

// trunc makes cos 90 degrees, which is not exactly 0 in floating point, still give an x offset of
// 0. West (5 - 30) and north (5 - 30) both clamp to 0, while south is 5 + 30.
TEST(TimeBomb, ShardsCornerPositions) {
  // Fixed points of the ring of a bomb in the top-left corner.
  MineWorld w(5, 5);
  GOTimeBomb* bomb = LayBomb(w, 5, 5, nullptr);
  ASSERT_NE(bomb, nullptr);
  bomb->fuseMs = 1;
  w.Step();
  auto shardAt = [&](std::int32_t x, std::int32_t y) {
    int n = 0;
    for (GameObject* s : w.Listed(kBombShardId)) n += s->x == x && s->y == y;
    return n;
  };
  EXPECT_EQ(shardAt(35, 5), 1);  // east
  EXPECT_EQ(shardAt(5, 0), 1);   // north: 25 above the map, clamped
  EXPECT_EQ(shardAt(0, 5), 1);   // west: clamped
  EXPECT_EQ(shardAt(5, 35), 1);  // south
}

// The layer stands 40 pixels right of the bomb, while the east shard appears 30 pixels right, at
// his box's left edge. Within ten updates he must get damage or a ground blast.
TEST(TimeBomb, ItsShardsHitTheLayerToo) {
  MineWorld w(8, 5);
  Vehicle* layer = w.AddVehicle(500, 90, 50);
  GOTimeBomb* bomb = LayBomb(w, 50, 50, layer);
  ASSERT_NE(bomb, nullptr);
  bomb->fuseMs = 20;
  w.Step();
  ASSERT_TRUE(w.Listed(kTimeBombId).empty());
  for (int i = 0; i < 10; ++i) w.Step();
  const bool hit = !layer->Messages(MsgDamage).empty() || !layer->Messages(MsgGroundBlast).empty();
  EXPECT_TRUE(hit);
}

// Move carries the layer 40 pixels off the bomb unhindered. Two updates later the bomb records
// that he has left. Moving back, he stops at 69: the bomb's box ends at 50 - 9 + 18 = 59, and his
// half width adds 10. The bomb stays at 50.
TEST(TimeBomb, TheLayerDrivesOffFreelyAndIsBlockedWhenHeComesBack) {
  MineWorld w(10, 5);
  Vehicle* layer = w.AddVehicle(500, 50, 50);
  GOTimeBomb* bomb = LayBomb(w, 50, 50, layer);
  ASSERT_NE(bomb, nullptr);
  w.Step();
  EXPECT_FALSE(bomb->ownerLeft);
  layer->Move(0, 0, 40, 0);  // out of the bomb, moving right
  EXPECT_EQ(layer->x, 90) << "the bomb does not hold its layer";
  w.Step();
  w.Step();
  EXPECT_TRUE(bomb->ownerLeft);
  layer->Move(0, 0, -40, 0);
  // The layer's box (20 wide, centred) stops at the bomb's box (2..18 around hot spot 9).
  EXPECT_EQ(layer->x, 50 - 9 + 18 + 10);
  EXPECT_EQ(bomb->x, 50);
}

// Driving left from 150 at 0.1 for 60 updates pushes the bomb from 80 to below 70, and it is still
// listed afterwards.
TEST(TimeBomb, APusherMovesIt) {
  MineWorld w(12, 5);
  GOTimeBomb* bomb = LayBomb(w, 80, 50, nullptr);
  ASSERT_NE(bomb, nullptr);
  Vehicle* pusher = w.AddVehicle(500, 150, 50);
  pusher->heading = std::numbers::pi;
  pusher->throttle = 1;
  pusher->topSpeed = 0.1;
  for (int i = 0; i < 60; ++i) w.Step();
  EXPECT_LT(bomb->x, 70);
  EXPECT_EQ(w.Listed(kTimeBombId).size(), 1u);
}
