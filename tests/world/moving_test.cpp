/*
 * These tests cover movement in the world: the fixed stepping rule of LinePoints, walls and the
 * map edge blocking movement, sliding along the free axis, category filtering, pushing, ground
 * speed, and teleport capture. The Moves fixture builds an empty 20 by 20 cell world for each
 * test. Its helpers place Box walls and 10 by 10 Movers at pixel positions and insert them. Time
 * advances only when env.nowMs is raised before world->Update.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "../world_rig/world_rig.h"

namespace {
using worldrig::Box;
using worldrig::Env;
using worldrig::mapBytes;
using worldrig::Mover;

TEST(LinePoints, TheSteppingRuleIsFrozen) {
  // One point per step on the longer axis; here y steps up at x = 2 and x = 4.
  EXPECT_EQ(LinePoints(0, 0, 5, 2), (std::vector<LinePoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  EXPECT_EQ(LinePoints(0, 0, -1, -3), (std::vector<LinePoint>{{0, 0}, {0, -1}, {-1, -2}, {-1, -3}}));
  EXPECT_EQ(LinePoints(0, 0, 4, 4), (std::vector<LinePoint>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  EXPECT_EQ(LinePoints(0, 0, 2, 1), (std::vector<LinePoint>{{0, 0}, {1, 0}, {2, 1}}));
  EXPECT_EQ(LinePoints(3, 3, 3, 3), (std::vector<LinePoint>{{3, 3}}));
}

class Moves : public ::testing::Test {
 protected:
  void SetUp() override { world = env.world(mapBytes(20, 20, {})); }
  // The default category 8 is one movers collide with, as
  // OnlyCategoriesTheMoverCollidesWithBlockIt shows.
  Box* wall(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t category = 8) {
    auto* b = new Box(w, h, category);
    b->MoveTo(x, y);
    world->InsertObject(b);
    return b;
  }
  Mover* mover(std::int32_t x, std::int32_t y) {
    auto* m = new Mover(10, 10);
    m->MoveTo(x, y);
    world->InsertObject(m);
    return m;
  }
  Env env;
  std::unique_ptr<World> world;
};

TEST_F(Moves, DiagonalMoveIntoAWallSlidesAlongIt) {
  wall(0, 100, 200, 20);
  Mover* m = mover(50, 80);
  m->Move(0, 0, 30.4, 30);
  // x moves the full 30.4 to 80.4 and is stored rounded down as 80, while y stops at the wall.
  EXPECT_EQ(m->x, 80);
  EXPECT_EQ(m->y, 95);                // box bottom 100 = the wall's top
  EXPECT_DOUBLE_EQ(m->exactX, 80.4);  // the free axis keeps its fraction
  EXPECT_DOUBLE_EQ(m->exactY, 95.0);
  EXPECT_TRUE(m->blockedY);
  EXPECT_FALSE(m->blockedX);
  EXPECT_EQ(m->blockedMessages, 0);
  // The placements followed the move.
  bool there = false;
  for (const Placement* p : world->CellPlacements(4, 4)) there |= p->object == m;
  EXPECT_TRUE(there);
}

TEST_F(Moves, WithoutSlidingTheMoverStopsAtTheWallAndIsTold) {
  wall(0, 100, 200, 20);
  Mover* m = mover(50, 80);
  m->slide = false;
  m->Move(0, 0, 30, 30);
  // Both axes advance together until y hits the wall after 15 pixels, so x ends at 50 + 15 = 65.
  EXPECT_EQ(m->x, 65);
  EXPECT_EQ(m->y, 95);
  EXPECT_EQ(m->blockedMessages, 1);
}

TEST_F(Moves, MoverInACornerDoesNotMove) {
  wall(0, 100, 200, 20);
  wall(100, 0, 20, 100);
  // At (95,95) the mover's box already meets both walls, so neither axis can move.
  Mover* m = mover(95, 95);
  m->Move(0, 0, 10, 10);
  EXPECT_EQ(m->x, 95);
  EXPECT_EQ(m->y, 95);
  EXPECT_GE(m->blockedMessages, 1);
  EXPECT_TRUE(m->blockedX);
  EXPECT_TRUE(m->blockedY);
}

TEST_F(Moves, TheMapEdgeBlocksLikeAWall) {
  Mover* m = mover(30, 50);
  m->Move(std::numbers::pi, 40, 0, 0);  // left, beyond the edge
  // Moving from 30 to 5 puts the box's left edge at pixel 0.
  EXPECT_EQ(m->x, 5);
  EXPECT_EQ(m->y, 50);
  EXPECT_TRUE(m->blockedX);
}

TEST_F(Moves, OnlyCategoriesTheMoverCollidesWithBlockIt) {
  wall(60, 0, 20, 200, 2);  // water-like: vehicles do not collide with 2
  Mover* m = mover(50, 50);
  m->Move(0, 30, 0, 0);
  // The category 2 wall is passed through: 50 + 30 = 80.
  EXPECT_EQ(m->x, 80);
  wall(100, 0, 20, 200, 8);
  m->Move(0, 30, 0, 0);
  // The category 8 wall starting at 100 stops the mover at 95.
  EXPECT_EQ(m->x, 95);
}

TEST_F(Moves, PushedObjectTakesThePushersSpeedAndOneMovingAwayDoesNotPush) {
  Mover* pushed = mover(100, 50);  // box 95..104
  pushed->driveWeight = 0;         // shoved around, no drive of its own
  Mover* pusher = mover(110, 50);  // box 105..114: touching on the right
  pusher->driveWeight = 1;
  pusher->topSpeed = 0.13;
  pusher->heading = std::numbers::pi;  // left
  pusher->throttle = 1;
  pusher->groundFactor = 1;
  env.nowMs += 100;
  world->Update();  // the pusher (newer, at the list head) is blocked by it and pushes; then it moves
  EXPECT_EQ(pusher->x, 110);
  // 0.13 px/ms for 100 ms is 13 pixels, and this first update moves only the pushed object.
  EXPECT_NEAR(pushed->exactX, 100 - 13, 1e-9);
  env.nowMs += 100;
  world->Update();  // both move on together at the pusher's speed
  // Both move 13 more: the pusher goes 110 to 97 and the pushed object 87 to 74.
  EXPECT_EQ(pusher->x, 97);
  EXPECT_NEAR(pushed->exactX, 100 - 26, 1e-9);

  Mover* still = mover(200, 150);
  still->driveWeight = 0;
  Mover* leaving = mover(210, 150);
  leaving->driveWeight = 1;
  leaving->topSpeed = 0.13;
  leaving->heading = 0;  // right, away from it
  leaving->throttle = 1;
  for (int i = 0; i < 2; ++i) {
    env.nowMs += 100;
    world->Update();
  }
  // A mover heading away from a touching object leaves it where it was.
  EXPECT_EQ(still->x, 200);
  EXPECT_GT(leaving->x, 230);
}

TEST(MovesGround, ZeroStepMovesNothingButStillAsksTheGround) {
  Env env;
  // The mover at (50,50) sits in cell (2,2), which holds ground 200.
  auto world = env.world(mapBytes(10, 10, {{200, 2, 2}}));
  auto* m = new Mover(10, 10);
  m->MoveTo(50, 50);
  m->topSpeed = 0.2;
  m->throttle = 1;
  m->driveWeight = 1;
  world->InsertObject(m);
  world->Update();  // same tick as construction: step 0
  EXPECT_EQ(world->step, 0u);
  EXPECT_EQ(m->x, 50);
  EXPECT_EQ(m->groundReplies, 1);
  EXPECT_DOUBLE_EQ(m->groundFactor, 0.6);
  env.nowMs += 100;
  world->Update();  // 0.2 px/ms on 60 % ground
  // 0.2 px/ms for 100 ms on a 0.6 ground factor gives 12 pixels: 50 + 12 = 62.
  EXPECT_NEAR(m->exactX, 62, 1e-9);
}

// A category 0 box that is also a teleport destination and always reports itself free.
class Pad : public Box, public TeleportDestination {
 public:
  Pad() : Box(20, 20, 0) {}
  bool IsFreeForJump() override { return true; }
};

TEST(Teleport, VehiclesJumpByHandleAndWaitThreeSecondsBeforeTheNextCapture) {
  Env env;
  auto world = env.world(mapBytes(20, 20, {}));
  auto* dest = new Pad;
  dest->MoveTo(300, 300);
  world->InsertObject(dest);
  auto* m = new Mover(10, 10);
  m->MoveTo(52, 48);
  world->InsertObject(m);
  // Captured at (50,50) while standing at (52,48); the jump keeps that offset, so the mover lands
  // at (302,298) near the pad at (300,300).
  m->HandleMessage(MsgTeleportCapture, nullptr, 50, 50, static_cast<std::int32_t>(dest->serial), 0);
  env.nowMs += 20;
  world->Update();
  EXPECT_EQ(m->x, 302);
  EXPECT_EQ(m->y, 298);
  EXPECT_EQ(dest->Count(MsgTeleportDone), 1);
  m->HandleMessage(MsgTeleportCapture, nullptr, 300, 300, static_cast<std::int32_t>(dest->serial), 0);
  // The cooldown from the first jump refuses this capture.
  EXPECT_FALSE(m->teleportTo);  // cooling down
  // A destination that is gone resolves to nothing: no jump, no crash.
  m->teleportCooldown = 0;
  m->HandleMessage(MsgTeleportCapture, nullptr, 300, 300, 987654, 0);
  env.nowMs += 20;
  world->Update();
  EXPECT_EQ(m->x, 302);
  // Non-vehicles are never captured.
  m->category = 4;
  m->HandleMessage(MsgTeleportCapture, nullptr, 300, 300, static_cast<std::int32_t>(dest->serial), 0);
  EXPECT_FALSE(m->teleportTo);
}

}  // namespace
