// Gunships on small maps: sailing a loop of direction tiles, which steers
// they refuse, their two turrets riding on deck inside their arcs, and a
// destroyed turret leaving the other working.
#include "objects/gunship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>

#include "../world_rig/objects_rig.h"
#include "objects/projectile.h"
#include "objects/turret.h"
#include "objects/weapon.h"

using namespace bv;

namespace {

using AircraftTest = worldrig::ObjectsTest;
using worldrig::kFrameMs;

constexpr double kPi = std::numbers::pi;

double AngleGap(double a, double b) {
  const double d = std::fabs(WrapAngle(a) - WrapAngle(b));
  return std::min(d, 2 * kPi - d);
}

class GunShipTest : public AircraftTest {
 protected:
  GOGunShip* Ship() {
    const std::vector<GOGunShip*> ships = All<GOGunShip>();
    return ships.size() == 1 ? ships.front() : nullptr;
  }
  GOTurret* Turret(ObjectHandle h) { return dynamic_cast<GOTurret*>(world->Resolve(h)); }
  // The turret rides 40 px out from the hull's centre on its side.
  void ExpectOnDeck(const GOGunShip& ship, const GOTurret& t, double side) {
    const double c = ship.course + side;
    EXPECT_NEAR(t.x, ship.x + 1 + 40 * std::cos(c), 1.0);
    EXPECT_NEAR(t.y, ship.y - 40 * std::sin(c), 1.0);
  }
  // Every turret keeps its barrel within 3/4 pi of its side's direction.
  void ExpectInArcs(const GOGunShip& ship) {
    if (GOTurret* f = Turret(ship.frontTurret)) {
      EXPECT_LE(AngleGap(f->facing, ship.course), 3 * kPi / 4 + 1e-9);
    }
    if (GOTurret* r = Turret(ship.rearTurret)) {
      EXPECT_LE(AngleGap(r->facing, ship.course + kPi), 3 * kPi / 4 + 1e-9);
    }
  }
};

TEST_F(GunShipTest, EachKindStartsOnItsCourseWithItsFrameBoxAndPlaceInTheCell) {
  struct Case {
    std::int16_t id;
    double course;
    std::int32_t frame, px, py;
    HitBox box;
  };
  const Case cases[] = {
      {710, kPi / 2, 0, 29, 49, {37, 0, 64, 100}},     {711, kPi / 4, 1, 49, 49, {25, 25, 75, 75}},
      {712, 0, 2, 49, 29, {0, 36, 100, 63}},           {713, 7 * kPi / 4, 3, 49, 49, {25, 25, 75, 75}},
      {714, 3 * kPi / 2, 4, 29, 49, {37, 0, 64, 100}}, {715, 5 * kPi / 4, 5, 49, 49, {25, 25, 75, 75}},
      {716, kPi, 6, 49, 29, {0, 36, 100, 63}},         {717, 3 * kPi / 4, 7, 49, 49, {25, 25, 75, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Load(40, 40, {{c.id, 10, 10}});
    GOGunShip* ship = Ship();
    ASSERT_NE(ship, nullptr);
    EXPECT_NEAR(ship->course, c.course, 1e-9);
    EXPECT_EQ(ship->GetFrame(), c.frame);
    EXPECT_EQ(ship->x, 200 + c.px);
    EXPECT_EQ(ship->y, 200 + c.py);
    EXPECT_EQ(ship->hitBox.left, c.box.left);
    EXPECT_EQ(ship->hitBox.right, c.box.right);
    EXPECT_EQ(ship->hitBox.top, c.box.top);
    EXPECT_EQ(ship->hitBox.bottom, c.box.bottom);
    GOTurret* front = Turret(ship->frontTurret);
    GOTurret* rear = Turret(ship->rearTurret);
    ASSERT_TRUE(front && rear);
    EXPECT_EQ(front->kind.typeId, 702);
    EXPECT_EQ(front->layer, 3);
    EXPECT_EQ(rear->layer, 3);
    EXPECT_NEAR(AngleGap(front->facing, c.course), 0, 1e-9);
    EXPECT_NEAR(AngleGap(rear->facing, c.course + kPi), 0, 1e-9);
    ASSERT_NE(front->WeaponInUse(), nullptr);
    ASSERT_NE(rear->WeaponInUse(), nullptr);
    EXPECT_EQ(front->WeaponInUse()->typeId, 1);
    EXPECT_EQ(rear->WeaponInUse()->typeId, 6);
    ExpectOnDeck(*ship, *front, 0);
    ExpectOnDeck(*ship, *rear, kPi);
  }
}

// Direction tiles at the corners of a square: (15, 6) turns it down, (15, 16)
// left, (5, 16) up and (5, 6) right again.
TEST_F(GunShipTest, ItSailsRoundALoopOfDirectionTilesForEver) {
  Load(30, 30, {{712, 7, 5}, {804, 15, 6}, {806, 15, 16}, {800, 5, 16}, {802, 5, 6}});
  GOGunShip* ship = Ship();
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->y, 129);
  std::vector<std::pair<std::int32_t, std::int32_t>> corners;
  std::vector<std::int32_t> frames;
  double course = ship->course;
  Run(40000, [&] {
    if (ship->course != course) {
      course = ship->course;
      corners.push_back({ship->x, ship->y});
      frames.push_back(ship->GetFrame());
    }
    // On the square's sides and nowhere else.
    EXPECT_TRUE(ship->x >= 110 && ship->x <= 310 && ship->y >= 129 && ship->y <= 330)
        << ship->x << "," << ship->y;
    const bool onSide =
        ship->x == 110 || ship->x == 310 || ship->y == 129 || ship->y == 130 || ship->y == 330;
    EXPECT_TRUE(onSide) << ship->x << "," << ship->y;
    ExpectOnDeck(*ship, *Turret(ship->frontTurret), 0);
    ExpectOnDeck(*ship, *Turret(ship->rearTurret), kPi);
  });
  // 800 px a lap at 0.05 px/ms: 16 s; 40 s start a third lap.
  const std::vector<std::pair<std::int32_t, std::int32_t>> lap = {
      {310, 130}, {310, 330}, {110, 330}, {110, 130}};
  ASSERT_GE(corners.size(), 9u);
  for (std::size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(corners[i], lap[i % 4]) << i;
  const std::int32_t lapFrames[4] = {4, 6, 0, 2};
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], lapFrames[i % 4]) << i;
  // Each turn turned the turrets with the ship and set their arcs round it.
  GOTurret* front = Turret(ship->frontTurret);
  EXPECT_NEAR(front->arcMin, WrapAngle(ship->course - 3 * kPi / 4), 1e-9);
  EXPECT_NEAR(front->arcMax, WrapAngle(ship->course + 3 * kPi / 4), 1e-9);
  GOTurret* rear = Turret(ship->rearTurret);
  EXPECT_NEAR(rear->arcMin, WrapAngle(ship->course + kPi / 4), 1e-9);
  EXPECT_NEAR(rear->arcMax, WrapAngle(ship->course + 7 * kPi / 4), 1e-9);
}

TEST_F(GunShipTest, ASteerIsRefusedWhenItWouldNotTurnOrTurnTooFar) {
  struct Case {
    std::int32_t index;  // of 64 directions
    bool taken;
  };
  // From course 0: a quarter turn and a little (pi/2 + 0.1) is the most.
  const Case cases[] = {{0, false},  {8, true},   {-8, true},   {16, true},  {-16, true}, {17, true},
                        {-17, true}, {18, false}, {-18, false}, {32, false}, {64, false}, {-56, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Load(40, 40, {{712, 10, 10}});
    GOGunShip* ship = Ship();
    const std::int32_t x0 = ship->x, y0 = ship->y;
    worldrig::Box tile(20, 20);
    ship->HandleMessage(MsgSteer, nullptr, c.index, 250, 270, 0);
    ship->HandleMessage(MsgSteer, &tile, c.index, 250, 270, 0);
    if (c.taken) {
      EXPECT_NEAR(WrapAngle(ship->course), WrapAngle(c.index * 2 * kPi / 64), 1e-9);
      EXPECT_EQ(ship->x, 250);
      EXPECT_EQ(ship->y, 270);
    } else {
      EXPECT_EQ(ship->course, 0);
      EXPECT_EQ(ship->x, x0);
      EXPECT_EQ(ship->y, y0);
    }
  }
}

// The ship sails right along row 11 from x = 149; player 1 waits ahead and to
// the left of its track, player 2 behind it.
TEST_F(GunShipTest, ItsTurretsFireOnlyWithinTheirArcs) {
  Load(60, 30, {{712, 5, 10}, {500, 0, 0}, {501, 0, 0}});
  GOGunShip* ship = Ship();
  Put(Player(0), 400, 100);
  Put(Player(1), 20, 260);
  GOTurret* front = Turret(ship->frontTurret);
  GOTurret* rear = Turret(ship->rearTurret);
  std::set<std::uint32_t> seen;
  int byFront = 0, byRear = 0;
  Run(8000, [&] {
    ExpectInArcs(*ship);
    for (GameObject* o = world->objects; o; o = o->next) {
      auto* p = dynamic_cast<GOProjectile*>(o);
      if (!p || !seen.insert(p->serial).second) continue;
      if (p->owner == front->Handle()) {
        ++byFront;
        EXPECT_LE(AngleGap(p->heading, ship->course), 3 * kPi / 4 + 1e-9);
      } else if (p->owner == rear->Handle()) {
        ++byRear;
        EXPECT_LE(AngleGap(p->heading, ship->course + kPi), 3 * kPi / 4 + 1e-9);
      }
    }
  });
  EXPECT_GE(byFront, 1);
  EXPECT_GE(byRear, 1);
  EXPECT_LT(Player(0)->health, 1300);
  EXPECT_LT(Player(1)->health, 1300);
}

TEST_F(GunShipTest, ADestroyedTurretIsGoneAndTheOtherKeepsWorking) {
  Load(60, 30, {{712, 5, 10}, {500, 0, 0}});
  GOGunShip* ship = Ship();
  Put(Player(0), 20, 260);  // behind the ship: the rear turret's
  GOTurret* rear = Turret(ship->rearTurret);
  const ObjectHandle frontHandle = ship->frontTurret;
  Turret(frontHandle)->HandleMessage(MsgGroundBlast, nullptr, 5000, 0, 0, 0);
  Run(kFrameMs);  // destroyed: explosion, fire, wreck
  Run(kFrameMs);  // deleted by the world
  EXPECT_EQ(world->Resolve(frontHandle), nullptr);
  EXPECT_FALSE(ship->frontTurret);
  EXPECT_EQ(OfType(1106).size(), 1u) << "the explosion";
  EXPECT_TRUE(OfType(557).empty()) << "no wreck under the deck to stop the ship";
  const std::int32_t x0 = ship->x;
  std::set<std::uint32_t> seen;
  int shots = 0;
  Run(6000, [&] {
    ExpectOnDeck(*ship, *rear, kPi);
    for (GameObject* o = world->objects; o; o = o->next)
      if (auto* p = dynamic_cast<GOProjectile*>(o);
          p && p->owner == rear->Handle() && seen.insert(p->serial).second)
        ++shots;
  });
  EXPECT_NEAR(ship->x - x0, 300, 2) << "it sails on";
  EXPECT_GE(shots, 1);
  EXPECT_LT(Player(0)->health, 1300);
  // The gunship itself takes nothing.
  ship->HandleMessage(MsgGroundBlast, nullptr, 100000, 0, 0, 0);
  ship->HandleMessage(MsgDamage, nullptr, 100000, 0, 0, 0);
  Run(kFrameMs);
  EXPECT_FALSE(ship->dead);
}

}  // namespace

namespace {

std::vector<std::uint8_t> shippedMap(const std::string& name) {
  std::ifstream in(std::string(BV_GAME_DIR) + "/map/" + name + ".map", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped maps' gunships sail their tracks round and round: none ever
// runs aground, and each comes back to where it started.
TEST_F(GunShipTest, TheShippedMapsGunshipsSailTheirLoops) {
  for (const char* name : {"riverside", "frontier"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = shippedMap(name);
    ASSERT_GT(bytes.size(), kMapHeaderBytes);
    world.reset();
    world = std::make_unique<World>(bytes.data(), bytes.size(), name, env.services(),
                                    std::array<bool, 4>{true, true, false, false});
    world->Update();
    std::vector<GOGunShip*> ships = All<GOGunShip>();
    ASSERT_FALSE(ships.empty());
    struct Track {
      std::int32_t x0, y0, lastX, lastY;
      int stillMs = 0, longestStillMs = 0;
      bool left = false, back = false;
    };
    std::vector<Track> tracks;
    for (const GOGunShip* s : ships) tracks.push_back({s->x, s->y, s->x, s->y});
    // Each frame: none stands still for long, each leaves its start and returns.
    Run(240000, [&] {
      for (std::size_t i = 0; i < ships.size(); ++i) {
        Track& t = tracks[i];
        const GOGunShip& s = *ships[i];
        t.stillMs = s.x == t.lastX && s.y == t.lastY ? t.stillMs + kFrameMs : 0;
        t.longestStillMs = std::max(t.longestStillMs, t.stillMs);
        t.lastX = s.x, t.lastY = s.y;
        const double fromStart = std::hypot(s.x - t.x0, s.y - t.y0);
        if (fromStart > 200) t.left = true;
        if (t.left && fromStart < 20) t.back = true;
      }
    });
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "gunship from " << tracks[i].x0 << "," << tracks[i].y0);
      EXPECT_LT(tracks[i].longestStillMs, 500);  // 0.05 px/ms: a pixel every 20 ms
      EXPECT_TRUE(tracks[i].back);
    }
  }
}

}  // namespace
