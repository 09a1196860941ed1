// Laid mines and explosive barrels: ground colour, arming under the layer,
// triggering by touch, barrel damage, blast and chain reaction, pushing.
#include "objects/mine.h"

#include <gtest/gtest.h>

#include <numbers>

#include "mines_fixture.h"
#include "objects/collectable.h"
#include "objects/timebomb.h"

using namespace bv;

using minetest::MineWorld;
using minetest::Vehicle;

namespace {

// Returns null when the factory does not produce a GOMine. A null `layer` leaves the mine without
// owner. Tests place it at 50, 50, which is cell (2, 2).
GOMine* LayMine(MineWorld& w, std::int32_t x, std::int32_t y, GameObject* layer) {
  auto* mine = dynamic_cast<GOMine*>(w.Create(kLaidMineId));
  if (!mine) return nullptr;
  mine->MoveExact(x, y);
  if (layer) mine->owner = layer->Handle();
  w.world->InsertObject(mine);
  return mine;
}

// Explosions of the mine kind standing at (x, y).
int ExplosionsAt(const MineWorld& w, std::int32_t x, std::int32_t y) {
  // Only explosions at exactly (x, y) are counted, so a blast of a neighbouring mine or barrel is
  // not.
  int n = 0;
  for (GameObject* e : w.Listed(1101)) n += e->x == x && e->y == y;
  return n;
}

}  // namespace

// The cases sit on each side of the frame steps: 103/104, 131/132 and 159/160, each band 28 ground
// ids wide from 104. Ground 299 gives frame 7. Before the first update asks the ground, every mine
// shows frame 2.
TEST(Mine, TakesTheColourOfTheGroundUnderIt) {
  struct Case {
    std::int16_t ground;
    std::int32_t frame;
  };
  for (const Case c : {Case{100, 0}, Case{103, 0}, Case{104, 1}, Case{131, 1}, Case{132, 2}, Case{159, 2},
                       Case{160, 3}, Case{299, 7}}) {
    MineWorld w(5, 5, {{c.ground, 2, 2}});
    GOMine* mine = LayMine(w, 50, 50, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetFrame(), 2) << "before asking the ground";
    w.Step();
    EXPECT_EQ(mine->GetFrame(), c.frame) << "ground " << c.ground;
  }
}

// Replies far outside the cases clamp to the end frames: 100000 gives 7 and -100000 gives 0.
TEST(Mine, GroundAnswersOutsideTheStripKeepAFrameOfIt) {
  MineWorld w(5, 5);
  GOMine* mine = LayMine(w, 50, 50, nullptr);
  ASSERT_NE(mine, nullptr);
  mine->HandleMessage(MsgReply, nullptr, 100000, 100, 0, 0);
  EXPECT_EQ(mine->GetFrame(), 7);
  mine->HandleMessage(MsgReply, nullptr, -100000, 100, 0, 0);
  EXPECT_EQ(mine->GetFrame(), 0);
}

// Loaded into cell (3, 1), most kinds stand 9 pixels into the cell (69, 29), but the barrel 1301
// stands 10 pixels in (70, 30). Each is placed in that cell only.
TEST(Mine, ObjectsFromAMapStandAtTheirPlaceInTheCell) {
  struct Case {
    std::int16_t typeId;
    std::int32_t x, y;
  };
  for (const Case c : {Case{1300, 69, 29}, Case{1301, 70, 30}, Case{1302, 69, 29}, Case{1314, 69, 29},
                       Case{1351, 69, 29}, Case{1343, 69, 29}}) {
    MineWorld w(6, 4, {{c.typeId, 3, 1}});
    const std::vector<GameObject*> found = w.Listed(c.typeId);
    ASSERT_EQ(found.size(), 1u) << c.typeId;
    EXPECT_EQ(found[0]->x, c.x) << c.typeId;
    EXPECT_EQ(found[0]->y, c.y) << c.typeId;
    EXPECT_EQ(w.world->CellPlacements(3, 1).size(), 1u) << c.typeId << " lies in its own cell";
  }
}

// While the layer stays on the mine it does not arm, even over ten updates. It arms within two
// updates after he leaves. Touching it again triggers it, and the mine is replaced by its
// explosion one update after triggering.
TEST(Mine, LayerCanSitOnHisMineAndSetsItOffWhenHeComesBack) {
  MineWorld w(10, 5);
  Vehicle* layer = w.AddVehicle(500, 50, 50);
  GOMine* mine = LayMine(w, 50, 50, layer);
  ASSERT_NE(mine, nullptr);
  for (int i = 0; i < 10; ++i) w.Step();
  EXPECT_FALSE(mine->armed);
  EXPECT_FALSE(mine->triggered);
  ASSERT_EQ(w.Listed(kLaidMineId).size(), 1u);

  layer->MoveExact(150, 50);  // off the mine
  w.Step();
  w.Step();
  EXPECT_TRUE(mine->armed);
  EXPECT_FALSE(mine->triggered);

  layer->MoveExact(50, 50);  // back onto it
  w.Step();
  EXPECT_TRUE(mine->triggered);
  EXPECT_EQ(w.Listed(kLaidMineId).size(), 1u) << "the blast comes one update later";
  EXPECT_EQ(ExplosionsAt(w, 50, 50), 0);
  w.Step();
  EXPECT_TRUE(w.Listed(kLaidMineId).empty());
  EXPECT_EQ(ExplosionsAt(w, 50, 50), 1);
}

// The other vehicle sitting on the mine does not set it off before the mine is armed. Then it
// drives left at 0.2 under collision checks for up to 100 updates. It must trigger the mine while
// its x is still below 69, the mine's x plus half the vehicle width plus 9.
TEST(Mine, AnotherVehicleDrivingOverAnArmedMineSetsItOff) {
  MineWorld w(12, 5);
  Vehicle* layer = w.AddVehicle(500, 50, 50);
  Vehicle* other = w.AddVehicle(501, 150, 50);
  GOMine* mine = LayMine(w, 50, 50, layer);
  ASSERT_NE(mine, nullptr);
  // While the layer is still on it, the mine is not armed: nobody sets it off.
  other->MoveExact(50, 50);
  for (int i = 0; i < 3; ++i) w.Step();
  EXPECT_FALSE(mine->armed);
  EXPECT_FALSE(mine->triggered);
  other->MoveExact(150, 50);
  layer->MoveExact(210, 50);
  w.Step();
  w.Step();
  ASSERT_TRUE(mine->armed);

  // Driven (collision-checked) from the right onto the mine: mines never block.
  other->heading = std::numbers::pi;
  other->throttle = 1;
  other->topSpeed = 0.2;
  int steps = 0;
  while (!mine->triggered && steps < 100) {
    w.Step();
    ++steps;
  }
  ASSERT_TRUE(mine->triggered);
  EXPECT_LT(other->x, 50 + 10 + 9) << "the boxes overlap";
  EXPECT_EQ(ExplosionsAt(w, 50, 50), 0);
  w.Step();
  EXPECT_TRUE(w.Listed(kLaidMineId).empty());
  EXPECT_EQ(ExplosionsAt(w, 50, 50), 1);
}

// `probeClear` is reset before each query, so only objects overlapping the mine during that query
// can clear it. The layer alone leaves it set, while a second mine or another vehicle 5 pixels
// away clears it.
TEST(Mine, LaidUnderItsLayerOnlyAStrangerBlocksIt) {
  // The weapon probes the new mine's area: the layer's own collision does not
  // count, anything else in the mine's way does.
  MineWorld w(10, 5);
  Vehicle* layer = w.AddVehicle(500, 50, 50);
  GOMine* mine = LayMine(w, 50, 50, layer);
  ASSERT_NE(mine, nullptr);
  auto probe = [&] {
    mine->probeClear = true;
    w.world->QueryRect(MsgOverlapProbe, mine, 0, mine->x, mine->y, 0);
    return mine->probeClear;
  };
  EXPECT_TRUE(probe());
  GOMine* second = LayMine(w, 50, 50, layer);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(probe()) << "a mine already lying there";
  w.world->DeleteObject(second);
  EXPECT_TRUE(probe());
  w.AddVehicle(501, 55, 50);
  EXPECT_FALSE(probe()) << "another vehicle";
}

// Deleting a mine that was never updated restores the object count and empties its cell. The Step
// afterwards then runs over the world without it.
TEST(Mine, AWithdrawnMineLeavesNothingBehind) {
  MineWorld w(5, 5);
  const std::size_t before = w.world->ObjectCount();
  GOMine* mine = LayMine(w, 50, 50, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(w.world->DeleteObject(mine));
  EXPECT_EQ(w.world->ObjectCount(), before);
  EXPECT_TRUE(w.world->CellPlacements(2, 2).empty());
  w.Step();
}

// The barrel from cell (2, 2) stands at 50, 50, is armed at once and has 40 hit points. Damage and
// ground blast both subtract: 25 + 14 = 39 leaves it untriggered, and one more point triggers it.
// Each Step is 20 ms, so it is still there after four updates (80 ms) and blows on the fifth (100
// ms). Only the box at 60, 47 gets a ground blast, of strength 200.
TEST(Barrel, ExplodesAHundredMillisecondsAfterFortyPointsOfDamage) {
  MineWorld w(10, 5, {{1301, 2, 2}});
  auto barrels = w.Listed(kBarrelId);
  ASSERT_EQ(barrels.size(), 1u);
  auto* barrel = dynamic_cast<GOMine*>(barrels[0]);
  ASSERT_NE(barrel, nullptr);
  EXPECT_TRUE(barrel->armed);
  EXPECT_EQ(barrel->hitPoints, 40);
  // Two recorders: one inside the blast radius, one far away.
  auto* near = new worldrig::Box(6, 6);
  near->MoveTo(60, 47);
  auto* far = new worldrig::Box(6, 6);
  far->MoveTo(150, 47);
  std::vector<std::int32_t> nearBlasts, farBlasts;
  near->hook = [&](std::int32_t id, GameObject* s, std::int32_t a, std::int32_t, std::int32_t, std::int32_t) {
    if (id == MsgGroundBlast && s && s->typeId == kBarrelId) nearBlasts.push_back(a);
  };
  far->hook = [&](std::int32_t id, GameObject* s, std::int32_t a, std::int32_t, std::int32_t, std::int32_t) {
    if (id == MsgGroundBlast && s && s->typeId == kBarrelId) farBlasts.push_back(a);
  };
  w.world->InsertObject(near);
  w.world->InsertObject(far);

  barrel->HandleMessage(MsgDamage, near, 25, 0, 0, 0);
  barrel->HandleMessage(MsgGroundBlast, near, 14, 0, 0, 0);
  w.Step();
  EXPECT_FALSE(barrel->triggered) << "39 points";
  barrel->HandleMessage(MsgDamage, near, 1, 0, 0, 0);
  EXPECT_EQ(barrel->hitPoints, 0);
  EXPECT_TRUE(barrel->triggered);
  for (int i = 0; i < 4; ++i) w.Step();
  EXPECT_EQ(w.Listed(kBarrelId).size(), 1u) << "80 ms";
  EXPECT_TRUE(nearBlasts.empty());
  w.Step();
  EXPECT_TRUE(w.Listed(kBarrelId).empty()) << "100 ms";
  EXPECT_EQ(ExplosionsAt(w, 50, 50), 1);
  EXPECT_EQ(nearBlasts, (std::vector<std::int32_t>{200}));
  EXPECT_TRUE(farBlasts.empty());
}

// Hit points clamp at 0. Two 20 ms updates leave 60 ms of the 100 ms fuse, and a further hit, even
// of the int32 maximum, does not restart it.
TEST(Barrel, HitPointsStopAtZeroAndFurtherHitsKeepTheFuse) {
  MineWorld w(10, 5, {{1301, 2, 2}});
  auto* barrel = dynamic_cast<GOMine*>(w.Listed(kBarrelId).at(0));
  ASSERT_NE(barrel, nullptr);
  barrel->HandleMessage(MsgDamage, nullptr, 1000, 0, 0, 0);
  EXPECT_EQ(barrel->hitPoints, 0);
  w.Step();
  w.Step();
  barrel->HandleMessage(MsgDamage, nullptr, 0x7FFFFFFF, 0, 0, 0);
  EXPECT_EQ(barrel->hitPoints, 0);
  EXPECT_EQ(barrel->fuseMs, 60);
}

// The list order is not relied on: the first barrel is picked by its x of 50. Its blast triggers
// the second barrel at 70 with 0 hit points, and that one blows another 100 ms (five updates)
// later.
TEST(Barrel, BlastSetsOffTheNextBarrelWhichBlowsAHundredMillisecondsLater) {
  MineWorld w(10, 5, {{1301, 2, 2}, {1301, 3, 2}});
  auto barrels = w.Listed(kBarrelId);
  ASSERT_EQ(barrels.size(), 2u);
  auto* first = dynamic_cast<GOMine*>(barrels[0]->x == 50 ? barrels[0] : barrels[1]);
  auto* second = dynamic_cast<GOMine*>(barrels[0]->x == 50 ? barrels[1] : barrels[0]);
  first->HandleMessage(MsgDamage, nullptr, 40, 0, 0, 0);
  for (int i = 0; i < 5; ++i) w.Step();
  ASSERT_EQ(w.Listed(kBarrelId).size(), 1u);
  EXPECT_TRUE(second->triggered);
  EXPECT_EQ(second->hitPoints, 0);
  for (int i = 0; i < 4; ++i) w.Step();
  EXPECT_EQ(w.Listed(kBarrelId).size(), 1u);
  w.Step();
  EXPECT_TRUE(w.Listed(kBarrelId).empty());
  EXPECT_EQ(ExplosionsAt(w, 70, 50), 1);
}

// Starting at cell 4 (x 90), the barrel is pushed more than 10 pixels left over 60 slow updates.
// It is neither triggered nor removed.
TEST(Barrel, AVehiclePushesItWithoutSettingItOff) {
  MineWorld w(12, 5, {{1301, 4, 2}});
  auto* barrel = dynamic_cast<GOMine*>(w.Listed(kBarrelId).at(0));
  ASSERT_NE(barrel, nullptr);
  Vehicle* pusher = w.AddVehicle(500, 150, 50);
  pusher->heading = std::numbers::pi;  // drives left into the barrel
  pusher->throttle = 1;
  pusher->topSpeed = 0.1;
  const std::int32_t startX = barrel->x;
  for (int i = 0; i < 60; ++i) w.Step();
  EXPECT_LT(barrel->x, startX - 10) << "pushed to the left";
  EXPECT_FALSE(barrel->triggered);
  EXPECT_EQ(w.Listed(kBarrelId).size(), 1u);
}
