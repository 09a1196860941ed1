// Flags on small maps: who captures a neutral flag and when, what the claim
// of a new flag does to the turrets and flags around it, and whose a player
// flag placed by the map is.
#include "objects/flag.h"

#include <gtest/gtest.h>

#include <set>

#include "../world_rig/world_rig.h"
#include "flags_fixture.h"
#include "objects/projectile.h"
#include "objects/turret.h"
#include "platform/effects.h"

using namespace bv;

namespace {

using flagtest::FlagWorldTest;

// The flag record's cell puts its hot spot at (col * 20 + 10, row * 20 + 10).
constexpr int kFlagCol = 20, kFlagRow = 10;
constexpr int kFlagX = kFlagCol * 20 + 10, kFlagY = kFlagRow * 20 + 10;

// Whether a player's hot spot is inside the reach of a neutral flag's call:
// the circle query's test with a player's 20 x 20 box.
bool InCallReach(const GameObject& p, std::int32_t flagX = kFlagX, std::int32_t flagY = kFlagY) {
  const std::int64_t dx = p.x - flagX, dy = p.y - flagY, h = 20;
  return dx * dx + dy * dy <= std::int64_t{kFlagCallRadius} * kFlagCallRadius + 2 * h * h + 3 * h;
}

class FlagTest : public FlagWorldTest {};

TEST_F(FlagTest, ATankDrivingPastAtFullSpeedCapturesTheFlagWhileInReach) {
  for (const std::uint32_t frameMs : {16u, 50u}) {
    SCOPED_TRACE(testing::Message() << frameMs << " ms frames");
    Load(40, 30, {{kNeutralFlagId, kFlagCol, kFlagRow}, {500, 1, 1}, {501, 35, 25}});
    GOPlayer* p = Player(0);
    // Passing 50 pixels below the flag, eastwards.
    Put(p, 60, kFlagY + 50, 0);
    Drive(0, true);
    sounds.events.clear();
    bool reachAtCapture = false;
    Run(
        4000,
        [&] {
          if (!OfType(kNeutralFlagId).empty()) return false;
          reachAtCapture = InCallReach(*p);
          return true;
        },
        frameMs);
    Drive(0, false);
    ASSERT_TRUE(OfType(kNeutralFlagId).empty()) << "the tank passed without taking the flag";
    EXPECT_TRUE(reachAtCapture);
    EXPECT_GT(p->x, 60 + 50) << "not taken from the start";
    auto* taken = FindOne<GOFlag>(871);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->owner, p->Handle());
    EXPECT_EQ(taken->x, kFlagX);
    EXPECT_EQ(taken->y, kFlagY);
    EXPECT_EQ(sounds.Count(SfxCapture), 1);
    // The player's flag is nobody's to take again.
    Run(1000);
    EXPECT_EQ(OfType(871).size(), 1u);
    EXPECT_EQ(sounds.Count(SfxCapture), 1);
  }
}

TEST_F(FlagTest, OnlyPlayersCaptureByReplyOrClaim) {
  Load(40, 30, {{kNeutralFlagId, kFlagCol, kFlagRow}});
  auto* flag = FindOne<GOFlag>(kNeutralFlagId);
  ASSERT_NE(flag, nullptr);
  // A monster, a helicopter, a turret, a shot and a flag of a player answer
  // and claim: none of them is a player.
  for (const std::int32_t type : {750, 720, 701, 1200, 871, 504, 499}) {
    worldrig::Box other(20, 20);
    other.typeId = type;
    flag->HandleMessage(MsgReply, &other, 0, 0, 0, 0);
    flag->HandleMessage(MsgClaim, &other, 0, 0, 0, 0);
    EXPECT_FALSE(flag->dead) << "type " << type;
  }
  flag->HandleMessage(MsgClaim, nullptr, 0, 0, 0, 0);
  EXPECT_FALSE(flag->dead);
  Run(200);
  EXPECT_TRUE(OfType(871).empty() && OfType(872).empty() && OfType(1121).empty());

  // A monster-like neighbour that answers every call, standing on the flag
  // for seconds, takes nothing either.
  worldrig::Box* monster = new worldrig::Box(20, 20);
  monster->typeId = 750;
  monster->targetable = true;
  monster->hook = [monster](std::int32_t id, GameObject* sender, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t) {
    if (id == MsgFlagCall && sender) sender->HandleMessage(MsgReply, monster, 0, 0, 0, 0);
  };
  monster->MoveTo(kFlagX - 10, kFlagY);
  world->InsertObject(monster);
  Run(3000);
  EXPECT_GT(monster->Count(MsgFlagCall), 100) << "called every frame";
  EXPECT_EQ(OfType(kNeutralFlagId).size(), 1u);
  EXPECT_EQ(sounds.Count(SfxCapture), 0);

  // A player's claim takes it.
  Load(40, 30, {{kNeutralFlagId, kFlagCol, kFlagRow}, {501, 1, 1}});
  FindOne<GOFlag>(kNeutralFlagId)->HandleMessage(MsgClaim, Player(1), 0, 0, 0, 0);
  ASSERT_NE(FindOne<GOFlag>(872), nullptr);
  EXPECT_EQ(FindOne<GOFlag>(872)->owner, Player(1)->Handle());
}

TEST_F(FlagTest, TwoPlayersAtTheFlagInOneFrameTheFirstToAnswerTakesIt) {
  // Both tanks start within reach (hot spots 31 and 29 pixels left and right
  // of the flag); the first call goes out in the settling frame.
  Load(40, 30, {{kNeutralFlagId, kFlagCol, kFlagRow}, {500, 18, 9}, {501, 21, 9}});
  ASSERT_TRUE(InCallReach(*Player(0)) && InCallReach(*Player(1)));
  EXPECT_TRUE(OfType(kNeutralFlagId).empty());
  // The call's query reaches player 0's cells (columns 18-19) first.
  ASSERT_EQ(OfType(871).size(), 1u);
  EXPECT_TRUE(OfType(872).empty()) << "the second answer found the flag gone";
  EXPECT_EQ(FindOne<GOFlag>(871)->owner, Player(0)->Handle());
  // Taken in the first frames of the round: no sound.
  EXPECT_EQ(sounds.Count(SfxCapture), 0);
  Run(2000);
  EXPECT_EQ(OfType(871).size(), 1u);
  EXPECT_TRUE(OfType(872).empty());
}

TEST_F(FlagTest, ANeutralFlagNearACapturedOneFallsToTheSamePlayerHalfASecondLater) {
  // Two neutral flags 60 pixels apart; the tank reaches only the first.
  Load(40, 30, {{kNeutralFlagId, kFlagCol, kFlagRow}, {kNeutralFlagId, kFlagCol + 3, kFlagRow}, {500, 1, 1}});
  GOPlayer* p = Player(0);
  Run(200);
  Put(p, kFlagX - 60, kFlagY);
  ASSERT_TRUE(InCallReach(*p));
  ASSERT_FALSE(InCallReach(*p, kFlagX + 60, kFlagY));
  Run(20);
  ASSERT_EQ(OfType(kNeutralFlagId).size(), 1u) << "the near flag is taken at once";
  Run(480);
  ASSERT_EQ(OfType(kNeutralFlagId).size(), 1u) << "the far flag waits for the new flag's claim";
  Run(100);
  EXPECT_TRUE(OfType(kNeutralFlagId).empty());
  const std::vector<GameObject*> taken = OfType(871);
  ASSERT_EQ(taken.size(), 2u);
  for (GameObject* f : taken) EXPECT_EQ(f->owner, p->Handle());
  std::set<std::int32_t> xs{taken[0]->x, taken[1]->x};
  EXPECT_EQ(xs, (std::set<std::int32_t>{kFlagX, kFlagX + 60}));
  EXPECT_EQ(sounds.Count(SfxCapture), 2);
}

// The turret stands 69 pixels right of and 29 below the flag, within reach of
// its claim; player 2 waits in the open within the turret's range.
class FlagTurretTest : public FlagWorldTest {
 protected:
  void LoadFortlet(std::int16_t flagId, std::array<bool, 4> players = {true, true, true, true}) {
    Load(40, 30,
         {{flagId, kFlagCol, kFlagRow}, {701, kFlagCol + 3, kFlagRow + 1}, {500, 1, 1}, {501, 30, 20}},
         players);
    turret = FindOne<GOTurret>(701);
  }
  // Every projectile the turret fired since the last clear, with the
  // turret's target at the time it was first seen.
  void NoteShots() {
    for (GameObject* o = world->objects; o; o = o->next)
      if (dynamic_cast<GOProjectile*>(o) && o->owner == turret->Handle() && seen.insert(o->serial).second)
        shotTargets.push_back(turret->target);
  }
  GOTurret* turret = nullptr;
  std::set<std::uint32_t> seen;
  std::vector<ObjectHandle> shotTargets;
};

TEST_F(FlagTurretTest, AFlagCapturedByAPlayerHandsTheTurretToHimAndItFiresAtHisOpponent) {
  LoadFortlet(kNeutralFlagId);
  ASSERT_NE(turret, nullptr);
  GOPlayer* taker = Player(0);
  GOPlayer* other = Player(1);
  Put(taker, kFlagX - 150, kFlagY, 0);
  Put(other, turret->x + 150, turret->y + 120);
  // Half a second in, the neutral flag's claim puts the turret to sleep.
  Run(600);
  EXPECT_EQ(turret->owner, turret->Handle());
  Run(1500, [&] {
    NoteShots();
    return false;
  });
  seen.clear();
  shotTargets.clear();
  Run(2000, [&] {
    NoteShots();
    return false;
  });
  EXPECT_TRUE(shotTargets.empty()) << "a dormant turret holds its fire";

  Drive(0, true);
  Run(5000, [&] { return OfType(kNeutralFlagId).empty(); });
  Drive(0, false);
  ASSERT_NE(FindOne<GOFlag>(871), nullptr);
  Run(400);
  EXPECT_EQ(turret->owner, turret->Handle()) << "the new flag claims at half a second of age";
  Run(200);
  EXPECT_EQ(turret->owner, taker->Handle());

  const std::int32_t takerHealth = taker->health;
  Run(6000, [&] {
    NoteShots();
    return false;
  });
  ASSERT_FALSE(shotTargets.empty()) << "the turret fires for its new side";
  for (ObjectHandle t : shotTargets) EXPECT_EQ(t, other->Handle());
  EXPECT_LT(other->health, kPlayerMaxHealth);
  EXPECT_EQ(taker->health, takerHealth);
}

TEST_F(FlagTurretTest, AMapPlacedPlayerFlagIsThatPlayersWhenHeTakesPartAndNeutralOtherwise) {
  // Player 2's flag (872) with player 2 in the round: his, and so is the turret.
  LoadFortlet(872);
  auto* flag = FindOne<GOFlag>(872);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->owner, Player(1)->Handle());
  Run(600);
  EXPECT_EQ(turret->owner, Player(1)->Handle());
  // Nobody else takes it.
  Put(Player(0), kFlagX - 30, kFlagY);
  Run(1000);
  EXPECT_EQ(OfType(872).size(), 1u);
  EXPECT_TRUE(OfType(871).empty());

  // Without player 2 it is a neutral flag: it sends the turret to sleep and
  // falls to the first player who comes near.
  LoadFortlet(872, {true, false, true, true});
  ASSERT_EQ(world->players[1], nullptr);
  EXPECT_TRUE(OfType(872).empty());
  flag = FindOne<GOFlag>(kNeutralFlagId);
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(flag->owner);
  Run(600);
  EXPECT_EQ(turret->owner, turret->Handle());
  Put(Player(0), kFlagX - 30, kFlagY);
  Run(100);
  ASSERT_NE(FindOne<GOFlag>(871), nullptr);
  EXPECT_EQ(FindOne<GOFlag>(871)->owner, Player(0)->Handle());
}

}  // namespace
