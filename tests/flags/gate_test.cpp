// Gates and switches on small maps: what presses a switch, when a gate opens
// and closes, and how its picture, sound, path costs and drawing order follow.
#include "objects/gate.h"

#include <gtest/gtest.h>

#include "../world_rig/world_rig.h"
#include "flags_fixture.h"
#include "platform/effects.h"

using namespace bv;

namespace {

using flagtest::FlagWorldTest;

constexpr std::int16_t kWall = 576;
constexpr std::int16_t kGrass = 100;  // ground of path cost 5

// A wall across row 10 with a three-cell gate (592) whose opening is cell
// (10, 10), grass under the opening, open switches north (10, 9) and south
// (10, 11) of it and a close switch at (11, 9). A second opening at column 35
// lets paths round the gate.
std::vector<mapformat::MapRecord> GatedWall() {
  std::vector<mapformat::MapRecord> r;
  r.push_back({kGrass, 10, 10});
  for (int c = 0; c < 40; ++c)
    if (c != 10 && c != 35) r.push_back({kWall, std::uint8_t(c), 10});
  r.push_back({592, 10, 10});
  r.push_back({kOpenSwitchId, 10, 9});
  r.push_back({kOpenSwitchId, 10, 11});
  r.push_back({kCloseSwitchId, 11, 9});
  r.push_back({500, 1, 1});
  r.push_back({501, 4, 1});
  return r;
}

class GateTest : public FlagWorldTest {
 protected:
  void SetUp() override {
    FlagWorldTest::SetUp();
    Load(40, 30, GatedWall(), {true, true, false, false});
    gate = FindOne<GOGate>(592);
    ASSERT_NE(gate, nullptr);
  }
  // The switch at a cell.
  GOGateCtrl* SwitchAt(int col, int row) {
    for (std::int32_t id : {kOpenSwitchId, kCloseSwitchId})
      for (GameObject* o : OfType(id))
        if (CellOf(o->x) == col && CellOf(o->y) == row) return dynamic_cast<GOGateCtrl*>(o);
    return nullptr;
  }
  // A player's box (20 x 20, 9 left of and above its hot spot) on a cell.
  void PutOnCell(GOPlayer* p, int col, int row) { Put(p, col * 20 + 9, row * 20 + 9); }
  void Park(GOPlayer* p) { Put(p, 100 + 100 * p->number, 500); }
  void ExpectOpen(bool open, std::int32_t sounds) {
    EXPECT_EQ(gate->closed, !open);
    EXPECT_EQ(gate->category, open ? 0 : kCategoryVehicle);
    EXPECT_EQ(gate->GetFrame(), open ? 1 : 0);
    EXPECT_EQ(world->GetCost(10, 10), open ? 5 : kImpassable) << "an open gate leaves the grass's cost";
    EXPECT_EQ(world->GetCost(9, 10), kImpassable) << "the posts keep theirs";
    EXPECT_EQ(world->GetCost(11, 10), kImpassable);
    EXPECT_EQ(this->sounds.Count(SfxGate), sounds);
  }

  GOGate* gate = nullptr;
};

TEST_F(GateTest, OpensFromEitherSwitchAndClosesOnlyOnceTheOpeningIsClear) {
  GOPlayer* presser = Player(0);
  GOPlayer* blocker = Player(1);
  Park(presser);
  Park(blocker);
  Run(100);
  ExpectOpen(false, 0);

  PutOnCell(presser, 10, 9);  // north open switch
  Run(60);
  ExpectOpen(true, 1);
  Park(presser);
  Run(500);
  ExpectOpen(true, 1);  // nothing asks it to close

  // Closing with a tank in the opening: it waits.
  PutOnCell(blocker, 10, 10);
  PutOnCell(presser, 11, 9);  // close switch
  Run(1000);
  ExpectOpen(true, 1);
  EXPECT_TRUE(gate->closeRequest);
  // The tank leaves while the switch is still held: it closes.
  Park(blocker);
  Run(60);
  ExpectOpen(false, 2);
  // The request was used up: leaving the switch changes nothing.
  Park(presser);
  Run(500);
  ExpectOpen(false, 2);

  PutOnCell(presser, 10, 11);  // south open switch
  Run(60);
  ExpectOpen(true, 3);

  // Closed again by a tank that then drives away: the close stays pending
  // and takes effect when the opening clears, with nobody on the switch.
  PutOnCell(blocker, 10, 10);
  PutOnCell(presser, 11, 9);
  Run(100);
  Park(presser);
  Run(500);
  ExpectOpen(true, 3);
  Park(blocker);
  Run(60);
  ExpectOpen(false, 4);
}

TEST_F(GateTest, OpenWinsOverCloseInTheSameFrameAndOnlyTargetableGroundObjectsPress) {
  // Touchers: a ground object that is a target (a player or a monster
  // would be), one that is not (a barrel), an air target.
  worldrig::Box ground(20, 20, kCategoryVehicle), barrel(20, 20, kCategoryVehicle), air(20, 20, 16);
  ground.targetable = true;
  air.targetable = true;
  GOGateCtrl* open = SwitchAt(10, 9);
  GOGateCtrl* close = SwitchAt(11, 9);
  ASSERT_TRUE(open && close);
  for (GameObject* toucher : {static_cast<GameObject*>(&barrel), static_cast<GameObject*>(&air)}) {
    open->HandleMessage(MsgTouch, toucher, 0, 0, 0, 0);
    EXPECT_FALSE(open->pressed);
  }
  Run(100);
  ExpectOpen(false, 0);

  // Both switches in one frame on a closed gate: it opens.
  open->HandleMessage(MsgTouch, &ground, 0, 0, 0, 0);
  close->HandleMessage(MsgTouch, &ground, 0, 0, 0, 0);
  world->ClearDirty(0);
  world->ClearDirty(1);
  Run(20);
  ExpectOpen(true, 1);
  // The change redraws every cell of the picture (posts and opening) on both pages.
  for (int page = 0; page < 2; ++page) {
    for (int c = 9; c <= 11; ++c) EXPECT_TRUE(world->IsDirty(c, 10, page)) << c << " page " << page;
    EXPECT_FALSE(world->IsDirty(13, 10, page));
  }
  // Both again on the open gate: it stays open, and the close is dropped,
  // not kept for later.
  open->HandleMessage(MsgTouch, &ground, 0, 0, 0, 0);
  close->HandleMessage(MsgTouch, &ground, 0, 0, 0, 0);
  Run(200);
  ExpectOpen(true, 1);
  EXPECT_FALSE(gate->closeRequest);
  // The switches let go once they have sent.
  EXPECT_FALSE(open->pressed || close->pressed);
}

TEST_F(GateTest, PathsGoRoundAClosedGateAndThroughAnOpenOne) {
  auto corners = [&] {
    auto path = world->FindPath(10, 5, 10, 15, true);
    EXPECT_TRUE(path.has_value());
    return path.value_or(std::vector<PathPoint>{});
  };
  auto farthestColumn = [](const std::vector<PathPoint>& path) {
    std::int32_t c = 0;
    for (const PathPoint& p : path) c = std::max(c, p.col);
    return c;
  };
  EXPECT_GE(farthestColumn(corners()), 34) << "round through the far opening";
  gate->HandleMessage(MsgGateSwitch0, nullptr, 0, 0, 0, 0);
  Run(20);
  ASSERT_FALSE(gate->closed);
  EXPECT_LE(farthestColumn(corners()), 11) << "straight through the gate";
  gate->HandleMessage(MsgGateSwitch1, nullptr, 0, 0, 0, 0);
  Run(20);
  ASSERT_TRUE(gate->closed);
  EXPECT_GE(farthestColumn(corners()), 34);
}

// Each kind on an empty map: the cells of its opening (from the record's cell
// along its axis) are impassable, the post cells at both ends are not, and
// every cell row of the picture sorts 12 pixels into that row.
TEST_F(FlagWorldTest, EachKindOfGateBlocksExactlyItsOpeningAndSortsByRow) {
  for (std::int32_t id = kFirstGateId; id <= kLastGateId; ++id) {
    SCOPED_TRACE(testing::Message() << "gate " << id);
    const bool horizontal = id <= 594;
    const int gap = horizontal ? id - 591 : id - 594;
    Load(20, 20, {{std::int16_t(id), 8, 8}});
    auto* gate = FindOne<GOGate>(id);
    ASSERT_NE(gate, nullptr);
    for (int i = -1; i <= gap; ++i) {
      const int c = horizontal ? 8 + i : 8, r = horizontal ? 8 : 8 + i;
      const bool opening = i >= 0 && i < gap;
      EXPECT_EQ(world->GetCost(c, r), opening ? kImpassable : 1) << "cell " << c << "," << r;
      bool placed = false;
      for (const Placement* p : world->CellPlacements(c, r))
        if (p->object == gate) {
          placed = true;
          EXPECT_EQ(p->sortKey, r * 20 + 12);
        }
      EXPECT_TRUE(placed) << "the picture covers cell " << c << "," << r;
    }
  }
}

}  // namespace
