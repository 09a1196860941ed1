#include "world/terrain.h"

#include <gtest/gtest.h>

#include "../../tools/mapc/compiler.h"
#include "../world_rig/world_rig.h"
#include "world/factory.h"

using namespace bv;

namespace {
using worldrig::Box;
using worldrig::Env;
using worldrig::mapBytes;

// The terrain placements (layer above ground) of a cell as (type id, state).
std::vector<std::pair<std::int32_t, std::int32_t>> pieces(World& w, int col, int row) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (const Placement* p : w.CellPlacements(col, row))
    if (!p->object->unique && p->object->layer > 0) out.push_back({p->typeId, p->state});
  return out;
}
using Pieces = std::vector<std::pair<std::int32_t, std::int32_t>>;

void blast(World& w, int col, int row, int damage) {
  w.SendToCell(col, row, MsgGroundBlast, nullptr, damage, 0, 0, 0);
}

TEST(Walls, CrumbleInThreeStagesWithDamageStartingAgainAtEachStage) {
  Env env;
  auto w = env.world(mapBytes(10, 10, {{560, 4, 4}, {560, 6, 4}}));
  blast(*w, 4, 4, 150);
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{560, 150}}));
  EXPECT_EQ(pieces(*w, 6, 4), (Pieces{{560, 0}}));  // same shared piece, own damage
  blast(*w, 4, 4, 60);
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{820, 0}}));  // one stage per blast, never two
  blast(*w, 4, 4, 199);
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{820, 199}}));
  blast(*w, 4, 4, 1);
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{836, 0}}));
  blast(*w, 4, 4, 500);
  EXPECT_TRUE(pieces(*w, 4, 4).empty());
  EXPECT_EQ(w->GetCost(4, 4), 1);
  // The removed placements release their counts at the next update.
  env.nowMs += 20;
  w->Update();
  EXPECT_EQ(w->Terrain().Count(560), 1);
  EXPECT_EQ(w->Terrain().Find(820), nullptr);
  EXPECT_EQ(w->Terrain().Find(836), nullptr);
  EXPECT_EQ(w->ObjectCount(), 1u);
}

TEST(Walls, NeighboursLoseTheirConnectionAndKeepTheirDamage) {
  Env env;
  // A straight wall 562 - 570 - 568 and, above the middle, a piece that only
  // connects to the right (a double-thick wall: no link downwards).
  auto w = env.world(mapBytes(10, 10, {{562, 3, 5}, {570, 4, 5}, {568, 5, 5}, {562, 4, 4}}));
  blast(*w, 3, 5, 50);
  for (int i = 0; i < 3; ++i) blast(*w, 4, 5, 200);
  EXPECT_TRUE(pieces(*w, 4, 5).empty());
  EXPECT_EQ(pieces(*w, 3, 5), (Pieces{{560, 50}}));  // lost "right", kept its damage
  EXPECT_EQ(pieces(*w, 5, 5), (Pieces{{560, 0}}));   // lost "left"
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{562, 0}}));   // untouched
  env.nowMs += 20;
  w->Update();
  EXPECT_EQ(w->Terrain().Count(562), 1);
  EXPECT_EQ(w->Terrain().Count(560), 2);
}

TEST(Walls, NeighboursOfTheSameIdAsTheDestroyedPieceStillUnlink) {
  Env env;
  // Three badly damaged pieces connecting left and right: one shared object.
  auto w = env.world(mapBytes(10, 10, {{846, 3, 5}, {846, 4, 5}, {846, 5, 5}}));
  blast(*w, 4, 5, 200);
  EXPECT_TRUE(pieces(*w, 4, 5).empty());
  EXPECT_EQ(pieces(*w, 3, 5), (Pieces{{844, 0}}));
  EXPECT_EQ(pieces(*w, 5, 5), (Pieces{{838, 0}}));
  env.nowMs += 20;
  w->Update();
  EXPECT_EQ(w->Terrain().Find(846), nullptr);
}

TEST(Walls, HardWallsNeverChange) {
  Env env;
  auto w = env.world(mapBytes(10, 10, {{586, 4, 4}}));
  for (int i = 0; i < 5; ++i) blast(*w, 4, 4, 1000);
  EXPECT_EQ(pieces(*w, 4, 4), (Pieces{{586, 0}}));
}

TEST(Burning, TreeBurnsDownAndItsRemainsGoUnderBlasts) {
  Env env;
  auto w = env.world(mapBytes(10, 10, {{505, 4, 6}, {507, 7, 6}}));
  w->SendToCell(4, 6, MsgFlameOut, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(pieces(*w, 4, 6), (Pieces{{506, 0}}));
  EXPECT_EQ(pieces(*w, 3, 5), (Pieces{{506, 0}}));  // the tall image spans its neighbours too
  EXPECT_EQ(pieces(*w, 7, 6), (Pieces{{507, 0}}));
  blast(*w, 4, 6, 150);
  EXPECT_EQ(pieces(*w, 4, 6), (Pieces{{506, 150}}));
  blast(*w, 4, 6, 50);
  EXPECT_TRUE(pieces(*w, 4, 6).empty());
  EXPECT_TRUE(pieces(*w, 3, 5).empty());
  env.nowMs += 20;
  w->Update();
  EXPECT_EQ(w->Terrain().Find(505), nullptr);
  EXPECT_EQ(w->Terrain().Find(506), nullptr);
  // A fresh record of that id makes a fresh instance.
  auto made = ObjectFactory::CreateObject(*w, 505);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(w->Terrain().Count(505), 1);
  made[0]->MoveTo(made[0]->x + 20, made[0]->y + 20);
  w->InsertObject(made[0]);
}

TEST(Burning, GroundIgnitesOnceUntilTheFlamesAreOut) {
  Env env;
  auto w = env.world(mapBytes(10, 10, {{100, 2, 2}}));
  auto* onIt = new Box(6, 6);
  onIt->MoveTo(47, 47);
  w->InsertObject(onIt);
  w->SendToCell(2, 2, MsgIgnite, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(onIt->Count(MsgCatchFire), 1);
  w->SendToCell(2, 2, MsgIgnite, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(onIt->Count(MsgCatchFire), 1);  // already burnt
  w->SendToCell(2, 2, MsgFlameOut, nullptr, 0, 0, 0, 0);
  w->SendToCell(2, 2, MsgIgnite, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(onIt->Count(MsgCatchFire), 2);
}

TEST(Terrain, GroundAnswersWithItsSpeedAndMarkersSteer) {
  Env env;
  auto w = env.world(mapBytes(10, 10, {{200, 1, 1}, {805, 2, 2}}));
  auto* asker = new Box(4, 4);
  w->InsertObject(asker);
  w->SendToCell(1, 1, MsgGroundQuery, asker, 0, 0, 0, 0);
  ASSERT_EQ(asker->Count(MsgReply), 1);
  EXPECT_EQ(asker->got.back().a, 200);
  EXPECT_EQ(asker->got.back().b, 60);
  w->SendToCell(2, 2, MsgTouch, asker, 0, 0, 0, 0);
  ASSERT_EQ(asker->Count(MsgSteer), 1);
  EXPECT_EQ(asker->got.back().a, (802 - 805) * 8);
  EXPECT_EQ(asker->got.back().b, 50);
}

// The compiler's decal tiles are ground of the same family: a map with a decal
// on every full tile drives and costs exactly as the same map without any,
// cell by cell, through the terrain's own answers.
TEST(Terrain, DecalTilesKeepTheSpeedAndPathCostOfTheirGround) {
  const std::string body =
      "test\nsize 24 16\ntime 60\nauthor T\nseed 3\n"
      "ground\n"
      "dddddd......~~~~~~......\n"
      "dddddd......~~~~~~......\n"
      "dddddd..====~~~~~~..^^^^\n"
      "dddddd..====~~~~~~..^^^^\n"
      "........====........^^^^\n"
      "ssssss..====........^^^^\n"
      "ssssss..====..mmmmmm....\n"
      "ssssss..====..mmmmmm....\n"
      "ssssss........mmmmmm....\n"
      "..............mmmmmm....\n"
      "..gggggg................\n"
      "..gggggg....======......\n"
      "..gggggg....======......\n"
      "..gggggg................\n"
      "........................\n"
      "........................\n"
      "end\n";
  struct Cell {
    int id, cost, speed;
  };
  const auto survey = [&](int percent) {
    const mapc::CompileResult compiled = mapc::compileSource("decals " + std::to_string(percent) + "\n" + body);
    EXPECT_TRUE(compiled.ok);
    Env env;
    auto w = env.world(mapformat::encodeMap(compiled.map));
    auto* asker = new Box(4, 4);
    w->InsertObject(asker);
    std::vector<Cell> cells;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 24; ++c) {
        Cell cell{0, w->GetCost(c, r), -1};
        for (const Placement* p : w->CellPlacements(c, r))
          if (!p->object->unique) cell.id = p->typeId;
        asker->got.clear();
        w->SendToCell(c, r, MsgGroundQuery, asker, 0, 0, 0, 0);
        for (const auto& g : asker->got)
          if (g.id == MsgReply) cell.speed = int(g.b);
        cells.push_back(cell);
      }
    return cells;
  };
  const std::vector<Cell> plain = survey(0), decorated = survey(100);
  ASSERT_EQ(plain.size(), decorated.size());
  int changed = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i % 24) + "," + std::to_string(i / 24));
    ASSERT_GT(plain[i].speed, 0);
    EXPECT_EQ(plain[i].speed, decorated[i].speed);
    EXPECT_EQ(plain[i].cost, decorated[i].cost);
    changed += plain[i].id != decorated[i].id;
  }
  // Every full tile of every family took its decal: well over a third of the map.
  EXPECT_GT(changed, 24 * 16 / 3);
}

}  // namespace
