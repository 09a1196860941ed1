/*
 * Tests the world's cell grid on small generated maps, whose cells are 20 pixels wide as the
 * placements show. The Grid fixture builds a fresh empty 10 x 8 world through Env, whose nowMs
 * clock drives Update. place() adds recording Boxes that count each message they receive. The
 * tests cover which cells an object occupies and the order inside a cell, how often a query tells
 * an object, replies for cells outside the grid, path costs after terrain is destroyed, the capped
 * update step and overtime, deletion during an update pass, per-page dirty flags, probes and ray
 * traces, and how the factory shares terrain objects.
 */
#include <gtest/gtest.h>

#include "../world_rig/world_rig.h"
#include "world/factory.h"
#include "world/terrain.h"

using namespace bv;

namespace {
using worldrig::Box;
using worldrig::Env;
using worldrig::mapBytes;

class Grid : public ::testing::Test {
 protected:
  // Each test gets a fresh world, so boxes and clock changes never carry over between tests.
  void SetUp() override { world = env.world(mapBytes(10, 8, {})); }
  // The box is moved before it is inserted, so insertion places it in every cell its rectangle
  // covers; MoveTo takes the top-left corner.
  Box* place(std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y) {
    auto* b = new Box(w, h);
    b->MoveTo(x, y);
    world->InsertObject(b);
    return b;
  }
  Env env;
  std::unique_ptr<World> world;
};

TEST_F(Grid, ObjectStraddlingFourCellsIsPlacedInEachAndToldOncePerQuery) {
  Box* b = place(20, 20, 10, 10);  // covers cells (0,0)-(1,1)
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) EXPECT_EQ(world->CellPlacements(col, row).size(), 1u);
  EXPECT_TRUE(world->CellPlacements(2, 0).empty());
  // The asker's 60 x 60 rectangle covers all four cells of b, yet b must be told only once per
  // query.
  Box* asker = place(60, 60, 0, 0);
  asker->visible = true;
  world->QueryRect(MsgTouch, asker, 0, 0, 0, 0);
  EXPECT_EQ(b->Count(MsgTouch), 1);
  world->QueryCircle(20, 20, 30, MsgGroundBlast, nullptr, 5, 0, 0, 0);
  EXPECT_EQ(b->Count(MsgGroundBlast), 1);
}

TEST_F(Grid, NestedQueryFromAHandlerDoesNotMakeTheOuterQueryTellTwice) {
  // Both boxes share the same four cells, so the inner query's marks fall on the same objects the
  // outer query is walking.
  Box* b = place(20, 20, 10, 10);
  Box* other = place(20, 20, 10, 10);
  other->hook = [&](std::int32_t id, GameObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    if (id == MsgGroundBlast) world->QueryCircle(20, 20, 30, MsgTouch, nullptr, 0, 0, 0, 0);
  };
  // While the outer blast is still walking the cells, other's handler starts a nested touch query;
  // b must still get exactly one blast and one touch.
  world->QueryCircle(20, 20, 30, MsgGroundBlast, nullptr, 1, 0, 0, 0);
  EXPECT_EQ(b->Count(MsgGroundBlast), 1);
  EXPECT_EQ(other->Count(MsgGroundBlast), 1);
  EXPECT_EQ(b->Count(MsgTouch), 1);
}

TEST_F(Grid, CellOrderIsLayerThenSortKeyThenX) {
  Box* high = place(10, 10, 5, 5);
  high->layer = 3;
  // Inserting again after the layer change re-sorts the box; the cell still holds four placements,
  // so this must not duplicate it.
  world->InsertObject(high);
  Box* lowRight = place(5, 5, 12, 2);
  Box* lowLeft = place(5, 5, 2, 2);
  Box* lower = place(5, 5, 2, 8);
  // Expected order: lowLeft and lowRight share y 2 and are ordered by x (2 before 12), lower comes
  // after at y 8, and high's layer 3 puts it last.
  const auto& cell = world->CellPlacements(0, 0);
  ASSERT_EQ(cell.size(), 4u);
  EXPECT_EQ(cell[0]->object, lowLeft);
  EXPECT_EQ(cell[1]->object, lowRight);
  EXPECT_EQ(cell[2]->object, lower);
  EXPECT_EQ(cell[3]->object, high);
}

TEST_F(Grid, SendToCellOutsideTellsTheSenderWhichAxisIsOutside) {
  Box* b = place(5, 5, 0, 0);
  // Column -1 is outside, so the reply carries a = 1, b = 0; row 8 is past the last row 7 in the
  // next call, giving a = 0, b = 1.
  world->SendToCell(-1, 3, MsgTouch, b, 0, 0, 0, 0);
  world->SendToCell(2, 8, MsgTouch, b, 0, 0, 0, 0);
  ASSERT_EQ(b->Count(MsgOutOfWorld), 2);
  EXPECT_EQ(b->got[0].a, 1);
  EXPECT_EQ(b->got[0].b, 0);
  EXPECT_EQ(b->got[1].a, 0);
  EXPECT_EQ(b->got[1].b, 1);
  EXPECT_EQ(b->got[0].sender, nullptr);
}

TEST_F(Grid, AreaQueriesReachingOutsideTheGridIgnoreTheOutsideCells) {
  // A box at the map's corner, with queries that reach past the left and top edges.
  Box* edge = place(10, 10, 0, 0);
  world->QueryRect(MsgTouch, edge, 0, 0, 0, 0);
  world->QueryCircle(0, 0, 50, MsgTouch, edge, 0, 0, 0, 0);
  world->QueryTouching(MsgPush, edge, 0, 0, 0);
  EXPECT_EQ(edge->Count(MsgOutOfWorld), 0);
}

TEST_F(Grid, QueryTouchingReportsTheSidesAndRectNeedsARealOverlap) {
  Box* center = place(20, 20, 40, 40);
  Box* left = place(10, 20, 30, 45);    // ends at the centre's left edge
  Box* below = place(20, 10, 45, 60);   // starts at its bottom edge
  Box* corner = place(10, 10, 60, 60);  // corner only: no side shared
  world->QueryTouching(MsgPush, center, 0, 0, 0);
  ASSERT_EQ(left->Count(MsgPush), 1);
  // d names the shared side: 2 for the box on the left, 1 for the one below.
  EXPECT_EQ(left->got.back().d, 2);
  ASSERT_EQ(below->Count(MsgPush), 1);
  EXPECT_EQ(below->got.back().d, 1);
  EXPECT_EQ(corner->Count(MsgPush), 0);
  // Edge contact is no overlap for QueryRect.
  world->QueryRect(MsgTouch, center, 0, 0, 0, 0);
  EXPECT_EQ(left->Count(MsgTouch), 0);
  // Spans 55..65 against the centre's 40..60, a real 5-pixel overlap on both axes.
  Box* overlapping = place(10, 10, 55, 55);
  world->QueryRect(MsgTouch, center, 0, 0, 0, 0);
  EXPECT_EQ(overlapping->Count(MsgTouch), 1);
  world->QueryInside(MsgTouch, center, 0, 0, 0, 0);
  EXPECT_EQ(overlapping->Count(MsgTouch), 1);  // sticks out: not inside
  // Spans 45..49, wholly within 40..60.
  Box* inner = place(4, 4, 45, 45);
  world->QueryInside(MsgTouch, center, 0, 0, 0, 0);
  EXPECT_EQ(inner->Count(MsgTouch), 1);
}

TEST_F(Grid, HandlerRemovingItsPlacementResetsTheCostAndTheRestRaiseItAgain) {
  // A wall-like blocker and a ground tile in cell (3, 2).
  auto bytes = mapBytes(10, 8, {{100, 3, 2}, {560, 3, 2}});
  world = env.world(bytes);
  EXPECT_EQ(world->GetCost(3, 2), kImpassable);
  // Destroy the wall (badly damaged stage has no stage after it): 560 -> 820 -> 836 -> gone.
  for (int i = 0; i < 3; ++i) world->QueryCircle(70, 50, 5, MsgGroundBlast, nullptr, 250, 0, 0, 0);
  for (const Placement* p : world->CellPlacements(3, 2)) EXPECT_FALSE(p->object->layer == 2);
  EXPECT_EQ(world->GetCost(3, 2), 5);  // the ground tile's cost again
}

TEST_F(Grid, UpdateCapsTheStepAndWrapsTheTimeLeftIntoOvertime) {
  // The extra map argument starts the clock at 1000 ms.
  world = env.world(mapBytes(10, 8, {}, 1));
  EXPECT_EQ(world->timeLeft, 1000);
  env.nowMs += 300;
  world->Update();
  EXPECT_EQ(world->step, 250u);
  EXPECT_EQ(world->timeLeft, 750);
  // 750 ms pass, but the step is capped at 250, so timeLeft falls only to 500.
  env.nowMs += 250 * 3;
  world->Update();  // a long pause still counts 250 ms
  EXPECT_EQ(world->timeLeft, 500);
  env.nowMs += 250;
  world->Update();
  env.nowMs += 250;
  world->Update();
  EXPECT_EQ(world->overtime, 0);
  EXPECT_EQ(world->timeLeft, 0);
  env.nowMs += 10;
  // timeLeft reached 0 on the previous update; the next one starts overtime 1 with 10000 ms, after
  // five updates in all.
  world->Update();
  EXPECT_EQ(world->timeLeft, 10000);
  EXPECT_EQ(world->overtime, 1);
  EXPECT_EQ(world->frameNo, 5);
  // Again capped: 10000 - 250 = 9750.
  env.nowMs += 10001;
  world->Update();
  EXPECT_EQ(world->timeLeft, 9750);
  EXPECT_EQ(world->overtime, 1);
}

TEST_F(Grid, DeadObjectsAreDeletedAndTheirHandlesResolveToNothing) {
  Box* b = place(20, 20, 10, 10);
  const ObjectHandle h = b->Handle();
  EXPECT_EQ(world->Resolve(h), b);
  const std::size_t before = world->ObjectCount();
  // Update deletes objects marked dead, clears their placements, and their handles stop resolving.
  b->dead = true;
  world->Update();
  EXPECT_EQ(world->Resolve(h), nullptr);
  EXPECT_EQ(world->ObjectCount(), before - 1);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) EXPECT_TRUE(world->CellPlacements(col, row).empty());
}

// An object that deletes another one from its update (a weapon withdrawing
// the mine it has just laid does so).
class Withdrawer : public Box {
 public:
  Withdrawer() : Box(5, 5) {}
  // Deletes the chosen object once, then forgets it, so later updates do nothing.
  void Update() override {
    if (victim) world->DeleteObject(victim);
    victim = nullptr;
  }
  GameObject* victim = nullptr;
};

TEST_F(Grid, DeletingTheNextObjectDuringTheUpdatePassIsSafe) {
  Box* victim = place(5, 5, 30, 30);
  Box* after = place(5, 5, 60, 60);
  auto* w = new Withdrawer;
  world->InsertObject(w);
  // List order: w, after, victim... make the victim come right after w.
  ASSERT_EQ(world->objects, w);
  w->victim = after;
  env.nowMs += 16;
  world->Update();
  EXPECT_EQ(world->ObjectCount(), 2u);
  // Cell (3, 3) held only after, at (60, 60).
  EXPECT_TRUE(world->CellPlacements(3, 3).empty());
  // The victim's stamp matches the frame, so the pass reached it after after was deleted.
  EXPECT_EQ(victim->updateStamp, static_cast<std::uint32_t>(world->frameNo));  // the pass went on
}

TEST_F(Grid, DirtyFlagsArePerPage) {
  world->ClearDirty(0);
  world->ClearDirty(1);
  // Clearing both pages leaves a flip pending.
  EXPECT_TRUE(world->flipPending);
  place(5, 5, 25, 25);
  // The box at (25, 25) lies in cell (1, 1) and marks it dirty on both pages.
  EXPECT_TRUE(world->IsDirty(1, 1, 0));
  EXPECT_TRUE(world->IsDirty(1, 1, 1));
  world->ClearDirty(0);
  EXPECT_FALSE(world->IsDirty(1, 1, 0));
  EXPECT_TRUE(world->IsDirty(1, 1, 1));
}

TEST_F(Grid, OverlapProbeBlocksOnlyMoversThatCollideWithTheCategory) {
  Box* wall = place(20, 20, 40, 40);
  wall->category = 2;
  worldrig::Mover m(10, 10);
  m.collidesWith = 8;
  // The mover's mask 8 misses the wall's category 2, so no collision is recorded.
  wall->HandleMessage(MsgOverlapProbe, &m, 0, 45, 45, kDirRight);
  EXPECT_EQ(wall->Count(MsgCollision), 0);
  m.collidesWith = 2;
  m.probeClear = true;
  wall->HandleMessage(MsgOverlapProbe, &m, 0, 45, 45, kDirRight);
  EXPECT_FALSE(m.probeClear);
  // The mover at (45, 45) lies well inside the wall's 40..60 square.
  EXPECT_TRUE(m.blockedX && m.blockedY);  // a deep overlap blocks both axes
}

TEST_F(Grid, LineProbeFromTheOwnerPassesAndOthersAreStopped) {
  Box* shooter = place(10, 10, 0, 0);
  Box* wall = place(20, 20, 60, 0);
  wall->category = 8;
  wall->owner = shooter->Handle();
  // The wall belongs to the shooter, so the shooter's ray passes through it.
  EXPECT_FALSE(shooter->TraceRay(5, 10, 150, 10, 1, 8));
  Box* other = place(10, 10, 0, 100);
  EXPECT_TRUE(other->TraceRay(5, 10, 150, 10, 1, 8));
  EXPECT_FALSE(other->TraceRay(5, 10, 150, 10, 1, 4));  // mask misses the category
}

TEST_F(Grid, RaysStartingLeftOfTheMapStillFindWhatTheyCross) {
  Box* wall = place(20, 20, 20, 0);
  wall->category = 8;
  Box* tracer = place(5, 5, 100, 100);
  // The start lies left of the map: the end points travel as signed 16-bit
  // values, so the segment test sees the real line.
  EXPECT_TRUE(tracer->TraceRay(-15, 10, 60, 10, 0, 8));
  EXPECT_FALSE(tracer->TraceRay(-15, 30, 60, 30, 0, 8));  // passes below the wall
}

TEST(Factory, UnclaimedIdsCreateNothingAndTerrainIsShared) {
  Env env;
  auto world = env.world(mapBytes(5, 5, {}));
  // None of these three ids is claimed by a factory, so each yields an empty list.
  EXPECT_TRUE(ObjectFactory::CreateObject(*world, 499).empty());
  EXPECT_TRUE(ObjectFactory::CreateObject(*world, 1400).empty());
  EXPECT_TRUE(ObjectFactory::CreateObject(*world, 700).empty());
  auto first = ObjectFactory::CreateObject(*world, 560);
  auto second = ObjectFactory::CreateObject(*world, 560);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Both requests for 560 return the same object, and the terrain counts two uses of it.
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(world->Terrain().Count(560), 2);
  EXPECT_FALSE(first[0]->unique);
  world->InsertObject(first[0]);  // the world owns it now
}

}  // namespace
