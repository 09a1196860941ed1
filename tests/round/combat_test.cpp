// Whole fights on the game screen, headless on a manual clock: one player
// shoots the other to death with the cannon, or calls air strikes from a
// crate next to a multiplier. The loser stays as a wreck with an explosion
// and a fire where he died, and the round hands over the survivor as winner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "objects/weapon.h"
#include "round_fixture.h"
#include "screens/game_control.h"

using namespace bv;

namespace {
using roundtest::openMap;
using roundtest::Round;

struct Seen {
  bool explosion1106 = false, flame = false, jet = false, rocket = false, shell = false;
};

// Runs frames until the round hands over its result or `limitMs` passes,
// noting which objects appeared on the way.
std::uint32_t fight(Round& r, std::uint32_t limitMs, Seen& seen) {
  std::uint32_t t = 0;
  while (r.results.empty() && t < limitMs) {
    r.Frame(20);
    t += 20;
    if (!r.game.world) break;
    for (GameObject* o = r.game.world->objects; o; o = o->next) {
      seen.explosion1106 |= o->typeId == 1106;
      seen.flame |= o->typeId == 1110;
      seen.jet |= o->typeId == 722;
      seen.rocket |= o->typeId == 1204;
      seen.shell |= o->typeId == 1200;
    }
  }
  return t;
}

// Turns player 0's body (and so its turret) towards player 1.
void aimAtOther(Round& r) {
  GOPlayer* a = r.Player(0);
  GOPlayer* b = r.Player(1);
  a->heading = Bearing(b->x - a->x, b->y - a->y);
  a->turretOffset = 0;
}

TEST(CombatRound, ACannonDuelEndsWithTheLoserAWreckOnFireAndTheShooterWinning) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 20, {{8, 10}, {28, 10}}));
  r.Frame(20);
  aimAtOther(r);
  r.actions[0][ActFire] = 1;  // player 0 holds fire with the Turbo Cannon; player 1 does nothing
  Seen seen;
  std::uint32_t t = 0;
  // Follow the duel until player 1 dies, then look at the wreck before the round closes.
  while (r.Player(1) && r.Player(1)->alive && t < 60000) {
    r.Frame(20);
    t += 20;
    for (GameObject* o = r.game.world->objects; o; o = o->next) seen.shell |= o->typeId == 1200;
  }
  ASSERT_TRUE(r.Player(1)) << "player 1 vanished";
  ASSERT_FALSE(r.Player(1)->alive) << "player 1 survived " << t << " ms of cannon fire";
  EXPECT_TRUE(seen.shell);
  EXPECT_TRUE(r.Player(0)->alive);
  EXPECT_EQ(r.Player(0)->health, kPlayerMaxHealth) << "nobody fired back";
  EXPECT_EQ(r.Player(1)->health, 0);
  // Turbo Cannon: a shell every 500 ms; shells' explosions take 1300 points in a few dozen hits.
  EXPECT_GT(t, 5000u);
  EXPECT_LT(t, 40000u);
  r.Frame(20);
  int explosions = 0, flames = 0;
  for (GameObject* o = r.game.world->objects; o; o = o->next) {
    explosions += o->typeId == 1106;
    flames += o->typeId == 1110 && o->owner == r.Player(1)->Handle();
  }
  EXPECT_EQ(explosions, 1);
  EXPECT_EQ(flames, 1);
  const std::uint32_t rest = fight(r, 20000, seen);
  EXPECT_LT(rest, 8000u);
  EXPECT_EQ(r.results, std::vector<int>{0});
}

TEST(CombatRound, AirStrikesFromACrateNextToAMultiplierKillTheOpponent) {
  Round r;
  r.players = {true, true, false, false};
  // Player 0 starts on an air-strike crate beside a x10 multiplier.
  r.Load(openMap(80, 30, {{10, 15}, {60, 15}}, 300, {{1322, 10, 15}, {1342, 10, 14}}));
  Seen seen;
  for (int i = 0; i < 5; ++i) r.Frame(20);
  ASSERT_EQ(r.Player(0)->weapons->Find(12)->ammo, 10) << "crate x10 not collected";
  r.actions[0][ActWeapon] = 1;  // one press: the next loaded weapon after the Turbo Cannon
  r.Frame(20);
  r.actions[0][ActWeapon] = 0;
  ASSERT_EQ(r.Player(0)->weapons->selected->typeId, 12);
  r.actions[0][ActFire] = 1;
  const std::uint32_t t = fight(r, 90000, seen);
  RecordProperty("fight_ms", static_cast<int>(t));
  EXPECT_TRUE(seen.jet);
  EXPECT_TRUE(seen.rocket);
  ASSERT_EQ(r.results, std::vector<int>{0}) << "after " << t << " ms";
  EXPECT_TRUE(seen.explosion1106);
  EXPECT_TRUE(seen.flame);
}

// The strikes of the running-out clock with the real jets: the first comes at
// 15 s left, one jet per player at his row, and its rockets burst at him.
TEST(CombatRound, StrikesAsTimeRunsOutComeAtTheMarkAndHitNearTheirTargets) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(80, 30, {{10, 8}, {60, 22}}, 20));
  std::int32_t firstJetAt = -1;
  std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> bursts;  // every 1101 seen, where it burst
  while (r.game.world && r.game.world->timeLeft > 10500) {
    r.Frame(20);
    for (GameObject* o = r.game.world->objects; o; o = o->next) {
      if (o->typeId == 722 && firstJetAt < 0) firstJetAt = r.game.world->timeLeft;
      if (o->typeId == 1101) bursts.emplace(o->serial, std::pair{o->x, o->y});
    }
  }
  ASSERT_TRUE(r.game.world);
  EXPECT_EQ(firstJetAt, 14980);
  ASSERT_FALSE(bursts.empty());
  for (int k = 0; k < 2; ++k) {
    GOPlayer* p = r.Player(k);
    SCOPED_TRACE(k);
    EXPECT_LT(p->health, kPlayerMaxHealth) << "no rocket reached player " << k;
    int near = 0;
    for (const auto& [serial, at] : bursts)
      near += std::abs(at.first - p->x) <= 40 && std::abs(at.second - p->y) <= 40;
    EXPECT_GT(near, 0);
  }
}

}  // namespace
