// Pick-ups and multipliers: announcing on the first frame, multiplier sums,
// ammunition and effect durations, who may take what.
#include "objects/collectable.h"

#include <gtest/gtest.h>

#include <limits>

#include "mines_fixture.h"
#include "objects/effect.h"
#include "objects/player.h"
#include "platform/effects.h"

using namespace bv;

using minetest::MineWorld;
using minetest::Vehicle;

namespace {

// Centre of a map cell as the pick-ups stand there.
constexpr std::int32_t At(std::int32_t cell) {
  // Cells are 20 pixels wide and a map pick-up stands with its hot spot 9 pixels in, so cell 3
  // gives 69, as the mine tests also see for objects loaded into cell (3, 1).
  return cell * 20 + 9;
}

// Returns the first multiplier among the cell's placements, or null when the cell holds none,
// which the tests catch with ASSERT_NE before using it.
GOMultiplier* MultiplierAt(const MineWorld& w, std::int32_t col, std::int32_t row) {
  for (const Placement* p : w.world->CellPlacements(col, row))
    if (auto* m = dynamic_cast<GOMultiplier*>(p->object)) return m;
  return nullptr;
}

// An object that answers every multiplier query with a fixed factor, many
// times over (a stand-in for absurd stacks of multiplier records).
class HugeMultiplier : public GameObject {
 public:
  // Same 20 x 20 box and hot spot 9 as a map pick-up, so MoveTo(At(col), At(row)) puts it exactly
  // where a multiplier from the map would stand.
  HugeMultiplier() {
    width = height = 20;
    hotX = hotY = 9;
    hitBox = {0, 0, 20, 20};
    layer = 1;
  }
  // Each query is answered three times with `factor`, and the message then goes on to the base
  // class as usual. Two of these beside a pick-up give six answers of the int32 maximum, whose
  // true sum is far beyond the int32 range.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (id == MsgMultiplierQuery && sender)
      for (int i = 0; i < 3; ++i) sender->HandleMessage(MsgMultiplier, this, factor, 0, 0, 0);
    GameObject::HandleMessage(id, sender, a, b, c, d);
  }
  std::int32_t factor = std::numeric_limits<std::int32_t>::max();
};

}  // namespace

// The table is read in id order from kFirstMultiplierId, so the seven values must keep the order
// of the ids 1340 to 1346 used by the other tests.
TEST(Multiplier, FactorsOfTheSevenKinds) {
  const std::int32_t expected[] = {2, 5, 10, 50, 100, 500, 100000};
  for (std::int32_t id = kFirstMultiplierId; id <= kLastMultiplierId; ++id)
    EXPECT_EQ(MultiplierFactor(id), expected[id - kFirstMultiplierId]) << id;
}

// Each multiplier touches two crates, so `attached` starts at 2. The Mine crate between them gets
// 2 + 5 = 7 rounds, and each multiplier then serves one crate fewer but stays listed.
TEST(Collectable, CrateBetweenTimesTwoAndTimesFiveGivesSevenRounds) {
  // crate | x2 | Mine crate | x5 | crate in one row: each multiplier counts two.
  MineWorld w(7, 3, {{1311, 0, 1}, {1340, 1, 1}, {1314, 2, 1}, {1341, 3, 1}, {1312, 4, 1}});
  w.Step();  // the crates announce themselves
  GOMultiplier* two = MultiplierAt(w, 1, 1);
  GOMultiplier* five = MultiplierAt(w, 3, 1);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(two->attached, 2);
  EXPECT_EQ(five->attached, 2);

  Vehicle* player = w.AddVehicle(500, At(2), At(1));
  w.Step();
  const auto collected = player->Messages(MsgCollect);
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0].a, 4) << "weapon type 4 (Mine)";
  EXPECT_EQ(collected[0].b, 7);
  // Exactly one ammunition sound plays, of either kind.
  EXPECT_EQ(w.sounds.Count(SfxAmmo1) + w.sounds.Count(SfxAmmo2), 1);
  EXPECT_TRUE(w.Listed(1314).empty());
  ASSERT_EQ(w.Listed(1340).size(), 1u);
  ASSERT_EQ(w.Listed(1341).size(), 1u);
  EXPECT_EQ(two->attached, 1);
  EXPECT_EQ(five->attached, 1);
}

// After the first crate is taken, the x10 remains with one crate attached. It leaves the list only
// after the second crate is collected.
TEST(Collectable, AMultiplierServesEveryPickUpAroundItThenVanishes) {
  // Crate | x10 | crate: the multiplier counts two.
  MineWorld w(7, 3, {{1311, 1, 1}, {1342, 2, 1}, {1320, 3, 1}});
  w.Step();
  GOMultiplier* ten = MultiplierAt(w, 2, 1);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(ten->attached, 2);

  Vehicle* player = w.AddVehicle(501, At(1), At(1));
  w.Step();
  ASSERT_EQ(player->Messages(MsgCollect).size(), 1u);
  EXPECT_EQ(player->Messages(MsgCollect)[0].b, 10);
  w.Step();
  EXPECT_EQ(w.Listed(1342).size(), 1u);
  EXPECT_EQ(ten->attached, 1);

  // Messages() keeps every message received so far, so the second pick-up is entry 1.
  player->MoveExact(At(3), At(1));
  w.Step();
  ASSERT_EQ(player->Messages(MsgCollect).size(), 2u);
  EXPECT_EQ(player->Messages(MsgCollect)[1].a, 10) << "weapon type 10 (Machine Gun)";
  EXPECT_EQ(player->Messages(MsgCollect)[1].b, 10);
  w.Step();
  EXPECT_TRUE(w.Listed(1342).empty());
}

// The two vehicles stand 3 pixels either side of the crate centre and both overlap it in the same
// update, yet only one receives MsgCollect. The x2 at (6, 6) is far from the crate, so the count
// stays 1.
TEST(Collectable, NoMultiplierGivesOneRoundAndOnlyOnePlayerTakesACrate) {
  MineWorld w(7, 7, {{1322, 3, 3}, {1340, 6, 6}});
  w.Step();
  Vehicle* a = w.AddVehicle(502, At(3) - 3, At(3));
  Vehicle* b = w.AddVehicle(503, At(3) + 3, At(3));
  w.Step();
  const auto fromA = a->Messages(MsgCollect), fromB = b->Messages(MsgCollect);
  ASSERT_EQ(fromA.size() + fromB.size(), 1u) << "both touch it in the same frame";
  const auto& got = fromA.empty() ? fromB[0] : fromA[0];
  EXPECT_EQ(got.a, 12);
  EXPECT_EQ(got.b, 1);
}

// The vehicle already overlaps the crate before the first Step, and still nothing is taken until
// the second.
TEST(Collectable, NothingIsTakenOnTheFirstFrame) {
  MineWorld w(5, 5, {{1312, 2, 2}});
  Vehicle* player = w.AddVehicle(500, At(2), At(2));
  w.Step();  // frame 1: pick-ups only announce themselves
  EXPECT_TRUE(player->Messages(MsgCollect).empty());
  EXPECT_EQ(w.Listed(1312).size(), 1u);
  w.Step();
  EXPECT_EQ(player->Messages(MsgCollect).size(), 1u);
}

// Types 720 and 705 are neither the player's 500 nor the monster type. After three updates both
// pick-ups remain, and no force field effect (type 1120) has appeared.
TEST(Collectable, OnlyPlayersAndMonstersCollect) {
  MineWorld w(5, 5, {{1312, 2, 2}, {1350, 3, 3}});
  w.Step();
  Vehicle* other = w.AddVehicle(720, At(2), At(2));
  w.AddVehicle(705, At(3), At(3));
  for (int i = 0; i < 3; ++i) w.Step();
  EXPECT_TRUE(other->Messages(MsgCollect).empty());
  EXPECT_EQ(w.Listed(1312).size(), 1u);
  EXPECT_EQ(w.Listed(1350).size(), 1u);
  EXPECT_TRUE(w.Listed(1120).empty());
}

// The x10 next to the force field multiplies its 15000 ms to 150000. The effect belongs to the
// player, and one update later he gets MsgEffectOn with the shield bit. A power-up sends no
// MsgCollect.
TEST(Collectable, ForceFieldNextToTimesTenLastsOneHundredFiftySeconds) {
  MineWorld w(7, 3, {{1342, 1, 1}, {1350, 2, 1}});
  w.Step();
  Vehicle* player = w.AddVehicle(500, At(2), At(1));
  w.Step();
  EXPECT_TRUE(w.Listed(1350).empty());
  const auto fields = w.Listed(1120);
  ASSERT_EQ(fields.size(), 1u);
  auto* field = dynamic_cast<GOEffect*>(fields[0]);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->durationMs, 150000);
  EXPECT_EQ(field->owner, player->Handle());
  w.Step();
  ASSERT_FALSE(player->Messages(MsgEffectOn).empty());
  EXPECT_EQ(player->Messages(MsgEffectOn).back().a, 1) << "the shield bit";
  EXPECT_TRUE(player->Messages(MsgCollect).empty());
}

// Each power-up gets a fresh world. Its effect type is 1120 plus the power-up's offset from
// kFirstPowerUpId, and with no multiplier nearby it lasts 15000 ms.
TEST(Collectable, EachPowerUpStartsItsEffectForFifteenSecondsWithoutMultiplier) {
  for (std::int32_t id = kFirstPowerUpId; id <= kLastPowerUpId; ++id) {
    MineWorld w(5, 5, {{static_cast<std::int16_t>(id), 2, 2}});
    w.Step();
    Vehicle* player = w.AddVehicle(500, At(2), At(2));
    w.Step();
    const auto effects = w.Listed(1120 + (id - kFirstPowerUpId));
    ASSERT_EQ(effects.size(), 1u) << id;
    auto* effect = dynamic_cast<GOEffect*>(effects[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->durationMs, 15000) << id;
    EXPECT_EQ(effect->owner, player->Handle());
  }
}

// The monster stays five updates on the crate and takes nothing, so the x5 keeps its single crate.
// Power-up 1351 then becomes effect 1121 owned by the monster, and a player arriving later still
// gets 5 rounds.
TEST(Collectable, MonstersTakePowerUpsButLeaveCratesAndTheirMultipliers) {
  // x5 next to a crate; a speed power-up further down.
  MineWorld w(8, 6, {{1341, 1, 1}, {1317, 2, 1}, {1351, 6, 4}});
  w.Step();
  GOMultiplier* five = MultiplierAt(w, 1, 1);
  ASSERT_NE(five, nullptr);
  Vehicle* monster = w.AddVehicle(kMonsterTypeId, At(2), At(1));
  for (int i = 0; i < 5; ++i) w.Step();
  EXPECT_TRUE(monster->Messages(MsgCollect).empty());
  EXPECT_EQ(w.Listed(1317).size(), 1u) << "the crate stays";
  EXPECT_EQ(five->attached, 1) << "and keeps its multiplier";

  monster->MoveExact(At(6), At(4));
  w.Step();
  EXPECT_TRUE(w.Listed(1351).empty());
  const auto speed = w.Listed(1121);
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0]->owner, monster->Handle());

  // A player later still gets the multiplied crate.
  Vehicle* player = w.AddVehicle(500, At(2), At(1));
  w.Step();
  ASSERT_EQ(player->Messages(MsgCollect).size(), 1u);
  EXPECT_EQ(player->Messages(MsgCollect)[0].a, 7);
  EXPECT_EQ(player->Messages(MsgCollect)[0].b, 5);
}

// Crate (2, 2) has huge multipliers at (1, 2) and (3, 2), and the force field (2, 4) has them at
// (1, 4) and (3, 4). Each pick-up therefore sees only its own pair.
TEST(Collectable, AbsurdMultiplierSumsSaturateInsteadOfTurningNegative) {
  MineWorld w(5, 5, {{1313, 2, 2}, {1350, 2, 4}});
  w.Step();
  // Six answers of the int32 maximum around each pick-up.
  for (auto [col, row] : {std::pair{1, 2}, std::pair{3, 2}, std::pair{1, 4}, std::pair{3, 4}}) {
    auto* huge = new HugeMultiplier;
    huge->MoveTo(At(col), At(row));
    w.world->InsertObject(huge);
  }
  Vehicle* player = w.AddVehicle(500, At(2), At(2));
  w.Step();
  ASSERT_EQ(player->Messages(MsgCollect).size(), 1u);
  EXPECT_EQ(player->Messages(MsgCollect)[0].b, std::numeric_limits<std::int32_t>::max());

  // The duration is only checked to exceed the plain 15000 ms, which rules out a sum that wrapped
  // round to a negative or tiny value.
  player->MoveExact(At(2), At(4));
  w.Step();
  const auto fields = w.Listed(1120);
  ASSERT_EQ(fields.size(), 1u);
  auto* field = dynamic_cast<GOEffect*>(fields[0]);
  ASSERT_NE(field, nullptr);
  EXPECT_GT(field->durationMs, 15000) << "a very long force field, not one that ends at once";
}

// The x2 appears twice, at (1, 1) and (3, 3), so the expected sum counts 2 twice: 100669 rounds
// for weapon type 5.
TEST(Collectable, SumOfFactorsAroundACrateInTheMiddleOfAllSevenKinds) {
  // The crate at (2, 2) and the seven kinds in the eight cells around it.
  MineWorld w(5, 5,
              {{1315, 2, 2},
               {1340, 1, 1},
               {1341, 2, 1},
               {1342, 3, 1},
               {1343, 1, 2},
               {1344, 3, 2},
               {1345, 1, 3},
               {1346, 2, 3},
               {1340, 3, 3}});
  w.Step();
  Vehicle* player = w.AddVehicle(500, At(2), At(2));
  w.Step();
  ASSERT_EQ(player->Messages(MsgCollect).size(), 1u);
  EXPECT_EQ(player->Messages(MsgCollect)[0].a, 5);
  EXPECT_EQ(player->Messages(MsgCollect)[0].b, 2 + 5 + 10 + 50 + 100 + 500 + 100000 + 2);
}

// The x10 at (3, 3) touches both the crate at (2, 2) and the force field at (3, 2), so it
// multiplies both. That gives 10 Mine rounds and a 150000 ms field.
TEST(Collectable, ARealPlayerFromTheMapFillsHisWeaponAndGetsHisShield) {
  // The player starts in cell (2, 1); his box covers the crate in cell (2, 2)
  // next to a x10 multiplier, and the force field in cell (3, 2).
  struct IdleControls {
    // While this object lives, every player reads empty actions, so the map's player does not
    // move. The destructor clears the source again at the end of the test.
    IdleControls() {
      GOPlayer::SetActionSource([](std::int32_t) { return PlayerActions{}; });
    }
    ~IdleControls() { GOPlayer::SetActionSource({}); }
  } idle;
  MineWorld w(8, 6, {{500, 2, 1}, {1314, 2, 2}, {1342, 3, 3}, {1350, 3, 2}});
  // The player comes from the map entry of type 500, not from AddVehicle.
  auto* player = dynamic_cast<GOPlayer*>(w.world->players[0]);
  ASSERT_NE(player, nullptr);
  Weapon* mines = player->weapons->Find(4);
  ASSERT_NE(mines, nullptr);
  const std::int32_t before = mines->ammo;
  ASSERT_GE(before, 0);
  w.Step();
  EXPECT_EQ(mines->ammo, before) << "nothing is taken on the first frame";
  w.Step();
  EXPECT_EQ(mines->ammo, before + 10);
  EXPECT_TRUE(w.Listed(1314).empty());
  EXPECT_TRUE(w.Listed(1350).empty());
  // The shield bit is only checked one update after the pick-up, as in the force field test above.
  w.Step();
  EXPECT_NE(player->effects & EffectShield, 0);
  const auto fields = w.Listed(1120);
  ASSERT_EQ(fields.size(), 1u);
  auto* field = dynamic_cast<GOEffect*>(fields[0]);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->durationMs, 150000) << "the x10 counted both";
}
