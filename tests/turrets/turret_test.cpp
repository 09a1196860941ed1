// Turrets on small maps: which target they lock, how they turn, when they
// fire, what they leave when destroyed, and whose side they are on.
#include "objects/turret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "../world_rig/objects_rig.h"
#include "objects/player.h"
#include "objects/projectile.h"
#include "objects/registry.h"
#include "objects/weapon.h"
#include "world/terrain.h"

using namespace bv;

namespace {

using worldrig::mapBytes;

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kFrameMs = 20;

// A wall piece that takes no damage.
constexpr std::int16_t kWall = 576;

using worldrig::Target;

// One shot a turret fired: its heading, and the turret's target and
// position when it was first seen.
struct Shot {
  double heading;
  ObjectHandle target;
  std::int32_t turretX, turretY;
  std::int32_t armDistSq;
  bool air;
};

class TurretTest : public worldrig::ObjectsTest {
 protected:
  void Load(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records) {
    shots.clear();
    seen.clear();
    ObjectsTest::Load(cols, rows, std::move(records));
  }
  // Runs frames of 20 ms, noting every new projectile after each frame.
  void Run(std::uint32_t ms, const std::function<void()>& eachFrame = {}) {
    ObjectsTest::Run(ms, [&] {
      NoteShots();
      if (eachFrame) eachFrame();
    });
  }
  void NoteShots() {
    for (GameObject* o = world->objects; o; o = o->next) {
      auto* p = dynamic_cast<GOProjectile*>(o);
      if (!p || !seen.insert(p->serial).second) continue;
      auto* shooter = dynamic_cast<GOTurret*>(world->Resolve(p->owner));
      if (shooter)
        shots[p->serial] = {
            shooter, {p->heading, shooter->target, shooter->x, shooter->y, p->armDistSq, p->OnAirLayer()}};
    }
  }
  std::vector<Shot> ShotsBy(const GOTurret* t) const {
    std::vector<Shot> out;
    for (const auto& [serial, s] : shots)
      if (s.first == t) out.push_back(s.second);
    return out;
  }
  GOTurret* TurretAt(std::int32_t col, std::int32_t row) {
    for (GameObject* o = world->targetables; o; o = o->next) {
      auto* t = dynamic_cast<GOTurret*>(o);
      if (t && t->x == col * kCellSize + t->kind.hotX && t->y == row * kCellSize + t->kind.hotY) return t;
    }
    return nullptr;
  }
  static double BearingTo(const GameObject& from, const GameObject& to) {
    return Bearing(to.x - from.x, to.y - from.y);
  }
  static double AngleGap(double a, double b) {
    const double d = std::fabs(WrapAngle(a) - WrapAngle(b));
    return std::min(d, 2 * kPi - d);
  }

  // Shots noted since the last clear; every projectile is noted once.
  std::map<std::uint32_t, std::pair<const GOTurret*, Shot>> shots;
  std::set<std::uint32_t> seen;
};

// A wall row from column c0 to c1.
void wallRow(std::vector<mapformat::MapRecord>& r, int row, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) r.push_back({kWall, std::uint8_t(c), std::uint8_t(row)});
}

// ---- the arc test ----------------------------------------------------------------

TEST(TurretArc, InsideOutsideAndClampedToTheNearerEnd) {
  struct Case {
    double s, e, h;
    bool inside;
    double clamped;  // the angle after clamping (h itself when inside)
  };
  const Case cases[] = {
      {0, 2 * kPi, 0.0, true, 0.0},  // the default arc holds every angle
      {0, 2 * kPi, 3.0, true, 3.0},
      {0, 2 * kPi, 6.2, true, 6.2},
      {1, 2, 1.5, true, 1.5},
      {1, 2, 2.5, false, 2},   // just past the end
      {1, 2, 6.0, false, 1},   // above, but nearer the start going round through 0
      {1, 2, 0.5, false, 1},   // below the start
      {5, 6, 0.5, false, 6},   // below the start, but nearer the end going back through 0
      {5, 1, 0.5, true, 0.5},  // wrapping arc 5 .. 2pi .. 1
      {5, 1, 5.5, true, 5.5},
      {5, 1, 2.0, false, 1},                      // gap 1 .. 5: below its middle goes to the end
      {5, 1, 4.0, false, 5},                      // above its middle to the start
      {5 + 2 * kPi, 1 - 2 * kPi, 4.0, false, 5},  // ends are reduced first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << ".." << c.e << " h " << c.h);
    double h = c.h;
    EXPECT_EQ(TurretArcTest(c.s, c.e, h, false), c.inside);
    EXPECT_DOUBLE_EQ(h, c.h) << "no clamping asked";
    EXPECT_EQ(TurretArcTest(c.s, c.e, h, true), c.inside);
    EXPECT_NEAR(h, c.clamped, 1e-12);
  }
}

// ---- targeting -----------------------------------------------------------------

// Turret in cell (10, 10) at (219, 219); a wall row at row 13 below it.
TEST_F(TurretTest, LocksThePlayerInTheOpenOverANearerOneBehindAWallAndFiresOnlyAtIt) {
  std::vector<mapformat::MapRecord> r;
  wallRow(r, 13, 5, 15);
  r.push_back({701, 10, 10});
  r.push_back({500, 0, 0});
  r.push_back({501, 0, 0});
  Load(40, 30, r);
  GOTurret* t = TurretAt(10, 10);
  ASSERT_NE(t, nullptr);
  GOPlayer* hidden = Player(0);
  GOPlayer* open = Player(1);
  Put(hidden, 219, 330);  // 111 px, behind the wall
  Put(open, 219, 60);     // 159 px, in the open
  int lockedHidden = 0;
  Run(6000, [&] { lockedHidden += t->target == hidden->Handle(); });
  EXPECT_EQ(lockedHidden, 0);
  EXPECT_EQ(t->target, open->Handle());
  const std::vector<Shot> fired = ShotsBy(t);
  ASSERT_GE(fired.size(), 2u);
  for (const Shot& s : fired) {
    EXPECT_EQ(s.target, open->Handle());
    EXPECT_LT(AngleGap(s.heading, BearingTo(*t, *open)), 0.05);
  }
  EXPECT_LT(open->health, kPlayerMaxHealth) << "the shells hit the player in the open";
  EXPECT_EQ(hidden->health, kPlayerMaxHealth);
}

TEST_F(TurretTest, APlayerAloneBehindAWallIsTargetedAndTurnedToButNeverFiredAt) {
  std::vector<mapformat::MapRecord> r;
  wallRow(r, 13, 5, 15);
  r.push_back({701, 10, 10});
  r.push_back({500, 0, 0});
  Load(40, 30, r);
  GOTurret* t = TurretAt(10, 10);
  GOPlayer* hidden = Player(0);
  Put(hidden, 260, 330);
  Run(6000);
  EXPECT_EQ(t->target, hidden->Handle());
  EXPECT_LT(AngleGap(t->facing, BearingTo(*t, *hidden)), 1e-9);
  EXPECT_TRUE(t->aimed);
  EXPECT_TRUE(ShotsBy(t).empty());
  EXPECT_EQ(hidden->health, kPlayerMaxHealth);
}

TEST_F(TurretTest, AnInvisiblePlayerIsNeverChosen) {
  Load(40, 30, {{701, 10, 10}, {500, 0, 0}});
  GOTurret* t = TurretAt(10, 10);
  GOPlayer* p = Player(0);
  Put(p, 219, 60);
  p->effects = EffectInvisible;
  bool everChosen = false;
  Run(4000, [&] { everChosen |= t->target == p->Handle() || t->candidate == p->Handle(); });
  EXPECT_FALSE(everChosen);
  EXPECT_TRUE(ShotsBy(t).empty());
  // Visible again, it is taken at the next query.
  p->effects = 0;
  Run(1000);
  EXPECT_EQ(t->target, p->Handle());
}

TEST_F(TurretTest, RocketTurretsTakeOnlyAirTargetsAndTheOthersNever) {
  Load(40, 30, {{701, 6, 10}, {703, 14, 10}, {704, 22, 10}, {500, 0, 0}});
  GOTurret* cannon = TurretAt(6, 10);
  GOTurret* tower = TurretAt(14, 10);
  GOTurret* rockets = TurretAt(22, 10);
  ASSERT_TRUE(cannon && tower && rockets);
  GOPlayer* p = Player(0);
  Put(p, 300, 100);
  Target* air = AddTarget(16, 300, 120);  // beside the player, as near to each turret
  std::map<const GOTurret*, std::set<std::uint32_t>> taken;
  Run(4000, [&] {
    for (const GOTurret* t : {cannon, tower, rockets})
      if (t->target) taken[t].insert(t->target.serial);
  });
  EXPECT_EQ(taken[rockets], std::set<std::uint32_t>{air->serial});
  // Rockets leave with a spread of (rand mod 100 - 50) * pi * 0.002 around the
  // barrel: up to 0.314 rad either way.
  std::set<double> headings;
  for (const Shot& s : ShotsBy(rockets)) {
    EXPECT_LT(AngleGap(s.heading, BearingTo(*rockets, *air)), 0.3142);
    headings.insert(s.heading);
  }
  EXPECT_GE(headings.size(), 3u);
  EXPECT_EQ(taken[cannon], std::set<std::uint32_t>{p->serial});
  EXPECT_EQ(taken[tower], std::set<std::uint32_t>{p->serial});
}

TEST_F(TurretTest, MachineGunTowersNeverFireInsideTheMinimumDistance) {
  // Tower in cell (10, 10) stands at (220, 210); the player straight below.
  struct Case {
    std::int32_t dy;
    bool fires;
  };
  for (const Case c : {Case{40, false}, Case{56, false}, Case{57, true}, Case{150, true}}) {
    SCOPED_TRACE(c.dy);
    Load(40, 30, {{703, 10, 10}, {500, 0, 0}});
    GOTurret* t = TurretAt(10, 10);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->visible);
    GOPlayer* p = Player(0);
    Put(p, 220, 210 + c.dy);
    Run(4000);
    EXPECT_EQ(!ShotsBy(t).empty(), c.fires);
    if (!c.fires) {
      EXPECT_FALSE(t->target);
    }
    for (const Shot& s : ShotsBy(t)) {
      EXPECT_LT(AngleGap(s.heading, 3 * kPi / 2), 1e-6);
      // Over the tower's own base on the air layer, down to the ground 40 px out.
      EXPECT_TRUE(s.air);
      EXPECT_EQ(s.armDistSq, 1600);
    }
  }
}

// ---- turning -------------------------------------------------------------------

TEST_F(TurretTest, TurnsAtItsTraverseRateAndStopsOnTheTarget) {
  Load(40, 30, {{701, 10, 10}, {500, 0, 0}});
  GOTurret* t = TurretAt(10, 10);
  GOPlayer* p = Player(0);
  Put(p, 230, 19);  // 200 px up, a little to the right
  t->SetFacing(0);
  t->retargetMs = 0;
  Run(kFrameMs);
  ASSERT_EQ(t->target, p->Handle());
  const double perFrame = kFrameMs * 0.00157079633;
  int turning = 0, queries = 0;
  while (!t->aimed && turning < 200) {
    const double before = t->facing;
    Run(kFrameMs);
    const double turned = t->facing - before;
    if (t->retargetMs == 500) {
      // Every half second a frame asks for targets and does nothing else.
      EXPECT_EQ(turned, 0);
      ++queries;
      continue;
    }
    ++turning;
    EXPECT_GT(turned, 0) << "the short way, counter-clockwise";
    EXPECT_LE(turned, perFrame + 1e-12);
  }
  EXPECT_GE(queries, 1);
  const double bearing = BearingTo(*t, *p);
  EXPECT_EQ(turning, static_cast<int>(std::ceil(bearing / perFrame)));
  EXPECT_NEAR(t->facing, bearing, 1e-12);
}

TEST_F(TurretTest, AnArcKeepsTheBarrelInsideAndTurnsTheLongWayRoundItsGap) {
  Load(60, 40, {{701, 20, 20}, {500, 0, 0}});
  GOTurret* t = TurretAt(20, 20);
  GOPlayer* p = Player(0);
  // Below the turret: outside the arc pi/4 .. 3pi/4, whose nearer end is pi/4.
  Put(p, t->x + 10, t->y + 150);
  t->SetFacing(kPi / 2);
  t->SetArc(kPi / 4, 3 * kPi / 4);
  t->retargetMs = 0;
  Run(3000, [&] {
    EXPECT_GE(t->facing, kPi / 4 - 1e-9);
    EXPECT_LE(t->facing, 3 * kPi / 4 + 1e-9);
    EXPECT_FALSE(t->aimed);
  });
  EXPECT_NEAR(t->facing, kPi / 4, 1e-9);
  EXPECT_TRUE(ShotsBy(t).empty());

  // The arc pi/2 .. 0 leaves out the first quarter. From just inside its
  // start to a target just inside its end, the short way crosses the gap:
  // the barrel goes round the other way.
  t->SetArc(kPi / 2, 0);
  t->SetFacing(kPi / 2 + 0.1);
  Put(p, t->x + 199, t->y + 20);  // bearing 2pi - 0.1
  t->retargetMs = 0;
  double last = t->facing;
  Run(4000, [&] {
    EXPECT_FALSE(t->facing > 1e-9 && t->facing < kPi / 2 - 1e-9) << t->facing;
    if (!t->aimed) {
      EXPECT_GE(t->facing, last);
    }
    last = t->facing;
  });
  EXPECT_TRUE(t->aimed);
  EXPECT_NEAR(t->facing, BearingTo(*t, *p), 1e-9);
}

TEST_F(TurretTest, FrameFollowsTheFacing) {
  Load(40, 30, {{701, 5, 5}, {702, 15, 5}});
  struct Case {
    std::int32_t col;
    double facing;
    std::int32_t frame;
  };
  for (const Case c : {Case{5, kPi / 2, 0}, Case{5, 0, 16}, Case{5, kPi, 48}, Case{5, 3 * kPi / 2, 32},
                       Case{5, kPi / 2 + 0.01, 0}, Case{15, 0, 8}, Case{15, kPi, 24}}) {
    GOTurret* t = TurretAt(c.col, 5);
    t->SetFacing(c.facing);
    t->retargetMs = 100000;
    Run(kFrameMs);
    EXPECT_EQ(t->GetFrame(), c.frame) << c.facing;
  }
}

// ---- leading a moving target ---------------------------------------------------------

TEST_F(TurretTest, ALeadShotHitsATargetCrossingAtConstantSpeed) {
  Load(80, 40, {{701, 30, 20}});
  GOTurret* t = TurretAt(30, 20);  // (619, 419)
  // Crossing left to right 200 px above the turret at 0.1 px/ms: a shell at
  // 0.7 px/ms aimed straight at it would pass some 25 px behind it.
  Target* crosser = AddTarget(8, 380, 219);
  crosser->heading = 0;
  crosser->throttle = 1;
  crosser->topSpeed = 0.1;
  Run(4500);
  const std::size_t fired = ShotsBy(t).size();
  ASSERT_GE(fired, 2u);
  // Time for the last of them to arrive.
  Run(700);
  EXPECT_GE(crosser->hitBy.size(), fired) << "every shell hit";
}

TEST_F(TurretTest, ATargetFasterThanTheShotIsLedByAQuarterTurnAtMost) {
  Load(80, 40, {{701, 30, 20}});
  GOTurret* t = TurretAt(30, 20);
  Target* racer = AddTarget(8, t->x, t->y - 200);  // straight above, racing left at 2 px/ms
  racer->heading = kPi;
  racer->throttle = 1;
  racer->topSpeed = 2.0;
  t->retargetMs = 0;
  Run(2 * kFrameMs);
  ASSERT_EQ(t->target, racer->Handle());
  // The lead angle is clamped at a quarter turn: aim along its course.
  EXPECT_NEAR(t->Wanted(), WrapAngle(BearingTo(*t, *racer) + kPi / 2), 1e-9);
  EXPECT_TRUE(std::isfinite(t->facing));
}

// ---- damage and destruction ----------------------------------------------------------

TEST_F(TurretTest, DestroyedTurretsLeaveAnExplosionAFlameAndAWreck) {
  struct Case {
    std::int16_t kind;
    std::int32_t health;  // set before the hit
    std::int32_t message, amount;
    std::int32_t wreck;  // 0: none
    bool explosion;
    std::int32_t flameDy, flameHotY;
  };
  const Case cases[] = {
      {701, 3000, MsgDamage, 3000, 554, true, 8, 50},
      {704, 1, MsgGroundBlast, 50, 557, true, 8, 50},  // a shell's first blast on a nearly dead turret
      {703, 300, MsgDamage, 400, 0, false, 20, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Load(40, 30, {{c.kind, 10, 10}});
    GOTurret* t = TurretAt(10, 10);
    ASSERT_NE(t, nullptr);
    const ObjectHandle h = t->Handle();
    const std::int32_t tx = t->x, ty = t->y;
    t->HandleMessage(MsgAirBlast, nullptr, 100000, 0, 0, 0);
    EXPECT_EQ(t->health, c.kind == 701 ? 3000 : c.kind == 704 ? 1500 : 300) << "air blasts do no harm";
    t->health = c.health;
    t->HandleMessage(c.message, nullptr, c.amount, 0, 0, 0);
    EXPECT_EQ(t->health, 0);
    Run(kFrameMs);
    EXPECT_EQ(world->Resolve(h), nullptr);
    int explosions = 0, explosionsHere = 0, flames = 0;
    for (GameObject* o = world->objects; o; o = o->next) {
      explosions += o->typeId == 1106;
      if (o->typeId == 1106 && o->x == tx && o->y == ty) ++explosionsHere;
      if (o->typeId == 1110 && o->x == tx && o->y == ty + c.flameDy && o->GetHotX() == 25 &&
          o->GetHotY() == c.flameHotY)
        ++flames;
    }
    EXPECT_EQ(explosions, c.explosion ? 1 : 0);
    EXPECT_EQ(explosionsHere, explosions);
    EXPECT_EQ(flames, 1);
    int wrecks = 0, wrecksHere = 0;
    for (std::int32_t row = 0; row < world->rows; ++row)
      for (std::int32_t col = 0; col < world->cols; ++col)
        for (const Placement* p : world->CellPlacements(col, row)) {
          if (p->typeId != 554 && p->typeId != 557) continue;
          ++wrecks;
          wrecksHere += p->typeId == c.wreck && p->x == tx && p->y == ty + 10;
        }
    EXPECT_EQ(wrecksHere, wrecks);
    EXPECT_EQ(wrecks > 0, c.wreck != 0);
    if (c.kind == 703) {
      // The tower's fire burns its base down once it is out (within 15 s).
      auto baseAt = [&](std::int32_t id) {
        for (const Placement* p : world->CellPlacements((tx - 1) / kCellSize, (ty + 11) / kCellSize))
          if (p->typeId == id && p->x == tx - 1 && p->y == ty + 11) return true;
        return false;
      };
      EXPECT_TRUE(baseAt(555));
      Run(15500);
      EXPECT_FALSE(baseAt(555));
      EXPECT_TRUE(baseAt(556));
    }
  }
}

TEST_F(TurretTest, TurretsMakeTheirCellsImpassable) {
  Load(40, 30, {{701, 10, 10}, {702, 20, 10}});
  // The cannon's box (205, 207)-(235, 237) covers cells 10-11 x 10-11.
  for (std::int32_t row = 9; row <= 12; ++row)
    for (std::int32_t col = 9; col <= 12; ++col)
      EXPECT_EQ(world->GetCost(col, row),
                (col >= 10 && col <= 11 && row >= 10 && row <= 11) ? kImpassable : 1)
          << col << "," << row;
  // The gunship turret has no box and leaves the ground as it is.
  EXPECT_EQ(world->GetCost(20, 10), 1);
}

// ---- several towers on one map ---------------------------------------------------------

TEST_F(TurretTest, SeveralTowersEachSeeThroughTheirOwnBaseOnly) {
  // Towers at (120, 210), (320, 210) and (520, 210), created in that order;
  // they share one base piece (id 555), one placement under each.
  Load(40, 30, {{703, 5, 10}, {703, 15, 10}, {703, 25, 10}, {500, 0, 0}, {501, 0, 0}});
  GOTurret* towers[3] = {TurretAt(5, 10), TurretAt(15, 10), TurretAt(25, 10)};
  for (GOTurret* t : towers) ASSERT_NE(t, nullptr);
  EXPECT_EQ(world->Terrain().Count(555), 3);
  // A ray straight down across each tower's own base is clear for it.
  for (GOTurret* t : towers) EXPECT_FALSE(t->TraceRay(t->x, t->y - 30, t->x, t->y + 80, 3, 8)) << t->x;

  // Facing up, the first tower's line to a player below crosses its own
  // base: it still locks that nearer player rather than one further off.
  GOPlayer* below = Player(0);
  GOPlayer* aside = Player(1);
  Put(below, 120, 330);
  Put(aside, 320, 330);
  for (GOTurret* t : towers) {
    t->SetFacing(kPi / 2);
    t->retargetMs = 0;
  }
  Run(kFrameMs);
  EXPECT_EQ(towers[0]->target, below->Handle());
  EXPECT_EQ(towers[1]->target, aside->Handle());
  Run(3000);
  EXPECT_FALSE(ShotsBy(towers[0]).empty());
  EXPECT_FALSE(ShotsBy(towers[1]).empty());
  for (const Shot& s : ShotsBy(towers[0])) EXPECT_EQ(s.target, below->Handle());
  for (const Shot& s : ShotsBy(towers[1])) EXPECT_EQ(s.target, aside->Handle());

  // The last tower dies. Its base stays and blocks the others' rays like any
  // obstacle, it refers to no one, and the other towers still see through
  // their own bases.
  towers[2]->HandleMessage(MsgDamage, nullptr, 1000, 0, 0, 0);
  Run(kFrameMs);
  GOMultiple* base = world->Terrain().Find(555)->object;
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(world->Resolve(base->owner), nullptr);
  EXPECT_TRUE(towers[1]->TraceRay(519, 180, 519, 250, 3, 8));
  for (GOTurret* t : {towers[0], towers[1]})
    EXPECT_FALSE(t->TraceRay(t->x, t->y - 30, t->x, t->y + 80, 3, 8));
}

// ---- claims --------------------------------------------------------------------

TEST_F(TurretTest, AClaimWithASenderServesItAndOneWithoutPutsTheTurretToSleep) {
  Load(40, 30, {{701, 10, 10}, {500, 0, 0}, {501, 0, 0}});
  GOTurret* t = TurretAt(10, 10);
  GOPlayer* nearer = Player(0);
  GOPlayer* farther = Player(1);
  Put(nearer, 219, 100);
  Put(farther, 380, 219);
  Run(1200);
  ASSERT_EQ(t->target, nearer->Handle());

  // Claimed by the nearer player: the target is dropped at once, and from
  // then on the turret serves that player and hunts the other.
  t->HandleMessage(MsgClaim, nearer, 0, 0, 0, 0);
  EXPECT_EQ(t->owner, nearer->Handle());
  EXPECT_FALSE(t->target);
  shots.clear();
  bool tookOwner = false;
  Run(4000, [&] { tookOwner |= t->target == nearer->Handle(); });
  EXPECT_FALSE(tookOwner);
  EXPECT_EQ(t->target, farther->Handle());
  EXPECT_FALSE(ShotsBy(t).empty());
  for (const Shot& s : ShotsBy(t)) EXPECT_EQ(s.target, farther->Handle());

  // Claimed by no one: dormant. It neither looks, turns nor fires.
  t->HandleMessage(MsgClaim, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(t->owner, t->Handle());
  EXPECT_FALSE(t->target);
  shots.clear();
  const double facing = t->facing;
  Run(4000, [&] { EXPECT_FALSE(t->target); });
  EXPECT_EQ(t->facing, facing);
  EXPECT_TRUE(ShotsBy(t).empty());

  // A player's claim wakes it again.
  t->HandleMessage(MsgClaim, farther, 0, 0, 0, 0);
  Run(1000);
  EXPECT_EQ(t->target, nearer->Handle());
}

}  // namespace
