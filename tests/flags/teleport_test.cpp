// Teleport and repair pads on small maps: where a tank comes out, when
// nobody moves, how often a parked tank is thrown back and forth, shots that
// land on a pad, and the repair pulses.
#include "objects/teleport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flags_fixture.h"
#include "objects/projectile.h"
#include "platform/effects.h"

using namespace bv;

namespace {

using flagtest::FlagWorldTest;

constexpr std::int16_t kRock = 244;  // blocking ground, layer 0

struct Cell {
  int col, row;
};
// A pad record's cell puts its hot spot at (col * 20 + 29, row * 20 + 29) and
// its box 40 x 40 around it.
constexpr Cell kPadA{5, 10}, kPadB{25, 10}, kPadC{15, 20};
std::int32_t PadX(Cell c) {
  return c.col * 20 + 29;
}
std::int32_t PadY(Cell c) {
  return c.row * 20 + 29;
}
// Whether a player's 20 x 20 box lies wholly on the pad's box.
bool OnPad(const GameObject& p, Cell c) {
  const HitBox b = p.BoxAt(p.x, p.y);
  return b.left >= c.col * 20 + 10 && b.right <= c.col * 20 + 50 && b.top >= c.row * 20 + 10 &&
         b.bottom <= c.row * 20 + 50;
}
mapformat::MapRecord Pad(Cell c, std::int16_t id = kTeleportId) {
  return {id, std::uint8_t(c.col), std::uint8_t(c.row)};
}
// Rock under all nine cells of a pad.
void RockUnder(std::vector<mapformat::MapRecord>& r, Cell c) {
  for (int dr = 0; dr < 3; ++dr)
    for (int dc = 0; dc < 3; ++dc) r.push_back({kRock, std::uint8_t(c.col + dc), std::uint8_t(c.row + dr)});
}

class TeleportTest : public FlagWorldTest {
 protected:
  // Runs `ms` and returns the times (ms from the start) at which player 0
  // was moved more than a drive could move it in one frame.
  std::vector<std::uint32_t> Jumps(std::uint32_t ms) {
    std::vector<std::uint32_t> at;
    GOPlayer* p = Player(0);
    std::int32_t lastX = p->x, lastY = p->y;
    std::uint32_t t = 0;
    Run(ms, [&] {
      t += flagtest::kFrameMs;
      if (std::abs(p->x - lastX) + std::abs(p->y - lastY) > 20) at.push_back(t);
      lastX = p->x;
      lastY = p->y;
      return false;
    });
    return at;
  }
};

TEST_F(TeleportTest, ATankDrivenOntoAPadComesOutOnAFreePadNeverInRock) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 12345u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    env.seed = seed;
    std::vector<mapformat::MapRecord> r;
    RockUnder(r, kPadC);
    for (Cell c : {kPadA, kPadB, kPadC}) r.push_back(Pad(c));
    r.push_back({500, 1, 1});
    Load(40, 30, r, {true, false, false, false});
    GOPlayer* p = Player(0);
    Put(p, 60, PadY(kPadA), 0);
    Drive(0, true);
    sounds.events.clear();
    const std::vector<std::uint32_t> jumps = Jumps(2000);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_TRUE(OnPad(*p, kPadB) || p->x > PadX(kPadB)) << "came out on the free pad " << p->x << "," << p->y;
    EXPECT_FALSE(OnPad(*p, kPadC));
    EXPECT_EQ(sounds.Count(SfxTeleport), 1);
  }
}

TEST_F(TeleportTest, APadWhoseOnlyOtherPadIsRockTakesNobody) {
  // The occupancy probe sees no vehicle on the rock-covered pad; the tank's
  // own box at the landing point does.
  std::vector<mapformat::MapRecord> r;
  RockUnder(r, kPadC);
  for (Cell c : {kPadA, kPadC}) r.push_back(Pad(c));
  r.push_back({500, 1, 1});
  Load(40, 30, r, {true, false, false, false});
  Put(Player(0), PadX(kPadA), PadY(kPadA));
  EXPECT_TRUE(Jumps(3000).empty());
  EXPECT_EQ(Player(0)->x, PadX(kPadA));
  EXPECT_EQ(sounds.Count(SfxTeleport), 0);
}

TEST_F(TeleportTest, ASinglePadOrOneWhoseOtherPadsAreAllTakenMovesNobody) {
  Load(40, 30, {Pad(kPadA), {500, 1, 1}}, {true, false, false, false});
  Put(Player(0), PadX(kPadA), PadY(kPadA));
  EXPECT_TRUE(Jumps(4000).empty());

  // The tanks on the other pads stand in their top-left corners, clear of
  // where player 0 would land: the pads count as taken all the same.
  Load(40, 30, {Pad(kPadA), Pad(kPadB), Pad(kPadC), {500, 1, 1}, {501, 4, 1}, {502, 7, 1}});
  Put(Player(0), PadX(kPadA) + 10, PadY(kPadA) + 10);
  Put(Player(1), PadX(kPadB) - 10, PadY(kPadB) - 10);
  Put(Player(2), PadX(kPadC) - 10, PadY(kPadC) - 10);
  EXPECT_TRUE(Jumps(4000).empty());
  EXPECT_TRUE(OnPad(*Player(1), kPadB) && OnPad(*Player(2), kPadC));
  EXPECT_EQ(sounds.Count(SfxTeleport), 0);
}

TEST_F(TeleportTest, ATankParkedBetweenTwoPadsIsThrownBackNoMoreOftenThanEveryThreeSeconds) {
  Load(40, 30, {Pad(kPadA), Pad(kPadB), {500, 1, 1}}, {true, false, false, false});
  GOPlayer* p = Player(0);
  Put(p, PadX(kPadA) + 5, PadY(kPadA) - 3);
  sounds.events.clear();
  const std::vector<std::uint32_t> jumps = Jumps(10000);
  ASSERT_GE(jumps.size(), 3u);
  for (std::size_t i = 1; i < jumps.size(); ++i) {
    EXPECT_GE(jumps[i] - jumps[i - 1], std::uint32_t(kTeleportCooldownMs));
    EXPECT_LE(jumps[i] - jumps[i - 1], std::uint32_t(kTeleportCooldownMs) + 3 * flagtest::kFrameMs);
  }
  EXPECT_EQ(sounds.Count(SfxTeleport), static_cast<int>(jumps.size()));
  // The offset from the pad is kept.
  const Cell on = jumps.size() % 2 ? kPadB : kPadA;
  EXPECT_EQ(p->x, PadX(on) + 5);
  EXPECT_EQ(p->y, PadY(on) - 3);
}

TEST_F(TeleportTest, EachWorldHasItsOwnPads) {
  // Two worlds with one pad each: neither pad has anywhere to send a tank.
  auto other = env.world(worldrig::mapBytes(40, 30, {Pad(kPadB)}));
  other->Update();
  Load(40, 30, {Pad(kPadA), {500, 1, 1}}, {true, false, false, false});
  Put(Player(0), PadX(kPadA), PadY(kPadA));
  EXPECT_TRUE(Jumps(1000).empty());
  EXPECT_EQ(world->teleportPads.size(), 1u);
  EXPECT_EQ(other->teleportPads.size(), 1u);
  other.reset();
  EXPECT_EQ(world->teleportPads.size(), 1u);
}

TEST_F(TeleportTest, AShotThatLandsOnAPadJumpsOnceAndSoundsOnce) {
  Load(40, 30, {Pad(kPadA), Pad(kPadB)}, {false, false, false, false});
  Run(100);
  // Fired north through the middle of pad A from below it.
  GOProjectile* shot =
      LaunchProjectile(*world, 1201, PadX(kPadA), PadY(kPadA) + 60, std::numbers::pi / 2, 0, {});
  ASSERT_NE(shot, nullptr);
  world->InsertObject(shot);
  const ObjectHandle h = shot->Handle();
  int jumps = 0;
  std::int32_t lastX = shot->x;
  Run(1500, [&] {
    GameObject* s = world->Resolve(h);
    if (!s) return true;
    jumps += std::abs(s->x - lastX) > 100;
    lastX = s->x;
    return false;
  });
  EXPECT_EQ(jumps, 1);
  EXPECT_EQ(sounds.Count(SfxTeleport), 1);
}

// ---- repair pads ------------------------------------------------------------------

TEST_F(FlagWorldTest, ARepairPadHeals15OnEveryHalfSecondUpToFullHealth) {
  for (const std::uint32_t frameMs : {20u, 30u, 170u}) {
    SCOPED_TRACE(testing::Message() << frameMs << " ms frames");
    Load(40, 30, {Pad(kPadA, kRepairPadId), {500, 1, 1}}, {true, false, false, false});
    GOPlayer* p = Player(0);
    Put(p, PadX(kPadA), PadY(kPadA));
    p->health = 1250;
    sounds.events.clear();
    std::vector<std::pair<std::uint32_t, std::int32_t>> gains;  // world time, health after
    std::int32_t last = p->health;
    Run(
        3000,
        [&] {
          if (p->health != last) gains.push_back({world->now, p->health});
          last = p->health;
          return false;
        },
        frameMs);
    const std::vector<std::int32_t> expected = {1265, 1280, 1295, 1300};
    ASSERT_EQ(gains.size(), expected.size());
    for (std::size_t i = 0; i < gains.size(); ++i) {
      EXPECT_EQ(gains[i].second, expected[i]);
      // The frame that passed a multiple of 500 ms.
      EXPECT_LT(gains[i].first % 500, frameMs);
      if (i) {
        EXPECT_EQ(gains[i].first / 500, gains[i - 1].first / 500 + 1);
      }
    }
    EXPECT_EQ(sounds.Count(SfxRepair), 1) << "the hundreds digit changed once";
  }
}

TEST_F(FlagWorldTest, ARepairPadHealsWhatOverlapsItButNotWhatOnlyTouchesItsEdge) {
  // The pad's box spans 110..150 on both axes; a tank's box runs from 9
  // left of and above its hot spot to 11 right of and below it.
  struct Case {
    std::int32_t x, y;
    bool healed;
  } const cases[] = {
      {99, 129, false},  {100, 129, true},  // left edge
      {159, 129, false}, {158, 129, true},  // right edge
      {129, 99, false},  {129, 100, true},  // top edge
      {129, 159, false}, {129, 158, true},  // bottom edge
  };
  Load(40, 30, {{kRepairPadId, 5, 5}, {500, 1, 1}}, {true, false, false, false});
  GOPlayer* p = Player(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Put(p, c.x, c.y);
    p->health = 1000;
    Run(500);
    EXPECT_EQ(p->health, c.healed ? 1015 : 1000);
  }
}

}  // namespace
